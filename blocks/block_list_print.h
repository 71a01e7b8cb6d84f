#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvalo {

// ---- Block lists ---------------------------------------------------------------------

// meldung when the branch's block list is shown.
QString blockListShownText(qsizetype entries);

// sperrlistall: the block lists of all branches in one alphabetical order, without
// branch names; a guest blocked in several branches is listed once per branch.
QStringList mergeBlockLists(const QList<QStringList>& branchLists);

// ---- Printout ----------------------------------------------------------------------------

// A line of exactly 141 hyphens.
QString printRuler();

// printtext of one branch: title with today's date, ruler, "der Filiale - " and the
// branch caption (postcode, three blanks, name), ruler, column header, ruler, the
// entries in list order, ruler, "Ende".
QStringList branchBlockListLines(const QString& branchCaption, const QStringList& entries,
                                 const QDate& today);
// printtext of all branches: the same with "von allen Filialen - N Einträge Gesamt".
QStringList allBranchesBlockListLines(const QStringList& allEntries, const QDate& today);

// One text on a page. Positions are in 1/600 inch from the top left of the printable
// area (the top of the text); the size is in points.
struct PrintItem {
    QString text;
    QString font;
    int pointSize = 10;
    int x = 0;
    int y = 0;

    bool operator==(const PrintItem&) const = default;
};

// A page: the logo at its place, then the texts.
struct PrintPage {
    QList<PrintItem> items;
};

inline constexpr int kPrintUnitsPerInch = 600;
inline constexpr double kLogoLeftMm = 20.0;
inline constexpr double kLogoTopMm = 5.0;
inline constexpr int kPrintLeft = 500;
inline constexpr int kPrintTop = 580;
inline constexpr int kPrintLineStep = 150;

// The pages of a printout (Print_BlockList). Arial throughout; the title, the branch
// line and the entries at 14 points, rulers, column header and "Ende" at 10. The
// first page takes lines 0 to 36, the second 37 to 73, every further page 38 lines,
// however long the list: no line is ever printed over another. An empty list gives
// no page.
QList<PrintPage> blockListPages(const QStringList& lines);

} // namespace korvalo
