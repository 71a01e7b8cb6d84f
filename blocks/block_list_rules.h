#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "records/guest_list.h"

namespace korvalo {

// ---- Block lists ---------------------------------------------------------------------

// meldung when the branch's block list is shown.
QString blockListShownText(qsizetype entries);

// sperrlistall: the block lists of all branches in one alphabetical order, without
// branch names; a guest blocked in several branches is listed once per branch.
QStringList mergeBlockLists(const QList<QStringList>& branchLists);

// ---- Printout ----------------------------------------------------------------------------

// A printed line may hold a second column after this character.
inline constexpr QChar kPrintColumn = u'\t';
// The entries of a printed block list: the BlockListEntry of every guest of the block
// list and, in a second column, the kind of block and its end ("Müller Hans
// 01.06.1980 Neustadt", "Generelles Hausverbot, unbefristet"), in the order of the list.
QStringList blockPrintEntries(const GuestList& guests, const QDate& today);
// What a printed entry says about a block: kind and end of a status field
// ("Spielpause bis 31.12.2026").
QString blockPrintNote(QStringView status);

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
// The second column of a line: its left edge, and how far below the top of the line
// its smaller letters start, so both share one base line.
inline constexpr int kPrintNoteLeft = 3000;
inline constexpr int kPrintNoteDrop = 30;

// The pages of a printout (Print_BlockList). Arial throughout; the title, the branch
// line and the entries at 14 points, rulers, column header and "Ende" at 10; the
// second column of a line (after kPrintColumn) at 10 from kPrintNoteLeft. The
// first page takes lines 0 to 36, the second 37 to 73, every further page 38 lines,
// however long the list: no line is ever printed over another. An empty list gives
// no page.
QList<PrintPage> blockListPages(const QStringList& lines);
// The pages with "Seite n von m" at the foot of each page.
QList<PrintPage> withPageNumbers(QList<PrintPage> pages);

} // namespace korvalo
