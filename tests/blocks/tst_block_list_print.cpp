// The block lists of all branches and the lines and pages of their printout.

#include "blocks/block_list_rules.h"
#include "records/guest_list.h"

#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

namespace {

// A fixed today keeps the title date and the expiry check of the lists independent of the real
// clock.
const QDate kToday(2026, 12, 15);
// The ruler line of 141 dashes that separates the sections of the printout.
const QString kRuler(141, u'-');

QStringList entries(int count) {
    QStringList out;
    // Four-digit zero-padded numbers, e.g. i = 7 gives "Gast0007", so text order matches index
    // order.
    for (int i = 0; i < count; ++i)
        out << u"Gast%1 Vorname 01.01.1970 Halle"_s.arg(i, 4, 10, QChar(u'0'));
    return out;
}

QList<int> pageSizes(const QList<PrintPage>& pages) {
    QList<int> sizes;
    for (const PrintPage& page : pages)
        sizes << int(page.items.size());
    return sizes;
}

// Point sizes of all items in print order across every page.
QList<int> fontSizes(const QList<PrintPage>& pages) {
    QList<int> sizes;
    for (const PrintPage& page : pages) {
        for (const PrintItem& item : page.items)
            sizes << item.pointSize;
    }
    return sizes;
}

QStringList texts(const QList<PrintPage>& pages) {
    QStringList out;
    for (const PrintPage& page : pages) {
        for (const PrintItem& item : page.items)
            out << item.text;
    }
    return out;
}

} // namespace

class TestBlockListPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void branchPrintout() {
        const QStringList lines = branchBlockListLines(
            u"06108   Halle Markt"_s, {u"Adam Eva 01.01.1970 Halle"_s, u"Zorn Ida 03.03.1990 "_s}, kToday);
        // Layout: title, ruler, branch, ruler, column header, ruler, the entries as given, ruler,
        // "Ende".
        QCOMPARE(lines,
                 QStringList({u"KORVALO - Spielerschutz - Sperrliste - vom 15.12.2026"_s, kRuler,
                              u"der Filiale - 06108   Halle Markt"_s, kRuler,
                              u"Nachname Vorname Geburtstag Geburtsort"_s, kRuler,
                              u"Adam Eva 01.01.1970 Halle"_s, u"Zorn Ida 03.03.1990 "_s, kRuler, u"Ende"_s}));
        const QList<PrintPage> pages = blockListPages(lines);
        QCOMPARE(pageSizes(pages), QList<int>({10}));
        // Title, branch line and entries large; rulers, column header and "Ende" small.
        QCOMPARE(fontSizes(pages), QList<int>({14, 10, 14, 10, 10, 10, 14, 14, 10, 10}));
        // Each item is Arial at x 500, and y grows by 150 from 580; the tenth line (i = 9) sits at
        // 1930.
        for (qsizetype i = 0; i < pages.first().items.size(); ++i) {
            const PrintItem& item = pages.first().items.at(i);
            QCOMPARE(item.font, u"Arial"_s);
            QCOMPARE(item.x, 500);
            QCOMPARE(item.y, int(580 + 150 * i));
        }
    }

    void allBranchesWithoutBlockedGuests() {
        // Three empty branch lists give 8 lines: six head lines, the closing ruler and "Ende".
        const QStringList lines = allBranchesBlockListLines(mergeBlockLists({{}, {}, {}}), kToday);
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines.at(2), QString::fromUtf8("von allen Filialen - 0 Einträge Gesamt"));
        QCOMPARE(lines.at(6), kRuler);
        // The closing ruler takes the place of the first entry and prints small.
        QCOMPARE(fontSizes(blockListPages(lines)), QList<int>({14, 10, 14, 10, 10, 10, 10, 10}));
    }

    void mergeAllBranches() {
        const QStringList merged = mergeBlockLists(
            {{u"Becker Jan 1980 Gera"_s, u"adam Eva 1970 Halle"_s}, {}, {u"Becker Jan 1980 Gera"_s}});
        // One order over all branches; a guest blocked in two branches is there twice.
        QCOMPARE(merged, QStringList({u"adam Eva 1970 Halle"_s, u"Becker Jan 1980 Gera"_s,
                                      u"Becker Jan 1980 Gera"_s}));
        // The count includes the duplicate, so two branches listing Becker give 3 entries.
        QCOMPARE(allBranchesBlockListLines(merged, kToday).at(2),
                 QString::fromUtf8("von allen Filialen - 3 Einträge Gesamt"));
    }

    // The block list of a branch: blocks that ended before today are not in it.
    void blockListExpiry() {
        // Builds one decoded guest whose index is the family name in upper case, with the given
        // status.
        const auto line = [](const QString& family, const QString& status) {
            GuestRecord r;
            r[FieldIndex] = family.toUpper();
            r[FieldFamilyName] = family;
            r[FieldFirstNames] = u"Anna"_s;
            r[FieldBirthDate] = u"01.01.1980"_s;
            r[FieldTown] = u"Halle"_s;
            r[FieldStatus] = status;
            return DecodedGuest(r);
        };
        // Gestern ended on 14.12.2026, before kToday, and is left out; Heute ends on kToday itself
        // and stays; Offen has kind 0 and no block.
        const GuestViewLists lists =
            buildGuestViewLists(GuestList{line(u"Ende"_s, u"01.01.2020;AB12C;2;-"_s),
                                          line(u"Gestern"_s, u"01.01.2020;AB12C;5;14.12.2026"_s),
                                          line(u"Heute"_s, u"01.01.2020;AB12C;5;15.12.2026"_s),
                                          line(u"Kurz"_s, u"01.01.2020;AB12C;3;1.1.2026"_s),
                                          line(u"Offen"_s, u"01.01.2020;AB12C;0"_s)},
                                kToday);
        // results keeps all five guests, while blocked holds only the list lines "family first
        // names birth date town".
        QCOMPARE(lists.results.size(), 5);
        QCOMPARE(lists.blocked,
                 QStringList({u"Ende Anna 01.01.1980 Halle"_s, u"Heute Anna 01.01.1980 Halle"_s,
                              u"Kurz Anna 01.01.1980 Halle"_s}));
    }

    void pages_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("pageSizes");
        // First and second pages hold 37 lines each and later ones 38, e.g. 113 = 37 + 37 + 38 +
        // 1.
        QTest::newRow("0 lines") << 0 << QList<int>{};
        QTest::newRow("1 line") << 1 << QList<int>{1};
        QTest::newRow("37 lines: no empty second page") << 37 << QList<int>{37};
        QTest::newRow("38 lines") << 38 << QList<int>{37, 1};
        QTest::newRow("39 lines") << 39 << QList<int>{37, 2};
        QTest::newRow("74 lines") << 74 << QList<int>{37, 37};
        QTest::newRow("113 lines") << 113 << QList<int>{37, 37, 38, 1};
        QList<int> long600{37, 37};
        for (int i = 0; i < 13; ++i)
            long600 << 38;
        long600 << 32;
        // 600 = 37 + 37 + 13 × 38 + 32.
        QTest::newRow("600 lines: pages go on after line 491") << 600 << long600;
    }
    void pages() {
        QFETCH(int, lines);
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << u"Zeile %1"_s.arg(i);
        const QList<PrintPage> result = blockListPages(text);
        QTEST(pageSizes(result), "pageSizes");
        // Every line appears once and in order, so a page break neither loses nor repeats a line.
        QCOMPARE(texts(result), text); // every line once, in order
        for (const PrintPage& page : result) {
            // Each page starts at the top and no line prints over another.
            for (qsizetype i = 0; i < page.items.size(); ++i)
                QCOMPARE(page.items.at(i).y, int(580 + 150 * i));
        }
    }

    void longListSizes() {
        // 600 entries give 608 items: six head lines, the entries at indexes 6 to 605, then ruler
        // and "Ende", both small.
        const QStringList lines = branchBlockListLines(u"06108   Halle"_s, entries(600), kToday);
        const QList<int> sizes = fontSizes(blockListPages(lines));
        QCOMPARE(sizes.size(), 608);
        for (int i = 6; i < 606; ++i)
            QCOMPARE(sizes.at(i), 14);
        QCOMPARE(sizes.at(606), 10);
        QCOMPARE(sizes.at(607), 10);
    }
};

QTEST_GUILESS_MAIN(TestBlockListPrint)
#include "tst_block_list_print.moc"
