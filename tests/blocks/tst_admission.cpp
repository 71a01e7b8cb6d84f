// The admission check of a loaded guest, and its agreement with the block lists.

#include "blocks/admission.h"
#include "records/record_status.h"

#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

namespace {

// Expired ends and the picker default are judged against this date.
const QDate kToday(2026, 12, 15);

// By the table below: kinds 1 and 2 give kHouseBan, 3 gives kSelf, 4 gives kThirdParty, 5 gives
// kPause, kind 0 gives kOk, and anything else gives kGeneric.
const QString kHouseBan = u"Der Gast hat Hausverbot - Einlass nicht gestatten !"_s;
const QString kSelf = u"Der Gast hat sich sperren lassen - Einlass nicht gestatten !"_s;
const QString kThirdParty = u"Der Gast wurde Fremd gesperrt - Einlass nicht gestatten !"_s;
const QString kPause = u"Der Gast hat eine Spielpause ausgesprochen - Einlass nicht gestatten !"_s;
const QString kGeneric = u"Der Spieler ist gesperrt ! Er darf nicht am Spiel teilnehmen."_s;
const QString kOk =
    u"Der Spieler ist nicht in der Sperr-Datenbank gefunden worden und darf am Spiel teilnehmen."_s;

} // namespace

class TestAdmission : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void check_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("admitted");
        QTest::addColumn<QString>("caption");
        // A reasonBox of "<keep>" means the result leaves the reason box unchanged, which means no
        // value.
        QTest::addColumn<QString>("reasonBox"); // "<keep>": the box keeps its text
        QTest::addColumn<bool>("untick");
        QTest::addColumn<QDate>("picker");

        const QString keep = u"<keep>"_s;
        // Where no end date is read, the picker defaults to one year after today.
        const QDate inAYear(2027, 12, 15);
        // Status parts are separated by semicolons: date, branch key, kind, and an optional end
        // where "-" means none.
        QTest::newRow("kind 0") << QString() << u"01.02.2020;12345;0"_s << true << kOk << keep << false
                                << inAYear;
        // Kind 0 admits the guest and ignores both the old reason and the end.
        QTest::newRow("kind 0 with an old reason and end")
            << u"Alter123Grund"_s << u"01.02.2020;12345;0;31.12.2030"_s << true << kOk << keep << false
            << inAYear;
        QTest::newRow("kind 1 without end or reason")
            << QString() << u"01.02.2020;12345;1;-"_s << false << kHouseBan << keep << false << inAYear;
        // The reason is shown with each "123" as a blank, and the reason box is filled with the
        // same text.
        QTest::newRow("kind 2 with reason") << u"Randale123im123Spielraum"_s << u"01.02.2020;12345;2;-"_s
                                            << false << kHouseBan + u" - Grund: Randale im Spielraum"_s
                                            << u"Randale im Spielraum"_s << false << inAYear;
        // A readable end adds "Sperre bis" to the caption, unticks "indefinite" and moves the
        // picker to the end date.
        QTest::newRow("kind 3 with end")
            << QString() << u"01.02.2020;12345;3;31.12.2026"_s << false << kSelf + u" Sperre bis 31.12.2026"_s
            << keep << true << QDate(2026, 12, 31);
        // A two-character reason is left out; three characters are shown, as the next row checks.
        QTest::newRow("kind 4, three parts, reason of 2 characters")
            << u"ab"_s << u"01.02.2020;12345;4"_s << false << kThirdParty << keep << false << inAYear;
        QTest::newRow("kind 4, reason of 3 characters")
            << u"abc"_s << u"01.02.2020;12345;4;-"_s << false << kThirdParty + u" - Grund: abc"_s << u"abc"_s
            << false << inAYear;
        QTest::newRow("kind 5 with end and reason")
            << u"Spielpause123-123selbst"_s << u"01.02.2020;12345;5;31.12.2025"_s << false
            << kPause + u" Sperre bis 31.12.2025 - Grund: Spielpause - selbst"_s << u"Spielpause - selbst"_s
            << true << QDate(2025, 12, 31);
        // An end before today still blocks the guest and is still shown.
        QTest::newRow("kind 5, end passed: still reported")
            << QString() << u"01.02.2020;12345;5;01.01.2020"_s << false
            << kPause + u" Sperre bis 01.01.2020"_s << keep << true << QDate(2020, 1, 1);
        // An eight-character end such as 1.1.2026 is read as a date.
        QTest::newRow("end of 8 characters")
            << QString() << u"01.02.2020;12345;3;1.1.2026"_s << false << kSelf + u" Sperre bis 1.1.2026"_s
            << keep << true << QDate(2026, 1, 1);
        // A seven-character end is ignored entirely: no text, no untick, default picker.
        QTest::newRow("end of 7 characters")
            << QString() << u"01.02.2020;12345;3;1.1.226"_s << false << kSelf << keep << false << inAYear;
        // An end that is no date is shown as text and unticks "indefinite", but the picker keeps
        // its default.
        QTest::newRow("end that is no date: shown, picker stays")
            << QString() << u"01.02.2020;12345;3;bald-mal"_s << false << kSelf + u" Sperre bis bald-mal"_s
            << keep << true << inAYear;
        // What the console cannot read is never admitted.
        QTest::newRow("two parts") << u"Grund"_s << u"01.02.2020;12345"_s << false
                                   << kGeneric + u" - Grund: Grund"_s << u"Grund"_s << false << inAYear;
        QTest::newRow("empty status")
            << QString() << QString() << false << kGeneric << keep << false << inAYear;
        QTest::newRow("empty kind") << QString() << u"01.02.2020;12345;"_s << false << kGeneric << keep
                                    << false << inAYear;
        QTest::newRow("kind abc") << QString() << u"01.02.2020;12345;abc;-"_s << false << kGeneric << keep
                                  << false << inAYear;
        // An unknown kind gets the generic caption, yet its end and reason are still used.
        QTest::newRow("kind 7 with end and reason")
            << u"xyz"_s << u"01.02.2020;12345;7;31.12.2026"_s << false
            << kGeneric + u" Sperre bis 31.12.2026 - Grund: xyz"_s << u"xyz"_s << true << QDate(2026, 12, 31);
        QTest::newRow("kind -1") << QString() << u"01.02.2020;12345;-1"_s << false << kGeneric << keep
                                 << false << inAYear;
    }
    void check() {
        QFETCH(QString, reason);
        QFETCH(QString, status);
        QFETCH(QString, reasonBox);
        // Argument order is reason, status, today.
        const AdmissionCheck result = Check_Admission(reason, status, kToday);
        QTEST(result.admitted, "admitted");
        QTEST(result.caption, "caption");
        if (reasonBox == u"<keep>"_s)
            QVERIFY(!result.reasonBox.has_value());
        else
            QCOMPARE(result.reasonBox.value_or(u"<none>"_s), reasonBox);
        QTEST(result.untickIndefinite, "untick");
        QTEST(result.pickerDate, "picker");
    }

    // A block whose end has passed keeps its caption; a note under it names the end
    // and says that the block holds until it is lifted.
    void expiredNote_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("note");
        // A note appears only when the end lies before today.
        QTest::newRow("ended yesterday")
            << u"01.02.2020;12345;5;14.12.2026"_s
            << u"Das Sperrende 14.12.2026 ist überschritten. Die Sperre gilt, bis sie aufgehoben wird."_s;
        QTest::newRow("ended long ago")
            << u"01.02.2020;12345;3;31.12.2019"_s
            << u"Das Sperrende 31.12.2019 ist überschritten. Die Sperre gilt, bis sie aufgehoben wird."_s;
        // An end on today itself gives no note, and neither do a block without end or kind 0.
        QTest::newRow("ends today") << u"01.02.2020;12345;5;15.12.2026"_s << QString();
        QTest::newRow("no end") << u"01.02.2020;12345;2;-"_s << QString();
        QTest::newRow("kind 0 with an old end") << u"01.02.2020;12345;0;31.12.2019"_s << QString();
    }
    void expiredNote() {
        QFETCH(QString, status);
        QTEST(Check_Admission(u"", status, kToday).expiredNote, "note");
    }

    void pickerDefaultOnLeapDay() {
        // A leap day plus one year clamps to 28 February, since 2029 has no 29 February.
        QCOMPARE(Check_Admission(u"", u"01.02.2020;12345;2;-", QDate(2028, 2, 29)).pickerDate,
                 QDate(2029, 2, 28));
    }

    // The check reports every block; the lists leave out those that ended before today.
    // Both take a status they cannot read for a block.
    void listsAgreeWithTheCheck_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("blockedInCheck");
        QTest::addColumn<bool>("listed");
        QTest::newRow("kind 0") << u"01.02.2020;12345;0"_s << false << false;
        QTest::newRow("kind 0, end in the future") << u"01.02.2020;12345;0;31.12.2030"_s << false << false;
        QTest::newRow("kind 2 without end") << u"01.02.2020;12345;2;-"_s << true << true;
        // Ending today still counts as in force for the lists.
        QTest::newRow("kind 3 ends today") << u"01.02.2020;12345;3;15.12.2026"_s << true << true;
        // Here the two differ: the check still blocks, but the lists leave the block out.
        QTest::newRow("kind 3 ended yesterday") << u"01.02.2020;12345;3;14.12.2026"_s << true << false;
        // An eight-character end in the past is still listed.
        QTest::newRow("kind 5, 8-character end in the past")
            << u"01.02.2020;12345;5;1.1.2020"_s << true << true;
        // Statuses neither can read are blocked by the check and listed.
        QTest::newRow("three parts") << u"01.02.2020;12345;1"_s << true << true;
        QTest::newRow("two parts") << u"01.02.2020;12345"_s << true << true;
        QTest::newRow("one part") << u"01.02.2020"_s << true << true;
        QTest::newRow("empty") << QString() << true << true;
        QTest::newRow("kind abc") << u"01.02.2020;12345;abc"_s << true << true;
        QTest::newRow("kind 9") << u"01.02.2020;12345;9;-"_s << true << true;
    }
    void listsAgreeWithTheCheck() {
        QFETCH(QString, status);
        QTEST(!Check_Admission(u"", status, kToday).admitted, "blockedInCheck");
        // The lists' decision, compared row by row with the check.
        QTEST(isBlockInForce(status, kToday), "listed");
    }
};

// No widgets are needed, so this runs without a GUI application.
QTEST_GUILESS_MAIN(TestAdmission)
#include "tst_admission.moc"
