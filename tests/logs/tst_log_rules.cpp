// The rules of the log evaluation as functions: periods, log lines, counting, name
// lists and the chart rows.

#include "logs/log_rules.h"
#include "records/codec.h"
#include "records/editor_rules.h"
#include "testkit/guest_fixture.h"

#include <QSet>
#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

namespace {

// Joins guest, date, time and result with underscores into one log line; logField later splits at
// those underscores and counts from zero, so the result is field 3.
QString logLine(const QString& guest, const QString& date, const QString& time, const QString& result) {
    return guest + u'_' + date + u'_' + time + u'_' + result;
}

// A guest as the guest list holds it (tokens for letters other than ä ö ü ß).
DecodedGuest listed(const QString& index, const QString& family, const QString& first, const QString& birth) {
    GuestRecord record =
        test::makeGuest({.index = index, .family = family, .first = first, .birthDate = birth});
    // The tokens are applied before editor::listGuest reads the record, yet the expected name
    // lines in nameLists show "Begović" in plain letters again.
    Escape_Fields(record);
    return editor::listGuest(record);
}

} // namespace

// Each slot with a _data partner runs once per row that its _data slot adds, and QFETCH reads that
// row's columns by name and type.
class TestLogRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows show that leadingNumber reads at most the first two characters: "123" gives 12, a
    // leading blank is skipped (" 9" gives 9), a minus sign is kept (-3), no digits or an empty
    // field give 0, and nothing limits the value to a clock range ("24:00:01" gives 24).
    void leadingNumber_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("number");
        QTest::newRow("two digits") << QByteArray("05.08.2024") << 5;
        QTest::newRow("one digit and colon") << QByteArray("7:30") << 7;
        QTest::newRow("blank first") << QByteArray(" 9") << 9;
        QTest::newRow("only two characters") << QByteArray("123") << 12;
        QTest::newRow("no number") << QByteArray("ab") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("sign") << QByteArray("-3") << -3;
        QTest::newRow("hour 24") << QByteArray("24:00:01") << 24;
    }
    void leadingNumber() {
        QFETCH(QByteArray, field);
        QFETCH(int, number);
        QCOMPARE(korvalo::leadingNumber(field), number);
    }

    // Lines end at CR LF, LF or CR; a line is kept when it is longer than 10
    // characters and holds no "<"; the file is Windows-1252.
    void linesOfAFile() {
        // Mixes CR LF, bare LF and bare CR endings; the lone "\r" followed by "\r\n" leaves an
        // empty line that the length rule drops, the byte 0xE9 must come out as é, and the final
        // line still counts without a line end.
        const QByteArray file = "A1_01.06.2026_10:00:00_1\r\n"
                                "1234567890\r\n"        // 10 characters
                                "12345678901\n"         // 11
                                "A2_01.06.2026_<b>_1\r" // markup
                                "\r\n"
                                "Ren\xe9_02.06.2026_11:00:00_0\r\n"
                                "last line without end";
        // The kept lines come back in file order, so the expected list runs top to bottom through
        // the bytes above.
        const LogLines lines = LogLines::fromFileBytes(file);
        QCOMPARE(lines.toStringList(),
                 QStringList({u"A1_01.06.2026_10:00:00_1"_s, u"12345678901"_s,
                              u"René_02.06.2026_11:00:00_0"_s, u"last line without end"_s}));
        // A file whose only long line holds markup gives no lines at all, since the other line is
        // exactly 10 characters.
        QVERIFY(LogLines::fromFileBytes("1234567890\r\n<html>something long</html>\r\n").isEmpty());
        // Field 3 of five is "D"; with only two fields, index 3 yields an empty result instead of
        // failing.
        QCOMPARE(logField("A_B_C_D_E", 3), "D");
        QVERIFY(logField("A_B", 3).isEmpty());
    }

    // Row 0 is the current month, 1 the last, 2 the one before, and rows from 3 are dated entries;
    // the file path is log/YEAR_MONTH_BRANCH.ini with the month not zero-padded.
    void quickPeriods_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("file");
        const QDate jan(2026, 1, 15), feb(2026, 2, 10), mar(2026, 3, 3), dec(2024, 12, 1);
        // Mid-January, rows 1 and 2 must step back into December and November of the year before.
        QTest::newRow("January current") << jan << 0 << u"Monat - 1 / 2026"_s << u"log/2026_1_K.ini"_s;
        QTest::newRow("January last") << jan << 1 << u"Monat - 12 / 2025"_s << u"log/2025_12_K.ini"_s;
        QTest::newRow("January before last") << jan << 2 << u"Monat - 11 / 2025"_s << u"log/2025_11_K.ini"_s;
        QTest::newRow("February last") << feb << 1 << u"Monat - 1 / 2026"_s << u"log/2026_1_K.ini"_s;
        QTest::newRow("February before last") << feb << 2 << u"Monat - 12 / 2025"_s << u"log/2025_12_K.ini"_s;
        QTest::newRow("March before last") << mar << 2 << u"Monat - 1 / 2026"_s << u"log/2026_1_K.ini"_s;
        QTest::newRow("December last") << dec << 1 << u"Monat - 11 / 2024"_s << u"log/2024_11_K.ini"_s;
        // In December, rows 0 to 2 are December, November and October, so row 3 is the first dated
        // entry, September, and row 11 reaches January.
        QTest::newRow("December 9 / 2024") << dec << 3 << u"Monat - 9 / 2024"_s << u"log/2024_9_K.ini"_s;
        QTest::newRow("December 1 / 2024") << dec << 11 << u"Monat - 1 / 2024"_s << u"log/2024_1_K.ini"_s;
    }
    void quickPeriods() {
        QFETCH(QDate, today);
        QFETCH(int, row);
        QFETCH(QString, label);
        QFETCH(QString, file);
        const QStringList entries = quickPeriodEntries(today);
        // entries.value(row) yields an empty string for a row past the list, so quickPeriod gets
        // both the row and its shown text.
        const std::optional<LogPeriod> period = quickPeriod(row, entries.value(row), today);
        QVERIFY(period);
        QCOMPARE(periodLabel(*period), label);
        QCOMPARE(logFilePath(*period, u"K"), file);
        // The label must parse back to the very same period, so labels and parsePeriodLabel stay
        // in step.
        QCOMPARE(parsePeriodLabel(label), period);
    }

    // Dated entries are the months of the current year older than the before-last month: on 31
    // March the before-last month is January, so none remain; on 1 April it is February, leaving
    // "1 / 2026"; in December it is October, leaving September down to January.
    void quickPickerEntries_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("dated");
        const QStringList none;
        QTest::newRow("January") << QDate(2026, 1, 31) << none;
        QTest::newRow("March") << QDate(2026, 3, 31) << none;
        QTest::newRow("April") << QDate(2026, 4, 1) << QStringList{u"1 / 2026"_s};
        QTest::newRow("December") << QDate(2024, 12, 1)
                                  << QStringList{u"9 / 2024"_s, u"8 / 2024"_s, u"7 / 2024"_s,
                                                 u"6 / 2024"_s, u"5 / 2024"_s, u"4 / 2024"_s,
                                                 u"3 / 2024"_s, u"2 / 2024"_s, u"1 / 2024"_s};
    }
    void quickPickerEntries() {
        QFETCH(QDate, today);
        QFETCH(QStringList, dated);
        // The three fixed entries always come first and the dated months follow, newest first.
        QCOMPARE(quickPeriodEntries(today),
                 QStringList({u"laufender Monat"_s, u"letzter Monat"_s, u"vorletzter Monat"_s}) + dated);
    }

    // Every year from last year down to 2013, also after 2025.
    void yearPicker_data() {
        // yearEntries runs from the year before down to 2013: 2024 gives 2023 to 2013, 11 entries;
        // 2027 gives 14; 2013 gives an empty list, where value(0) returns an empty QString.
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("2013") << 2013 << QString() << 0;
        QTest::newRow("2024") << 2024 << u"2023"_s << 11;
        QTest::newRow("2027") << 2027 << u"2026"_s << 14;
    }
    void yearPicker() {
        QFETCH(int, year);
        QFETCH(QString, first);
        QFETCH(int, count);
        const QStringList years = yearEntries(QDate(year, 5, 5));
        QCOMPARE(years.size(), count);
        QCOMPARE(years.value(0), first);
        // last() is only called when the list has entries, since it must not be called on an empty
        // list.
        if (count > 0)
            QCOMPARE(years.last(), u"2013"_s);
    }

    // Only the exact form "Monat - M / YYYY" with blanks around the slash parses; month 0 in a row
    // means no period is expected.
    void periodLabels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::newRow("one digit") << u"Monat - 8 / 2024"_s << 8 << 2024;
        QTest::newRow("two digits") << u"Monat - 12 / 2023"_s << 12 << 2023;
        QTest::newRow("no data") << u"- keine Daten vorhanden -"_s << 0 << 0;
        QTest::newRow("no blank before the slash") << u"Monat - 8/2024"_s << 0 << 0;
    }
    void periodLabels() {
        QFETCH(QString, label);
        QFETCH(int, month);
        QFETCH(int, year);
        const std::optional<LogPeriod> period = parsePeriodLabel(label);
        QCOMPARE(period.has_value(), month != 0);
        if (period)
            QCOMPARE(*period, (LogPeriod{year, month}));
    }

    // A guest admitted three times and refused once, a key seen five times, keys in
    // the order of their first and second occurrences, a result other than 1 and 0.
    void counting() {
        const LogLines lines = LogLines::fromLines({
            logLine(u"A"_s, u"01.06.2026"_s, u"10:00:00"_s, u"1"_s),
            logLine(u"B"_s, u"01.06.2026"_s, u"11:00:00"_s, u"1"_s),
            logLine(u"A"_s, u"02.06.2026"_s, u"10:00:00"_s, u"0"_s),
            logLine(u"B"_s, u"02.06.2026"_s, u"12:00:00"_s, u"1"_s),
            logLine(u"A"_s, u"03.06.2026"_s, u"10:00:00"_s, u"1"_s),
            logLine(u"A"_s, u"04.06.2026"_s, u"10:00:00"_s, u"1"_s),
            logLine(u"B"_s, u"05.06.2026"_s, u"13:00:00"_s, u"1"_s),
            logLine(u"B"_s, u"05.06.2026"_s, u"13:30:00"_s, u"1"_s),
            logLine(u"B"_s, u"06.06.2026"_s, u"14:00:00"_s, u"1"_s),
            logLine(u"C"_s, u"06.06.2026"_s, u"14:00:00"_s, u"2"_s),
            logLine(u"C"_s, u"07.06.2026"_s, u"14:00:00"_s, u"2"_s),
        });
        const LogCounts c = countLog(lines);
        QCOMPARE(c.checks, 11);
        QCOMPARE(c.admitted, 8);
        QCOMPARE(c.refused, 1);
        QStringList first, second;
        for (const VisitKey& k : c.gastlist)
            first << k.text();
        for (const VisitKey& k : c.gastwlist)
            second << k.text();
        QCOMPARE(first, QStringList({u"A_1"_s, u"B_1"_s, u"A_0"_s, u"C_2"_s}));
        QCOMPARE(second, QStringList({u"B_1"_s, u"A_1"_s, u"C_2"_s}));
        // unique is the number of first-sight keys, 4, and returning the number of second-sight
        // keys, 3.
        QCOMPARE(c.unique(), 4);
        QCOMPARE(c.withoutBlock, 2);
        QCOMPARE(c.withBlock, 1);
        QCOMPARE(c.returning(), 3);
        // Per-day series are indexed by day of month: day 1 has A and B admitted, day 2 A's
        // refusal, and day 6 only B, because C's "2" counts in neither series.
        QCOMPARE(c.admittedPerDay[1], 2);
        QCOMPARE(c.refusedPerDay[2], 1);
        QCOMPARE(c.admittedPerDay[6], 1); // C's "2" counts in neither series
        // Hour slots count every check whatever its result: four A lines at 10, then B and both C
        // lines at 14.
        QCOMPARE(c.checksPerHour[10], 4);
        QCOMPARE(c.checksPerHour[14], 3);
    }

    // A single line yields one key and no returning guest; its time "10:00" has no seconds and
    // still counts.
    void oneLine() {
        const LogLines lines = LogLines::fromLines({logLine(u"A"_s, u"01.06.2026"_s, u"10:00"_s, u"1"_s)});
        const LogCounts c = countLog(lines);
        QCOMPARE(c.checks, 1);
        QCOMPARE(c.unique(), 1);
        QCOMPARE(c.returning(), 0);
    }

    // Days and hours beyond the series count in the counters only; a short line is
    // counted with its missing fields empty.
    void outOfRange() {
        // Trace: day 00 lands at admittedPerDay[0] and hour 24 at checksPerHour[24]; the day 45
        // and hour 99 line counts as refused but enters no series; day 31 of June still lands at
        // index 31. The short line has no result, so it adds to checks only: 4 checks, 2 admitted,
        // 1 refused.
        const LogLines lines = LogLines::fromLines({
            logLine(u"A"_s, u"00.06.2026"_s, u"24:00:00"_s, u"1"_s),
            logLine(u"A"_s, u"45.06.2026"_s, u"99:00:00"_s, u"0"_s),
            logLine(u"A"_s, u"31.06.2026"_s, u"23:59:59"_s, u"1"_s),
            u"GUEST_01.06.2026"_s,
        });
        const LogCounts c = countLog(lines);
        QCOMPARE(c.checks, 4);
        QCOMPARE(c.admitted, 2);
        QCOMPARE(c.refused, 1);
        QCOMPARE(c.admittedPerDay[0], 1);
        QCOMPARE(c.checksPerHour[24], 1);
        QCOMPARE(c.admittedPerDay[31], 1);
        QCOMPARE(c.checksPerHour[23], 1);
        // Summing every refusedPerDay slot shows the only refusal, on day 45, went into none of
        // them.
        qint64 refusedDrawn = 0;
        for (qint64 n : c.refusedPerDay)
            refusedDrawn += n;
        QCOMPARE(refusedDrawn, 0);
        QCOMPARE(c.checksPerHour[0], 1); // the short line: no time, hour 0
        // The short line's key is its guest with an empty result, so it is a key of its own.
        QCOMPARE(c.gastlist.last().text(), u"GUEST_"_s);
    }

    // Each row lists one line per key of its group, in key order: All takes G1_1, G2_1, G1_0 and
    // X9_1; Blocked the result 0 key; NotBlocked the result 1 keys; Returning the second-sight key
    // G1_1. X9 is not in the guest list, so it becomes a dashed line and a count of other
    // branches; the dashes are 47 long under All and 27 under NotBlocked.
    void nameLists_data() {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("lines");
        const QString dashes47(47, u'-'), dashes27(27, u'-');
        const QString begovic = u"Begović Ana 02.02.1990"_s;
        const QString roxy = u"Foxy Roxy 03.03.1985"_s;
        QTest::newRow("all, twice and one of another branch")
            << int(NameGroup::All) << u"Namen - Gäste - ALLE"_s
            << QStringList{begovic, roxy, begovic, dashes47, u"1 Spieler aus anderen Filialen"_s};
        QTest::newRow("blocked") << int(NameGroup::Blocked) << u"Namen - gesperrte Gäste"_s
                                 << QStringList{begovic};
        QTest::newRow("not blocked") << int(NameGroup::NotBlocked) << u"Namen - Gäste nicht gesperrt"_s
                                     << QStringList{begovic, roxy, dashes27,
                                                    u"1 Spieler aus anderen Filialen"_s};
        QTest::newRow("returning, all found")
            << int(NameGroup::Returning) << u"Namen - wiederkehrende Gäste"_s << QStringList{begovic};
    }
    void nameLists() {
        QFETCH(int, group);
        QFETCH(QString, heading);
        QFETCH(QStringList, lines);
        // G2 appears twice in the guest list; the expected lines show only the first entry, Foxy
        // Roxy, and never "Zweiter Eintrag".
        const GuestList guests{listed(u"G1"_s, u"Begović"_s, u"Ana"_s, u"02.02.1990"_s),
                               listed(u"G2"_s, u"Foxy"_s, u"Roxy"_s, u"03.03.1985"_s),
                               listed(u"G2"_s, u"Zweiter"_s, u"Eintrag"_s, u"01.01.1970"_s)};
        const LogLines log = LogLines::fromLines({
            logLine(u"G1"_s, u"01.06.2026"_s, u"10:00"_s, u"1"_s),
            logLine(u"G2"_s, u"01.06.2026"_s, u"10:00"_s, u"1"_s),
            logLine(u"G1"_s, u"02.06.2026"_s, u"10:00"_s, u"0"_s),
            logLine(u"G1"_s, u"03.06.2026"_s, u"10:00"_s, u"1"_s),
            logLine(u"X9"_s, u"03.06.2026"_s, u"10:00"_s, u"1"_s),
        });
        const NameList list = nameList(NameGroup(group), countLog(log), guests);
        QCOMPARE(list.heading, heading);
        QCOMPARE(list.lines, lines);
    }

    void noReturningGuests() {
        const LogLines log = LogLines::fromLines({logLine(u"G1"_s, u"01.06.2026"_s, u"10:00"_s, u"1"_s)});
        // With no second-sight key and an empty guest list, the heading is still set and there is
        // neither a dashed line nor a count line.
        const NameList list = nameList(NameGroup::Returning, countLog(log), {});
        QCOMPARE(list.heading, u"Namen - wiederkehrende Gäste"_s);
        QVERIFY(list.lines.isEmpty());
    }

    // One entry per day as "DD.MM.YYYY, weekday - N", with N from Sunday 1 to Saturday 7: 1
    // February 2024 is a Thursday, so 5; 2024 has 29 February days, 2023 has 28.
    void dateEntries_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::newRow("February 2024") << 2024 << 2 << 29 << u"01.02.2024, Donnerstag - 5"_s;
        QTest::newRow("February 2023") << 2023 << 2 << 28 << u"01.02.2023, Mittwoch - 4"_s;
        QTest::newRow("April") << 2024 << 4 << 30 << u"01.04.2024, Montag - 2"_s;
        QTest::newRow("August, from a Thursday") << 2024 << 8 << 31 << u"01.08.2024, Donnerstag - 5"_s;
    }
    void dateEntries() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, count);
        QFETCH(QString, first);
        const QStringList entries = korvalo::dateEntries({year, month});
        QCOMPARE(entries.size(), count);
        QCOMPARE(entries.first(), first);
    }

    void weekdayNames() {
        const QStringList august = korvalo::dateEntries({2024, 8});
        // The picker list starts at Monday while the number after the dash starts at Sunday, so
        // Monday is 2 here but row 0 there.
        QCOMPARE(august.at(4), u"05.08.2024, Montag - 2"_s);
        // Spelled as the weekday picker spells it ("Samstag"), not "Samtag".
        QCOMPARE(august.at(2), u"03.08.2024, Samstag - 7"_s);
        QCOMPARE(august.at(3), u"04.08.2024, Sonntag - 1"_s);
        QCOMPARE(weekdayPickerNames(),
                 QStringList({u"Montag"_s, u"Dienstag"_s, u"Mittwoch"_s, u"Donnerstag"_s, u"Freitag"_s,
                              u"Samstag"_s, u"Sonntag"_s}));
    }

    // The picker row selects the weekday (0 Monday to 6 Sunday); the label joins the two-digit day
    // numbers with " / " and puts month and year only after the last one.
    void weekdays_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("label");
        QTest::newRow("month from a Monday, five Mondays")
            << 2024 << 1 << 0 << u"Montag - 01 / 08 / 15 / 22 / 29.01.2024"_s;
        QTest::newRow("four Tuesdays") << 2024 << 8 << 1 << u"Dienstag - 06 / 13 / 20 / 27.08.2024"_s;
        QTest::newRow("Saturday") << 2024 << 8 << 5 << u"Samstag - 03 / 10 / 17 / 24 / 31.08.2024"_s;
        QTest::newRow("Sunday") << 2024 << 8 << 6 << u"Sonntag - 04 / 11 / 18 / 25.08.2024"_s;
        QTest::newRow("February 2023, four Wednesdays")
            << 2023 << 2 << 2 << u"Mittwoch - 01 / 08 / 15 / 22.02.2023"_s;
    }
    void weekdays() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, row);
        QFETCH(QString, label);
        // The same row indexes weekdayDates and weekdayPickerNames, so both must keep the
        // Monday-first order.
        const QStringList dates = weekdayDates(korvalo::dateEntries({year, month}), row);
        QCOMPARE(weekdayLabel(weekdayPickerNames().at(row), dates), label);
    }

    // Hours are padded to two digits and get ":00"; 9 becomes "09:00".
    void hourLabels() {
        QCOMPARE(hourLabel(0), u"00:00"_s);
        QCOMPARE(hourLabel(9), u"09:00"_s);
        QCOMPARE(hourLabel(10), u"10:00"_s);
        QCOMPARE(hourLabel(23), u"23:00"_s);
    }

    // One hour series per date text, in the order given; the date must match the text exactly, so
    // "6.08.2024" is not counted. B's refusal at 18:20 counts like an admission.
    void hourCountsOfDates() {
        const LogLines lines = LogLines::fromLines({
            logLine(u"A"_s, u"06.08.2024"_s, u"18:10:00"_s, u"1"_s),
            logLine(u"B"_s, u"06.08.2024"_s, u"18:20:00"_s, u"0"_s),
            logLine(u"B"_s, u"13.08.2024"_s, u"09:20:00"_s, u"1"_s),
            logLine(u"C"_s, u"06.08.2024"_s, u"24:00:00"_s, u"1"_s),
            logLine(u"C"_s, u"6.08.2024"_s, u"10:00:00"_s, u"1"_s), // not the same date text
        });
        const auto counts = hourCountsOn(lines, QStringList{u"06.08.2024"_s, u"13.08.2024"_s});
        QCOMPARE(counts.at(0)[18], 2);
        QCOMPARE(counts.at(0)[10], 0);
        QCOMPARE(counts.at(1)[9], 1);
        qint64 total = 0;
        for (qint64 n : counts.at(0))
            total += n;
        // The total of 2 shows that the 24:00 line on 06.08 fills no slot of a date's series,
        // unlike checksPerHour in outOfRange.
        QCOMPARE(total, 2);
    }

    // The step is max / (ticks - 1): 0 gives max 1 in one step, 7 gives steps of 1, 23 rounds up
    // to 25 in steps of 5, and 4321 to 4500 in steps of 500.
    void countAxes_data() {
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<int>("ticks");
        QTest::newRow("nothing") << 0.0 << qint64(1) << 2;
        QTest::newRow("seven") << 7.0 << qint64(7) << 8;
        QTest::newRow("twenty-three") << 23.0 << qint64(25) << 6;
        QTest::newRow("thousands") << 4321.0 << qint64(4500) << 10;
    }
    void countAxes() {
        QFETCH(double, maxValue);
        QFETCH(qint64, max);
        QFETCH(int, ticks);
        const CountAxis axis = countAxis(maxValue);
        QCOMPARE(axis.max, max);
        QCOMPARE(axis.tickCount, ticks);
    }

    // Averages: every tick label differs at the decimals the step needs.
    void averageAxes_data() {
        // Trace: 3/31 is about 0.097 and rises to 0.1 in steps of 0.02, two decimals; 1/31 is
        // about 0.032 and rises to 0.04 in steps of 0.01; 0.11 rises to 0.125 in steps of 0.025,
        // which needs three decimals; 2.0 steps by 0.5 with one decimal; 7.5 rises to 8 in steps
        // of 2.
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("decimals");
        QTest::newRow("nothing") << 0.0 << 1.0 << 2 << 0;
        QTest::newRow("3 / 31, a quiet month") << 3.0 / 31 << 0.1 << 6 << 2;
        QTest::newRow("1 / 31") << 1.0 / 31 << 0.04 << 5 << 2;
        QTest::newRow("quarter") << 0.25 << 0.25 << 6 << 2;
        QTest::newRow("0.11: steps of 0.025") << 0.11 << 0.125 << 6 << 3;
        QTest::newRow("two") << 2.0 << 2.0 << 5 << 1;
        QTest::newRow("seven and a half") << 7.5 << 8.0 << 5 << 0;
        QTest::newRow("hundreds") << 310.0 << 400.0 << 5 << 0;
    }
    void averageAxes() {
        QFETCH(double, maxValue);
        QFETCH(double, max);
        QFETCH(int, ticks);
        QFETCH(int, decimals);
        const AverageAxis axis = averageAxis(maxValue);
        // qFuzzyCompare compares relatively and cannot match against zero, which no row expects;
        // the message shows the real max on failure.
        QVERIFY2(qFuzzyCompare(axis.max, max), qPrintable(QString::number(axis.max)));
        QCOMPARE(axis.tickCount, ticks);
        QCOMPARE(axis.decimals, decimals);
        // The axis may never end below the largest value.
        QVERIFY(axis.max >= maxValue);
        QStringList labels;
        // Tick i has the value max * i / (ticks - 1), printed at the axis decimals; the set then
        // has as many entries as the list only when no two labels print alike.
        for (int i = 0; i < axis.tickCount; ++i)
            labels << QString::number(axis.max * i / (axis.tickCount - 1), 'f', axis.decimals);
        QCOMPARE(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size());
    }

    // February 2024 has 29 days; a default LogPeriod gives 31, the largest month.
    void daysOfAPeriod() {
        QCOMPARE(daysInPeriod(LogPeriod{2026, 6}), 30);
        QCOMPARE(daysInPeriod(LogPeriod{2024, 2}), 29);
        QCOMPARE(daysInPeriod(LogPeriod{2026, 8}), 31);
        QCOMPARE(daysInPeriod(LogPeriod{}), 31);
    }
};

// Runs the tests without a GUI application object; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestLogRules)
#include "tst_log_rules.moc"
