/*
 * Turns guests and their status fields into the lines of a printed block list and lays them out on
 * numbered pages. blockPrintEntries keeps the guests whose block is in force, appends a tab and
 * the note from blockPrintNote, and sorts them. The line builders frame those entries.
 * blockListPages splits each line at the tab into a main text and a smaller note beside it.
 * withPageNumbers is applied last, because it needs the final page count.
 */
#include "blocks/block_list_rules.h"

#include "core/clock.h"
#include "records/branch_registry.h"
#include "records/record_status.h"

namespace korvalo {

namespace {

const QString kFont = QStringLiteral("Arial");
constexpr int kLargeSize = 14;
constexpr int kSmallSize = 10;

QStringList printLines(const QString& thirdLine, const QStringList& entries, const QDate& today) {
    const QString ruler = printRuler();
    QStringList lines;
    lines.reserve(entries.size() + 8);
    lines << QStringLiteral("KORVALO - Spielerschutz - Sperrliste - vom ") + formatDate(today) << ruler
          << thirdLine << ruler << QStringLiteral("Nachname Vorname Geburtstag Geburtsort") << ruler;
    lines += entries;
    lines << ruler << QStringLiteral("Ende");
    return lines;
}

// A new page follows lines 36 and 73, then every 38th line (111, 149, ...).
bool breaksAfter(qsizetype line) {
    // Same breaks as the plain printout: the first two pages hold 37 lines each, every later page
    // 38.
    return line == 36 || line == 73 || (line >= 111 && (line - 111) % 38 == 0);
}

} // namespace

QString blockListShownText(qsizetype entries) {
    return QStringLiteral("In der Filiale sind ") + QString::number(entries) +
           QStringLiteral(" gesperrte Spieler gefunden worden.");
}

QStringList mergeBlockLists(const QList<QStringList>& branchLists) {
    QStringList all;
    for (const QStringList& list : branchLists)
        all += list;
    sortListTexts(all);
    return all;
}

QString blockPrintNote(QStringView statusField) {
    const RecordStatus status = RecordStatus::parse(statusField);
    QString kind;
    // A status whose kind cannot be read gives -1 and so falls to the plain "Sperre".
    switch (status.readableKind().value_or(-1)) {
    case int(BlockKind::HouseBanBranch):
        kind = QStringLiteral("Hausverbot Filiale");
        break;
    case int(BlockKind::HouseBanAll):
        kind = QStringLiteral("Generelles Hausverbot");
        break;
    case int(BlockKind::SelfExclusion):
        kind = QStringLiteral("Selbstsperre");
        break;
    case int(BlockKind::ThirdPartyExclusion):
        kind = QStringLiteral("Fremdsperre");
        break;
    case int(BlockKind::PlayPause):
        kind = QStringLiteral("Spielpause");
        break;
    default:
        kind = QStringLiteral("Sperre");
        break;
    }
    // An end is printed only when the status has at least four parts and an end of eight or more
    // characters. Otherwise the block reads as open-ended, for example "Selbstsperre,
    // unbefristet".
    const bool hasEnd = status.partCount >= 4 && status.end.size() >= 8;
    return hasEnd ? kind + QStringLiteral(" bis ") + status.end : kind + QStringLiteral(", unbefristet");
}

QStringList blockPrintEntries(const GuestList& guests, const QDate& today) {
    QStringList entries;
    for (const DecodedGuest& guest : guests) {
        if (!isBlockInForce(guest.field(FieldStatus), today))
            continue;
        const QString display = displayText(guest);
        // Only display texts longer than 10 characters become entries. The tab between text and
        // note is where blockListPages later splits the line.
        if (display.size() > 10)
            entries.append(display + kPrintColumn + blockPrintNote(guest.field(FieldStatus)));
    }
    // Sorting happens after the notes are attached, so it works on the whole line.
    sortListTexts(entries);
    return entries;
}

QString printRuler() {
    return QString(141, u'-');
}

QStringList branchBlockListLines(const QString& branchCaption, const QStringList& entries,
                                 const QDate& today) {
    return printLines(QStringLiteral("der Filiale - ") + branchCaption, entries, today);
}

QStringList allBranchesBlockListLines(const QStringList& allEntries, const QDate& today) {
    return printLines(QStringLiteral("von allen Filialen - ") + QString::number(allEntries.size()) +
                          QString::fromUtf8(" Einträge Gesamt"),
                      allEntries, today);
}

QList<PrintPage> blockListPages(const QStringList& lines) {
    QList<PrintPage> pages;
    const qsizetype count = lines.size();
    int size = kSmallSize;
    int y = kPrintTop;
    for (qsizetype i = 0; i < count; ++i) {
        // The size holds until changed: large from the title, the branch line and the
        // first entry on, small from the rulers after them and from the closing ruler.
        if (i == 0 || i == 2 || i == 6)
            size = kLargeSize;
        if (i == 1 || i == 3 || i == count - 2)
            size = kSmallSize;
        if (pages.isEmpty())
            pages.append(PrintPage{});
        // A second column (kind and end of a block) in small letters at its own place.
        const QString& line = lines.at(i);
        // Only the first tab splits the line, and the note is everything after it, without the
        // tab. A line with no tab, such as a ruler or the header, is printed whole.
        const qsizetype column = line.indexOf(kPrintColumn);
        pages.last().items.append(
            PrintItem{column < 0 ? line : line.first(column), kFont, size, kPrintLeft, y});
        if (column >= 0)
            pages.last().items.append(
                PrintItem{line.sliced(column + 1), kFont, kSmallSize, kPrintNoteLeft, y + kPrintNoteDrop});
        y += kPrintLineStep;
        if (breaksAfter(i) && i + 1 < count) {
            pages.append(PrintPage{});
            y = kPrintTop;
        }
    }
    return pages;
}

QList<PrintPage> withPageNumbers(QList<PrintPage> pages) {
    const qsizetype count = pages.size();
    // Under the last of the 38 lines a full page holds.
    const int foot = kPrintTop + 38 * kPrintLineStep;
    for (qsizetype p = 0; p < count; ++p)
        pages[p].items.append(PrintItem{QStringLiteral("Seite %1 von %2").arg(p + 1).arg(count), kFont,
                                        kSmallSize, kPrintLeft, foot});
    return pages;
}

} // namespace korvalo
