#include "core/clock.h"

#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

class TestClock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The stored forms of a date and a time stamp, and what is none; the date of a
    // time stamp is only taken when the whole stamp reads.
    void parsesStoredDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time"); // invalid: no time stamp (or none at all)
        QTest::newRow("date") << u"01.02.2020"_s << QDate(2020, 2, 1) << QTime();
        QTest::newRow("one-digit day and month") << u"1.2.2020"_s << QDate(2020, 2, 1) << QTime();
        QTest::newRow("blanks around") << u"  31.12.1999 "_s << QDate(1999, 12, 31) << QTime();
        QTest::newRow("with seconds") << u"05.03.2021 14:07:09"_s << QDate(2021, 3, 5) << QTime(14, 7, 9);
        QTest::newRow("without seconds") << u"05.03.2021 14:07"_s << QDate(2021, 3, 5) << QTime(14, 7);
        QTest::newRow("two blanks before the time")
            << u"05.03.2021  14:07"_s << QDate(2021, 3, 5) << QTime(14, 7);
        // The hour that a change to summer time skips is still a stored time.
        QTest::newRow("hour skipped in spring")
            << u"28.03.2021 02:30:00"_s << QDate(2021, 3, 28) << QTime(2, 30);
        QTest::newRow("29 February") << u"29.02.2024"_s << QDate(2024, 2, 29) << QTime();
        QTest::newRow("no 29 February") << u"29.02.2023"_s << QDate() << QTime();
        QTest::newRow("month 13") << u"01.13.2020"_s << QDate() << QTime();
        QTest::newRow("two-digit year") << u"01.02.20"_s << QDate() << QTime();
        QTest::newRow("hour 24") << u"01.02.2020 24:00:00"_s << QDate() << QTime();
        QTest::newRow("minute 60") << u"01.02.2020 10:60"_s << QDate() << QTime();
        QTest::newRow("text after the date") << u"01.02.2020x"_s << QDate() << QTime();
        QTest::newRow("text after the time") << u"01.02.2020 10:00:00x"_s << QDate() << QTime();
        QTest::newRow("no minutes") << u"01.02.2020 10:"_s << QDate() << QTime();
        QTest::newRow("slashes") << u"01/02/2020"_s << QDate() << QTime();
        QTest::newRow("empty") << QString() << QDate() << QTime();
        QTest::newRow("non-ASCII digit") << u"0\u0661.02.2020"_s << QDate() << QTime();
    }
    void parsesStoredDates() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QCOMPARE(parseDate(text), date);
        const QDateTime at = parseDateTime(text);
        QCOMPARE(at.isValid(), date.isValid());
        if (date.isValid()) {
            QCOMPARE(at.date(), date);
            if (time.isValid())
                QCOMPARE(at.time().hour(), time.hour()); // a skipped hour may move on
        }
    }

    // The strict form: exactly two, two and four digits.
    void strictDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("strict") << u"09.10.2011"_s << QDate(2011, 10, 9);
        QTest::newRow("one-digit day") << u"9.10.2011"_s << QDate();
        QTest::newRow("with a time") << u"09.10.2011 10:00"_s << QDate();
        QTest::newRow("no such day") << u"31.04.2011"_s << QDate();
        QTest::newRow("blank inside") << u"09.10. 011"_s << QDate();
    }
    void strictDates() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(parseStrictDate(text), date);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
