/*
 * Turns journal records into what the operator sees: filtering, readable texts for times,
 * branches, guests, actions, block states and outcomes, a table model for the journal view and the
 * journal printout. TableModel keeps every record in m_all in written order and a filtered,
 * newest-first copy in m_shown, rebuilt whenever the records or the filter change. printPages lays
 * a list of records out on pages with repeated column heads.
 */
#include "audit/journal_view.h"

#include "blocks/guest_search.h"
#include "journal/journal_export.h"

#include <QHash>

#include <algorithm>

namespace korvalo::journal {

namespace {

const QString kDayFormat = QStringLiteral("dd.MM.yyyy");
const QString kTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

QString localTime(const QDateTime& time) {
    // As the line holds it, in the offset it was written with.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(kTimeFormat);
}

} // namespace

bool Filter::matches(const Record& record) const {
    const Entry& e = record.entry;
    // Each criterion that is set must hold; an empty key, an empty index or an unset action
    // restricts nothing.
    if (!branchKey.isEmpty() && e.branchKey != branchKey)
        return false;
    if (!guestIndex.isEmpty() && e.guestIndex != guestIndex)
        return false;
    if (action && e.action != *action)
        return false;
    const QList<QStringView> words = QStringView(guestWords).split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return true;
    // Compared as the guest search compares: "mueller" and "MÜLLER" find Müller.
    const QString name = searchFold(e.guestName);
    return std::all_of(words.begin(), words.end(), [&](QStringView word) {
        // Every word must be found, either in the folded name or case-insensitively in the encoded
        // index. "mue 12" needs both "mue" and "12" to match.
        return name.contains(searchFold(word)) || e.guestIndex.contains(word, Qt::CaseInsensitive);
    });
}

QString blockStatusText(const BlockStatus& status) {
    QStringList parts;
    // Kind "Selbstsperre" with no end date and reason "auf Wunsch" gives "Selbstsperre, auf
    // Wunsch". An end date alone gives "bis" and the date, and an empty status gives an empty
    // text.
    if (!status.kind.isEmpty())
        parts << (status.end.isValid()
                      ? status.kind + QStringLiteral(" bis ") + status.end.toString(kDayFormat)
                      : status.kind);
    else if (status.end.isValid())
        parts << QStringLiteral("bis ") + status.end.toString(kDayFormat);
    if (!status.reason.isEmpty())
        parts << status.reason;
    return parts.join(QStringLiteral(", "));
}

QString branchText(const Entry& entry) {
    // Joins key and label with a space when both exist; otherwise it uses whichever is present.
    if (entry.branchLabel.isEmpty())
        return entry.branchKey;
    return entry.branchKey.isEmpty() ? entry.branchLabel
                                     : entry.branchKey + QLatin1Char(' ') + entry.branchLabel;
}

QString guestText(const Entry& entry) {
    // Falls back to the encoded index for entries recorded without a name.
    return entry.guestName.isEmpty() ? entry.guestIndex : entry.guestName;
}

QString actionText(const Entry& entry) {
    const QString label = actionLabel(entry.action);
    return entry.detail.isEmpty() ? label : label + QStringLiteral(": ") + entry.detail;
}

QString outcomeText(const Record& record) {
    const QString label = outcomeLabel(record.outcome());
    const QString text = record.outcomeText();
    return text.isEmpty() ? label : label + QStringLiteral(": ") + text;
}

QList<QPair<QString, QString>> branchesOf(const QList<Record>& records) {
    QList<QPair<QString, QString>> branches;
    QHash<QString, qsizetype> at;
    for (const Record& r : records) {
        const QString& key = r.entry.branchKey;
        if (key.isEmpty())
            continue;
        // A known key keeps its first position. A later non-empty label replaces the stored one,
        // so the last non-empty label of a key wins.
        if (const auto found = at.constFind(key); found != at.constEnd()) {
            if (!r.entry.branchLabel.isEmpty())
                branches[*found].second = r.entry.branchLabel;
            continue;
        }
        at.insert(key, branches.size());
        branches.append({key, r.entry.branchLabel});
    }
    // Sorted by key and then label, whatever the order of first appearance.
    std::sort(branches.begin(), branches.end());
    return branches;
}

// ---- table ------------------------------------------------------------------------

TableModel::TableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TableModel::setRecords(QList<Record> records) {
    // Records are expected in written order, and shownInWrittenOrder returns them in this order.
    m_all = std::move(records);
    refilter();
}

void TableModel::setFilter(Filter filter) {
    m_filter = std::move(filter);
    refilter();
}

void TableModel::refilter() {
    // Wrapped in a model reset because the set of rows is replaced as a whole.
    beginResetModel();
    m_shown.clear();
    for (const Record& r : std::as_const(m_all)) {
        if (m_filter.matches(r))
            m_shown.append(r);
    }
    // Newest first; records of the same second keep the order they were written in,
    // reversed with the rest.
    std::reverse(m_shown.begin(), m_shown.end());
    // Records a and b written in the same second become b, a after the reverse, and the stable
    // sort keeps b first.
    std::stable_sort(m_shown.begin(), m_shown.end(),
                     [](const Record& a, const Record& b) { return a.entry.time > b.entry.time; });
    endResetModel();
}

QList<Record> TableModel::shownInWrittenOrder() const {
    QList<Record> records;
    // Filters m_all again rather than reversing m_shown, so the written order survives ties in
    // time.
    for (const Record& r : m_all) {
        if (m_filter.matches(r))
            records.append(r);
    }
    return records;
}

int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    // An index past the shown rows yields nothing.
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const Record& r = m_shown.at(index.row());
    const Entry& e = r.entry;
    if (role == Qt::ToolTipRole) {
        // The whole text of a cut cell; the guest with its encoded index.
        if (index.column() == GuestColumn && !e.guestIndex.isEmpty())
            return guestText(e) + QStringLiteral("\n") + e.guestIndex;
        return data(index, Qt::DisplayRole);
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case TimeColumn:
        return localTime(e.time);
    case UserColumn:
        return e.user;
    case LevelColumn:
        return e.accessLevel;
    case BranchColumn:
        return branchText(e);
    case GuestColumn:
        return guestText(e);
    case ActionColumn:
        return actionText(e);
    case BeforeColumn:
        return blockStatusText(e.before);
    case AfterColumn:
        return blockStatusText(e.after);
    case OutcomeColumn:
        return outcomeText(r);
    default:
        return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // One header per column, in column order; value() gives an empty string for a section past the
    // list.
    static const QStringList headers = {
        QStringLiteral("Zeit"),          QStringLiteral("Benutzer"),       QStringLiteral("Zugriffsstufe"),
        QStringLiteral("Filiale"),       QStringLiteral("Gast"),           QStringLiteral("Aktion"),
        QStringLiteral("Sperre vorher"), QStringLiteral("Sperre nachher"), QStringLiteral("Ergebnis")};
    return headers.value(section);
}

// ---- printout -----------------------------------------------------------------------

namespace {

const QString kFont = QStringLiteral("Arial");
constexpr int kTitleSize = 14;
constexpr int kLineSize = 8;
constexpr int kLineStep = 110;
// Room for lines on a page: from the first line under the head to above the page number.
constexpr int kFirstLine = kPrintTop + 2 * kPrintLineStep;
constexpr int kLastLine = kPrintTop + 37 * kPrintLineStep;
// Columns of a record's first line, and the indent of its second.
constexpr int kColTime = kPrintLeft;
constexpr int kColBranch = kPrintLeft + 1000;
constexpr int kColGuest = kPrintLeft + 1700;
constexpr int kColAction = kPrintLeft + 2900;
constexpr int kColResult = kPrintLeft + 3700;
constexpr int kIndent = kPrintLeft + 200;

} // namespace

// Each page starts with the export title and five column heads. Each record takes one line across
// the columns, followed by indented lines for its block change and its outcome text.
QList<PrintPage> printPages(const QList<Record>& records, const QDate& from, const QDate& to,
                            const QString& account) {
    QList<PrintPage> pages;
    int y = 0;
    const auto newPage = [&] {
        PrintPage page;
        page.items.append(
            PrintItem{exportTitle(from, to, account), kFont, kTitleSize, kPrintLeft, kPrintTop});
        page.items.append(
            PrintItem{QStringLiteral("Zeit"), kFont, kLineSize, kColTime, kPrintTop + kPrintLineStep + 40});
        page.items.append(PrintItem{QStringLiteral("Filiale"), kFont, kLineSize, kColBranch,
                                    kPrintTop + kPrintLineStep + 40});
        page.items.append(
            PrintItem{QStringLiteral("Gast"), kFont, kLineSize, kColGuest, kPrintTop + kPrintLineStep + 40});
        page.items.append(PrintItem{QStringLiteral("Aktion"), kFont, kLineSize, kColAction,
                                    kPrintTop + kPrintLineStep + 40});
        page.items.append(PrintItem{QStringLiteral("Ergebnis"), kFont, kLineSize, kColResult,
                                    kPrintTop + kPrintLineStep + 40});
        pages.append(page);
        y = kFirstLine;
    };
    newPage();
    // With no records, the first page carries "Keine Einträge." at the first line.
    if (records.isEmpty())
        pages.last().items.append(
            PrintItem{QStringLiteral("Keine Einträge."), kFont, kLineSize, kColTime, y});
    for (const Record& r : records) {
        const Entry& e = r.entry;
        QStringList second;
        const QString before = blockStatusText(e.before);
        const QString after = blockStatusText(e.after);
        // The block states get a second line only when either side is set, and a missing side
        // reads "keine".
        if (!before.isEmpty() || !after.isEmpty())
            second << QStringLiteral("Sperre vorher: %1 - nachher: %2")
                          .arg(before.isEmpty() ? QStringLiteral("keine") : before,
                               after.isEmpty() ? QStringLiteral("keine") : after);
        if (!r.outcomeText().isEmpty())
            second << r.outcomeText();
        // The height counts all of a record's lines, so the record moves to a new page whole. With
        // two extra lines it is 3 × 110 = 330 units.
        const int height = kLineStep * int(1 + second.size());
        // A record's last line may start no lower than kLastLine.
        if (y + height > kLastLine + kLineStep)
            newPage();
        QList<PrintItem>& items = pages.last().items;
        items.append(PrintItem{localTime(e.time), kFont, kLineSize, kColTime, y});
        items.append(PrintItem{e.branchKey, kFont, kLineSize, kColBranch, y});
        items.append(PrintItem{guestText(e), kFont, kLineSize, kColGuest, y});
        items.append(PrintItem{actionText(e), kFont, kLineSize, kColAction, y});
        // The result column holds only the outcome label; any outcome text goes on a line of its
        // own below.
        items.append(PrintItem{outcomeLabel(r.outcome()), kFont, kLineSize, kColResult, y});
        y += kLineStep;
        for (const QString& line : std::as_const(second)) {
            items.append(PrintItem{line, kFont, kLineSize, kIndent, y});
            y += kLineStep;
        }
    }
    return withPageNumbers(pages);
}

} // namespace korvalo::journal
