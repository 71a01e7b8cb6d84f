// The status line meldung: errors stand out in red from ordinary notes.

#include "app/status_line.h"
#include "app/status_texts.h"
#include "records/record_store.h"
#include "tests/support/editing_console.h"

#include <QLabel>
#include <QTest>

using namespace korvalo;
using namespace korvalo::test;

namespace {

// Reads the colour the label paints its text with, taken from the WindowText role of the label's
// own palette, so the checks below see a colour change only when it reaches that palette.
QColor textColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// The one red the error kind must give: a note's colour must differ from it and an error's colour
// must equal it exactly.
const QColor kRed(0xb3, 0x12, 0x1b);

} // namespace

class TestStatusLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a text with whether statusKind must call it an error. Texts from
    // status::printFailed count as errors while those from printedOn and guestsAndBlocked do not,
    // and the unreachable-server text must count as an error even with a timestamp inside it.
    void kinds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        QTest::newRow("refused postcode") << editor::kPostcodeCheck << true;
        QTest::newRow("missing input") << editor::kMissingInput << true;
        QTest::newRow("duplicate") << editor::kDuplicate << true;
        QTest::newRow("upload failed") << editor::kUploadFailed << true;
        QTest::newRow("delete failed") << editor::kDeleteFailed << true;
        QTest::newRow("waits in the outbox") << editor::kKeptInOutbox << true;
        QTest::newRow("outbox not written") << editor::kOutboxNotWritten << true;
        QTest::newRow("print failed") << status::printFailed(u"Kein Papier."_s) << true;
        QTest::newRow("server unreachable")
            << u"Server nicht erreichbar – Daten vom 09.06.2026 08:00:00"_s << true;
        QTest::newRow("created") << editor::kCreatedOnServer << false;
        QTest::newRow("guests loaded") << status::guestsAndBlocked(12, 3) << false;
        QTest::newRow("nothing found") << kNoGuestFound << false;
        QTest::newRow("printed") << status::printedOn(u"Büro"_s) << false;
        QTest::newRow("empty") << QString() << false;
        // Only the fixed texts count: an error text inside another text does not.
        QTest::newRow("error text quoted") << u"Hinweis: "_s + editor::kDuplicate << false;
    }
    // Only Error against anything else is checked, so a row expecting false passes for any other
    // kind.
    void kinds() {
        QFETCH(QString, text);
        QFETCH(bool, error);
        QCOMPARE(statusKind(text) == StatusKind::Error, error);
    }

    // In the console: a refused save turns the line red, the next text back.
    void inTheWindow() {
        // A single complete stored guest, opened again below by its display name so that a fresh
        // text replaces the error.
        EditingConsole c({makeGuest({.index = u"IDX1"_s,
                                     .family = u"Müller"_s,
                                     .first = u"Hans"_s,
                                     .birthName = u"Müller"_s,
                                     .birthDate = u"01.06.1980"_s,
                                     .birthplace = u"Halle"_s,
                                     .postcode = u"12345"_s,
                                     .town = u"Halle"_s,
                                     .street = u"Weg"_s,
                                     .houseNumber = u"1"_s,
                                     .document = u"Personalausweis"_s,
                                     .status = u"01.02.2024;AB12C;0"_s})});
        QVERIFY(c.start());
        const QLabel* meldung = c.ui().meldung;
        // The colour after start is the reference for ordinary notes, and the line must return to
        // exactly this value.
        const QColor note = textColour(meldung);
        QVERIFY(note != kRed);

        // A new record with only a family name is refused on save with kMissingInput, which must
        // turn the line red.
        c.typeInto(FieldFamilyName, u"schmidt"_s);
        c.pressTab();
        c.click(c.ui().SaveDatensatzN);
        QCOMPARE(c.meldung(), editor::kMissingInput);
        QCOMPARE(textColour(meldung), kRed);

        // Opening the guest writes another text; the index check proves the guest really loaded
        // before the colour is compared with the note colour.
        c.openGuest(u"Müller Hans"_s);
        QCOMPARE(c.ui().datarecord[FieldIndex]->text(), u"IDX1"_s);
        QVERIFY(c.meldung() != editor::kMissingInput);
        QCOMPARE(textColour(meldung), note);
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestStatusLine)
#include "tst_status_line.moc"
