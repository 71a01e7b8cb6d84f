// Message names, the listing, shown and sent texts, the identifier of the word search
// and the printed pages.

#include "messages/message_rules.h"

#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

// Checks the message rules: reading a listing of ".ini" names into sorted head office and branch
// lists, the header, body and count texts, the send query built from a recipient and typed text,
// the identifier picked from a searched word, and the layout of printed pages. Each slot ending in
// "_data" adds rows that Qt Test feeds one at a time to the slot of the same name without that
// suffix, which reads them with QFETCH. Other slots build their own input, and no state is shared
// between slots.
class TestMessageRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listing_data() {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QStringList>("headOffice");
        QTest::addColumn<QStringList>("branches");
        QTest::newRow("one entry for MAIN")
            << u"2024_8_5_9:7_MAIN_0_.ini<br>"_s << QStringList{u"2024_8_5_9:7_MAIN_0_"_s} << QStringList();
        // "2024_8_5" has eight characters and is dropped, while "2024_8_15" has nine and is kept.
        // "x" and the empty entry between the two final "<br>" give nothing. A kept name without
        // MAIN as its recipient lands among the branches.
        QTest::newRow("8 characters skipped, 9 kept") << u"2024_8_5.ini<br>2024_8_15.ini<br>x.ini<br><br>"_s
                                                      << QStringList() << QStringList{u"2024_8_15"_s};
        QTest::newRow("text after the last <br> is no entry")
            << u"2024_8_5_9:7_MAIN_0_.ini<br>2024_8_6_9:7_MAIN_0_.ini"_s
            << QStringList{u"2024_8_5_9:7_MAIN_0_"_s} << QStringList();
        // The recipient field decides, not "MAIN" anywhere in the name.
        QTest::newRow("MAIN in a branch's label")
            << u"2024_8_5_9:7_Main-Str_AB12C.ini<br>2024_8_5_9:7_12345---MAINZ_AB12C.ini<br>"
               u"2024_8_5_9:8_60311---FRANKFURT-AM-MAIN_FR311.ini<br>2024_8_5_9:9_MAIN_0__3.ini<br>"_s
            << QStringList{u"2024_8_5_9:9_MAIN_0__3"_s}
            << QStringList{u"2024_8_5_9:7_12345---MAINZ_AB12C"_s, u"2024_8_5_9:7_Main-Str_AB12C"_s,
                           u"2024_8_5_9:8_60311---FRANKFURT-AM-MAIN_FR311"_s};
        // As text "2024_10" sorts before "2024_9"; by date it is newer and comes last.
        QTest::newRow("months, days, hours and minutes as numbers")
            << u"2024_10_1_8:0_MAIN_0_.ini<br>2024_9_30_23:59_MAIN_0_.ini<br>2024_10_1_10:0_A_AB12C.ini<br>"
               u"2024_10_1_9:59_A_AB12C.ini<br>2024_10_1_9:5_A_AB12C.ini<br>"_s
            << QStringList{u"2024_9_30_23:59_MAIN_0_"_s, u"2024_10_1_8:0_MAIN_0_"_s}
            << QStringList{u"2024_10_1_9:5_A_AB12C"_s, u"2024_10_1_9:59_A_AB12C"_s,
                           u"2024_10_1_10:0_A_AB12C"_s};
        // "…_0_" is a prefix of "…_0__2", so the shorter name sorts first.
        QTest::newRow("same minute: by the whole name")
            << u"2024_9_1_8:0_MAIN_0__2.ini<br>2024_9_1_8:0_MAIN_0_.ini<br>"_s
            << QStringList{u"2024_9_1_8:0_MAIN_0_"_s, u"2024_9_1_8:0_MAIN_0__2"_s} << QStringList();
    }
    void listing() {
        QFETCH(QString, listing);
        QFETCH(QStringList, headOffice);
        QFETCH(QStringList, branches);
        // The expected lists are in date order, so readMessageListing both splits and sorts.
        const MessageLists lists = readMessageListing(listing);
        QCOMPARE(lists.headOffice, headOffice);
        QCOMPARE(lists.branches, branches);
    }

    // The numbers are padded to five digits, so text order matches number order. Entry 15000 is
    // the first past a cap of 15000 and must not appear.
    void listingReadsAtMost15000Entries() {
        QString listing;
        for (int i = 0; i < kMaxListingEntries + 5; ++i)
            listing += u"2024_1_1_1:1_B_%1.ini<br>"_s.arg(i, 5, 10, QChar(u'0'));
        const MessageLists lists = readMessageListing(listing);
        QCOMPARE(lists.branches.size(), kMaxListingEntries);
        QVERIFY(!lists.branches.contains(u"2024_1_1_1:1_B_15000"_s));
    }

    void shownTexts() {
        // A header is three lines: a ruler of 74 dashes, "day.month.year - HH:MM  an  recipient",
        // and the ruler again.
        const QString ruler(74, u'-');
        QCOMPARE(messageHeader(u"2024_8_5_9:7_MAIN_0_"),
                 ruler + u"\n5.8.2024 - 09:07  an  MAIN\n"_s + ruler + u'\n');
        // A branch by its entry in the list (key of the name), else by its label as sent.
        const QStringList rows{u"45127---Essen Spielcasino-City---ES127---01.01.2020"_s};
        QCOMPARE(
            messageHeader(u"2024_8_5_18:0_45127---Essen-Spielcasino-City_ES127", rows).split(u'\n').at(1),
            u"5.8.2024 - 18:00  an  45127 Essen Spielcasino-City"_s);
        // Key XX999 is in no row, so the label comes from the name itself: "---" becomes one blank
        // and each other "-" a blank.
        QCOMPARE(
            messageHeader(u"2024_8_5_18:0_45127---Essen-Spielcasino-City_XX999", rows).split(u'\n').at(1),
            u"5.8.2024 - 18:00  an  45127 Essen Spielcasino City"_s);
        // Hour and minute are padded to two digits; text without a colon comes back unchanged.
        QCOMPARE(paddedMessageTime(u"9:7"), u"09:07"_s);
        QCOMPARE(paddedMessageTime(u"23:59"), u"23:59"_s);
        QCOMPARE(paddedMessageTime(u"x"), u"x"_s);
        QCOMPARE(branchRowCaption(rows.first()), u"45127 Essen Spielcasino-City"_s);
        QCOMPARE(recipientCaption(MessageRecipient{true, u"Message für MAIN-System"_s, {}}),
                 u"Message für MAIN-System"_s);
        // In a body, "_" becomes a line feed and "%20" a blank.
        QCOMPARE(messageBodyText(u"Hallo_Welt%20heute"), u"Hallo\nWelt heute"_s);
        // A typed line break travels as "_" and its line feed: one break, not two.
        QCOMPARE(messageBodyText(u"a_\nb__c\r\nd"), u"a\nb\n\nc\nd"_s);
        QCOMPARE(
            messageCountsText(1, 2),
            u"Sie haben 1 ungelesene Nachrichten.\n2 Nachrichten wurden von den Filialen noch nicht gelesen."_s);
        QCOMPARE(messageButtonCaption(0), u"Message Center\n0 Nachrichten"_s);
        // The position is counted from zero, so index 0 is shown as "Nr. 1".
        QCOMPARE(messagePositionText(0), u"Es wird Nachricht Nr. 1 angezeigt."_s);
        QCOMPARE(sendAllSummary(11, 1), u"Es wurden 11 Nachrichten erfolgreich versendet. 1 Fehler"_s);
    }

    // A query is the account, the name and the text joined by ";". The name drops the seconds and
    // pads nothing, so 08:03:59 gives "8:3".
    void sendQuery_data() {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<bool>("headOffice");
        QTest::addColumn<QString>("branchRow");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("query");
        const QDateTime at(QDate(2026, 1, 5), QTime(8, 3, 59));
        // Removing "/" from "Grüße / Gruß" leaves the two blanks around it, and "ß" becomes "ss".
        QTest::newRow("MAIN, slash removed, umlauts spelled out")
            << at << true << QString() << u"Grüße / Gruß"_s << u"K4711;2026_1_5_8:3_MAIN_0_;Gruesse  Gruss"_s;
        // A typed "_" stays as it is, while a line break gains a "_" before its line feed.
        QTest::newRow("typed _ and line break")
            << at << true << QString() << u"a_b\nc"_s << u"K4711;2026_1_5_8:3_MAIN_0_;a_b_\nc"_s;
        // A typed "%20" passes unchanged into the query.
        QTest::newRow("all umlauts, other letters kept")
            << at << true << QString() << u"öüäßÖÜÄ é%20"_s
            << u"K4711;2026_1_5_8:3_MAIN_0_;oeueaessOeUeAe é%20"_s;
        QTest::newRow("branch label with blanks")
            << QDateTime(QDate(2026, 11, 25), QTime(14, 30)) << false
            << u"12345---Neu Stadt Mitte---AB12C---01.02.2020"_s << u"Hallo"_s
            << u"K4711;2026_11_25_14:30_12345---Neu-Stadt-Mitte_AB12C;Hallo"_s;
        // In the label, the blank-slash-blank of "München / Süd" becomes "--" once the slash is
        // removed and the blanks turn into dashes. The key is the row's third field.
        QTest::newRow("umlaut and slash in the label")
            << at << false << u"80331---München / Süd---MU001---01.02.2020"_s << u"x"_s
            << u"K4711;2026_1_5_8:3_80331---Muenchen--Sued_MU001;x"_s;
    }
    // Both builders must agree, and the name and text of an OutgoingMessage, joined after the
    // account, must rebuild the same query.
    void sendQuery() {
        QFETCH(QDateTime, at);
        QFETCH(bool, headOffice);
        QFETCH(QString, branchRow);
        QFETCH(QString, typed);
        QFETCH(QString, query);
        MessageRecipient to;
        if (headOffice)
            to.headOffice = true;
        else
            to = recipientOfBranchRow(branchRow);
        QCOMPARE(messageSendQuery(u"K4711"_s, at, to, typed), query);
        const OutgoingMessage out = outgoingMessage(u"K4711"_s, at, to, typed);
        QCOMPARE(out.query, query);
        QCOMPARE(u"K4711;"_s + out.name + u';' + out.text, query);
    }

    // In the label, the "---" between postcode and town becomes three blanks. Stored text encodes
    // a blank as "%20", keeps the line feed and turns "ş" into "?".
    void recipientLabel() {
        const MessageRecipient to = recipientOfBranchRow(u"12345---Neu Stadt---AB12C---01.02.2020");
        QCOMPARE(to.label, u"12345   Neu Stadt"_s);
        QCOMPARE(to.key, u"AB12C"_s);
        QVERIFY(!to.headOffice);
        QCOMPARE(storedMessageText(u"a b\nş"), u"a%20b\n?"_s);
    }

    // Only 24 characters are accepted. A 26-character word is accepted only when its two "Oe" fold
    // to "Ö" and bring it to 24, while a 24-character word keeps its "Oe".
    void identifier_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("identifier"); // empty: none
        QTest::newRow("24") << u"MXMRMXMR19800101BNNTHSTR"_s << u"MXMRMXMR19800101BNNTHSTR"_s;
        QTest::newRow("25") << u"MXMRMXMR19800101BNNTHSTRX"_s << QString();
        QTest::newRow("23") << u"MXMRMXMR19800101BNNTHST"_s << QString();
        QTest::newRow("26 with Oe twice") << u"MOeMOeMXMR19800101BNNTHSTR"_s << u"MÖMÖMXMR19800101BNNTHSTR"_s;
        QTest::newRow("26 without Oe") << u"MXMRMXMR19800101BNNTHSTRXY"_s << QString();
        QTest::newRow("24 keeps its Oe") << u"MOeMRMXMR19800101BNNTHST"_s << u"MOeMRMXMR19800101BNNTHST"_s;
    }
    void identifier() {
        QFETCH(QString, word);
        QFETCH(QString, identifier);
        // value_or turns "no identifier" into the empty string the column uses for that case.
        QCOMPARE(guestIdentifierIn(word).value_or(QString()), identifier);
    }

    // The fifth value of each item is its y: the title at 750, the text at 900 and "Ende:" at
    // 1100.
    void printWithoutLineBreak() {
        const QList<PrintPage> pages = messagePrintPages(u"Nur eine Zeile");
        QCOMPARE(pages.size(), 1);
        const QList<PrintItem> expected{{u"Message Center - Nachricht:"_s, u"Arial"_s, 12, 500, 750},
                                        {u"Nur eine Zeile"_s, u"Arial"_s, 12, 500, 900},
                                        {u"Ende:"_s, u"Arial"_s, 12, 500, 1100}};
        QCOMPARE(pages.first().items, expected);
    }

    // There are 120 short lines, a 74-dash ruler, and a long line of 30 "Wort" followed by 90 "x".
    void printBreaksPagesAndLongLines() {
        QStringList lines;
        for (int i = 1; i <= 120; ++i)
            lines << u"Zeile %1"_s.arg(i);
        const QString longLine =
            QStringList(QList<QString>(30, u"Wort"_s)).join(u' ') + u' ' + QString(90, u'x');
        lines << QString(74, u'-') << longLine;
        const QList<PrintPage> pages = messagePrintPages(lines.join(u'\n') + u'\n');

        QStringList printed;
        for (const PrintPage& page : pages) {
            int lastY = 0;
            for (const PrintItem& item : page.items) {
                // Within each page, y must rise strictly and stay inside the last y and the line
                // width.
                QVERIFY2(item.y > lastY, qPrintable(item.text)); // nothing printed over another
                QVERIFY(item.y <= kMessagePrintLastY);
                QVERIFY(messagePrintWidth(item.text) <= kMessagePrintLineWidth);
                lastY = item.y;
                printed << item.text;
            }
        }
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pages.at(1).items.first(), (PrintItem{u"Zeile 55"_s, u"Arial"_s, 12, 500, 750}));
        QCOMPARE(printed.first(), u"Message Center - Nachricht:"_s);
        // Line feeds add no empty items, so items 1 to 120 are exactly the input lines.
        QCOMPARE(printed.mid(1, 120), lines.mid(0, 120));
        // The ruler fits whole; the long line continues at a blank, or within a word
        // without one.
        const auto words = [](int n) { return QStringList(QList<QString>(n, u"Wort"_s)).join(u' '); };
        // There are 127 items: the title, 120 lines, these five pieces and "Ende:". So mid(121, 5)
        // takes the ruler and the four pieces of the long line.
        QCOMPARE(printed.mid(121, printed.size() - 122), QStringList({QString(74, u'-'), words(16), words(14),
                                                                      QString(64, u'x'), QString(26, u'x')}));
        QCOMPARE(printed.last(), u"Ende:"_s);
    }
};

// The tests need no windows. The moc include supplies the meta-object for a Q_OBJECT class
// declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMessageRules)
#include "tst_message_rules.moc"
