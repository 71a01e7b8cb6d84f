/*
 * Builds the text lines of a printed block list and lays them out on pages. printLines frames the
 * entries with a dated title, a third line, the column header, rulers and a closing "Ende".
 * branchBlockListLines and allBranchesBlockListLines differ only in that third line.
 * blockListPages places each line at a fixed x, steps y down by one line each time, and starts a
 * new page after the lines that breaksAfter names.
 */
#include "blocks/block_list_print.h"

#include "core/clock.h"
#include "records/branch_registry.h"

namespace korvalo {

namespace {

const QString kFont = QStringLiteral("Arial");
constexpr int kLargeSize = 14;
constexpr int kSmallSize = 10;

QStringList printLines(const QString& thirdLine, const QStringList& entries, const QDate& today) {
    const QString ruler = printRuler();
    QStringList lines;
    // Six lines come before the entries and two after them.
    lines.reserve(entries.size() + 8);
    lines << QStringLiteral("KORVALO - Spielerschutz - Sperrliste - vom ") + formatDate(today) << ruler
          << thirdLine << ruler << QStringLiteral("Nachname Vorname Geburtstag Geburtsort") << ruler;
    lines += entries;
    lines << ruler << QStringLiteral("Ende");
    return lines;
}

// A new page follows lines 36 and 73, then every 38th line (111, 149, ...).
bool breaksAfter(qsizetype line) {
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
        // The first page is made only when a line arrives, so an empty list returns no page.
        if (pages.isEmpty())
            pages.append(PrintPage{});
        pages.last().items.append(PrintItem{lines.at(i), kFont, size, kPrintLeft, y});
        y += kPrintLineStep;
        if (breaksAfter(i) && i + 1 < count) {
            pages.append(PrintPage{});
            y = kPrintTop;
        }
    }
    return pages;
}

} // namespace korvalo
