// The block panel Sperren: opening it for the loaded guest, the side effects of its
// options, "unbestimmt" and the date, entering the block through the change action
// (also on the blocks-only access level), and the two-click chip-card deletion.

#include "blocks/block_entry.h"
#include "records/char_picker_buttons.h"
#include "records/char_picker_window.h"
#include "tests/support/editing_console.h"
#include "widgets/title_strip.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QRadioButton>

using namespace korvalo;
using namespace korvalo::test;

namespace {

GuestRecord blockedGuest(const QString& status, const QString& storedReason) {
    GuestRecord g =
        guest(u"KKKaKaKa12.12.1970BnBn"_s, u"Kaya"_s, u"Kemal"_s, u"12.12.1970"_s, u"Neustadt"_s, status);
    g[FieldBlockReason] = storedReason;
    return g;
}

// The operator's steps in the panel: "Option3" clicks an option, "untick" and "tick"
// click "unbestimmt", "date:DD.MM.YYYY" types a date into the picker, "reason:text"
// types a new reason.
void runSteps(EditingConsole& c, const QStringList& steps) {
    const MainWindowUi& ui = c.ui();
    for (const QString& step : steps) {
        if (step.startsWith(u"Option"_s)) {
            c.click(c.main->findChild<QRadioButton*>(step));
        } else if (step == u"untick"_s || step == u"tick"_s) {
            QVERIFY(ui.Dsperre->isChecked() == (step == u"untick"_s));
            c.click(ui.Dsperre);
        } else if (step.startsWith(u"date:"_s)) {
            ui.DDatum->setFocus(Qt::MouseFocusReason);
            ui.DDatum->setSelectedSection(QDateTimeEdit::DaySection);
            EditingConsole::typeKeys(ui.DDatum, step.mid(5).remove(u'.'));
        } else if (step.startsWith(u"reason:"_s)) {
            ui.Sperrgrund->setFocus(Qt::MouseFocusReason);
            ui.Sperrgrund->selectAll();
            EditingConsole::typeKeys(ui.Sperrgrund, step.mid(7));
        }
    }
}

} // namespace

class TestBlockPanelUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void enterBlock_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("storedReason");
        QTest::addColumn<QString>("optionOnOpening");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("reasonBox"); // before "Sperre eintragen"
        QTest::addColumn<QString>("newStatus");
        QTest::addColumn<QString>("newReason");

        QTest::newRow("self-exclusion without end")
            << u"01.02.2020;AB12C;0"_s << QString() << u"Option5"_s
            << QStringList{u"Option3"_s, u"reason:Spieler wünscht Sperre"_s} << u"Spieler wünscht Sperre"_s
            << u"01.02.2020;AB12C;3;-"_s << u"Spieler123wünscht123Sperre"_s;
        QTest::newRow("play pause until a date")
            << u"01.02.2020;AB12C;0"_s << QString() << u"Option5"_s
            << QStringList{u"Option6"_s, u"untick"_s, u"date:15.03.2026"_s}
            << u"Spielpause - selbst ausgesprochen - bis 15.03.2026"_s << u"01.02.2020;AB12C;5;15.03.2026"_s
            << u"Spielpause123-123selbst123ausgesprochen123-123bis12315.03.2026"_s;
        QTest::newRow("lifting a house ban")
            << u"01.02.2020;AB12C;2;-"_s << u"Randale123im123Spielraum"_s << u"Option2"_s
            << QStringList{u"Option5"_s} << u"Randale im Spielraum"_s << u"01.02.2020;AB12C;0;-"_s
            << QString();
        QTest::newRow("third-party exclusion on opening")
            << u"01.02.2020;AB12C;4;31.12.2026"_s << u"Laut123Ehefrau"_s << u"Option4"_s << QStringList()
            << QString() << u"01.02.2020;AB12C;4;-"_s << QString();
        QTest::newRow("play pause on opening, no end")
            << u"01.02.2020;AB12C;5;-"_s << u"alt"_s << u"Option6"_s << QStringList()
            << u"Spielpause - selbst ausgesprochen - "_s << u"01.02.2020;AB12C;5;-"_s
            << u"Spielpause123-123selbst123ausgesprochen123-123"_s;
        QTest::newRow("play pause on opening, with end")
            << u"01.02.2020;AB12C;5;31.12.2026"_s << u"alt"_s << u"Option6"_s << QStringList()
            << u"Spielpause - selbst ausgesprochen - bis 31.12.2026"_s << u"01.02.2020;AB12C;5;31.12.2026"_s
            << u"Spielpause123-123selbst123ausgesprochen123-123bis12331.12.2026"_s;
        QTest::newRow("house ban of the branch, end kept")
            << u"01.02.2020;AB12C;0"_s << QString() << u"Option5"_s
            << QStringList{u"Option1"_s, u"untick"_s, u"date:01.07.2026"_s, u"reason:Randale"_s}
            << u"Randale"_s << u"01.02.2020;AB12C;1;01.07.2026"_s << u"Randale"_s;
    }
    void enterBlock() {
        QFETCH(QString, status);
        QFETCH(QString, storedReason);
        QFETCH(QString, optionOnOpening);
        QFETCH(QStringList, steps);
        QFETCH(QString, reasonBox);
        QFETCH(QString, newStatus);
        QFETCH(QString, newReason);
        EditingConsole c({blockedGuest(status, storedReason)});
        QVERIFY(c.start());
        c.openGuest(u"Kaya Kemal"_s);
        QCOMPARE(c.field(FieldStatus)->text(), status);
        const QString code = c.main->state().openGuestKey();

        const MainWindowUi& ui = c.ui();
        c.click(ui.sperr_butt);
        QVERIFY(c.shown(ui.Sperren));
        for (const QWidget* hidden : std::initializer_list<const QWidget*>{
                 ui.deleteDatensatz, ui.sperr_butt, ui.Command15, ui.changedata, ui.SaveDatensatzN})
            QVERIFY(!c.shown(hidden));
        QVERIFY(c.main->findChild<QRadioButton*>(optionOnOpening)->isChecked());

        runSteps(c, steps);
        QCOMPARE(ui.Sperrgrund->text(), reasonBox);
        QCOMPARE(ui.DDatum->isEnabled(), !ui.Dsperre->isChecked());

        c.click(ui.blockCommand2);
        QCOMPARE(c.meldung(), editor::kChanged);
        QVERIFY(!c.shown(ui.Sperren));
        for (const QWidget* back :
             std::initializer_list<const QWidget*>{ui.deleteDatensatz, ui.sperr_butt, ui.changedata})
            QVERIFY(c.shown(back));
        QCOMPARE(c.field(FieldStatus)->text(), newStatus);
        QCOMPARE(c.field(FieldBlockReason)->text(), newReason);

        const QStringList lines = c.serverLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].section(u"---"_s, 0, 0), code);
        const GuestRecord stored = c.serverGuests()[0];
        QCOMPARE(stored[FieldStatus], newStatus);
        QCOMPARE(stored[FieldBlockReason], newReason);
        QCOMPARE(stored[FieldFamilyName], u"Kaya"_s);

        // The admission shown is the stored one.
        const bool blocked = !newStatus.contains(u";0;"_s);
        QCOMPARE(c.shown(ui.TextNO), blocked);
        QCOMPARE(c.shown(ui.TextOK), !blocked);
    }

    // The duration controls follow "unbestimmt" and the options however they change;
    // the panel closes with Picture6 and nothing is stored.
    void panelControls() {
        EditingConsole c({blockedGuest(u"01.02.2020;AB12C;0"_s, QString())});
        QVERIFY(c.start());
        c.openGuest(u"Kaya Kemal"_s);
        const MainWindowUi& ui = c.ui();
        c.click(ui.sperr_butt);
        QVERIFY(!c.shown(ui.Command7)); // no OASIS address
        QVERIFY(!c.shown(ui.Label68));

        QVERIFY(ui.Dsperre->isChecked());
        QVERIFY(!ui.DDatum->isEnabled());
        const int shrunk = ui.DDatum->width();
        c.click(ui.Dsperre);
        QVERIFY(ui.DDatum->isEnabled());
        QTRY_VERIFY(ui.DDatum->width() > 2 * shrunk);
        QCOMPARE(ui.DDatum->date(), QDate(2027, 6, 10)); // the admission check's default

        // A selection made in code has the click's effects.
        ui.Option6->setChecked(true);
        QCOMPARE(ui.Sperrgrund->text(), u"Spielpause - selbst ausgesprochen - bis 10.06.2027"_s);
        // A click on the picker with the same date writes the text again.
        ui.Sperrgrund->setText(u"anders"_s);
        c.click(ui.DDatum->findChild<QLineEdit*>()); // its text, where the mouse lands
        QCOMPARE(ui.Sperrgrund->text(), u"Spielpause - selbst ausgesprochen - bis 10.06.2027"_s);
        // Ticking "unbestimmt" leaves the reason.
        c.click(ui.Dsperre);
        QVERIFY(!ui.DDatum->isEnabled());
        QCOMPARE(ui.Sperrgrund->text(), u"Spielpause - selbst ausgesprochen - bis 10.06.2027"_s);
        c.click(ui.Dsperre);
        c.click(ui.Option4);
        QVERIFY(ui.Dsperre->isChecked());
        QVERIFY(!ui.DDatum->isEnabled());
        QCOMPARE(ui.Sperrgrund->text(), QString());
        QCOMPARE(ui.sperrgrundCount->text(), u"0/65"_s);
        // The reason box takes 65 characters and tells how many are used.
        c.click(ui.Sperrgrund);
        EditingConsole::typeKeys(ui.Sperrgrund, u"Randale"_s);
        QCOMPARE(ui.sperrgrundCount->text(), u"7/65"_s);
        EditingConsole::typeKeys(ui.Sperrgrund, QString(70, u'x'));
        QCOMPARE(ui.Sperrgrund->text().size(), 65);
        QCOMPARE(ui.sperrgrundCount->text(), u"65/65"_s);
        ui.Option6->setChecked(true); // a reason set in code is counted too
        QCOMPARE(ui.Sperrgrund->text(), u"Spielpause - selbst ausgesprochen - "_s);
        QCOMPARE(ui.sperrgrundCount->text(), u"36/65"_s);

        c.click(ui.Picture6);
        QVERIFY(!c.shown(ui.Sperren));
        QVERIFY(c.shown(ui.changedata));
        QCOMPARE(c.watched.count("delclientF.cgi"), 0);
        // The branch's reset selects "keine Sperre".
        c.main->Reset_GuestView();
        QVERIFY(ui.Option5->isChecked());
    }

    // Esc closes what the close pictures close, wherever the focus is in the window:
    // the block panel, the character picker, and both one after the other.
    void escapeCloses() {
        EditingConsole c({blockedGuest(u"01.02.2020;AB12C;0"_s, QString())});
        QVERIFY(c.start());
        c.openGuest(u"Kaya Kemal"_s);
        const MainWindowUi& ui = c.ui();
        auto* picker = c.main->findChild<CharPickerButtons*>();
        QVERIFY(picker);

        c.click(ui.sperr_butt);
        c.click(ui.Sperrgrund);
        QTest::keyClick(c.focused(), Qt::Key_Escape);
        QVERIFY(!c.shown(ui.Sperren));
        QVERIFY(c.shown(ui.changedata));
        QVERIFY(c.shown(ui.sperr_butt));

        c.click(picker->cUni());
        QVERIFY(picker->uniZ());
        c.click(c.field(FieldFamilyName));
        QTest::keyClick(c.focused(), Qt::Key_Escape);
        QVERIFY(!picker->uniZ());

        c.click(ui.sperr_butt);
        c.click(picker->cUni());
        c.click(ui.Sperrgrund);
        QTest::keyClick(c.focused(), Qt::Key_Escape);
        QCOMPARE(int(c.shown(ui.Sperren)) + int(picker->uniZ() != nullptr), 1);
        QTest::keyClick(c.focused() ? c.focused() : static_cast<QWidget*>(c.main.get()), Qt::Key_Escape);
        QVERIFY(!c.shown(ui.Sperren));
        QVERIFY(!picker->uniZ());
        // Nothing open: Esc changes nothing.
        QTest::keyClick(c.main.get(), Qt::Key_Escape);
        QVERIFY(c.shown(ui.changedata));
        QCOMPARE(c.watched.count("delclientF.cgi"), 0);
    }

    // Saying No to the change question stores nothing, but the window keeps the new
    // status.
    void enterBlockAnsweredNo() {
        EditingConsole c({blockedGuest(u"01.02.2020;AB12C;0"_s, QString())});
        QVERIFY(c.start());
        c.openGuest(u"Kaya Kemal"_s);
        const QString before = c.serverLines().value(0);
        c.answerQuestions(false);
        c.click(c.ui().sperr_butt);
        c.click(c.ui().Option2);
        c.click(c.ui().blockCommand2);
        QCOMPARE(c.boxes.size(), 1);
        QCOMPARE(c.serverLines(), QStringList{before});
        QCOMPARE(c.field(FieldStatus)->text(), u"01.02.2020;AB12C;2;-"_s);
        QVERIFY(!c.shown(c.ui().Sperren));
    }

    // On the blocks-only level "Ändern" is disabled, and the block is stored all the
    // same; a guest without a known document gets "- Unbekannt -".
    void blocksOnlyLevel() {
        GuestRecord g = blockedGuest(u"01.02.2020;AB12C;0"_s, QString());
        g[FieldDocument].clear();
        EditingConsole c({g});
        c.h.setMainIni(u"Admin1"_s, u"Daten2"_s, u"Sperr3"_s);
        c.h.answer = [](QDialog& prompt) {
            prompt.show();
            EditingConsole::typeKeys(prompt.findChild<QLineEdit*>(u"Text1"_s), u"Sperr3"_s);
            userClick(prompt.findChild<QPushButton*>(u"Command1"_s));
            return prompt.result();
        };
        QVERIFY(c.start());
        QCOMPARE(c.main->accessLevel(), std::optional<AccessLevel>(AccessLevel::BlocksOnly));
        c.openGuest(u"Kaya Kemal"_s);
        const MainWindowUi& ui = c.ui();
        QVERIFY(!ui.changedata->isEnabled());
        QVERIFY(!ui.deleteDatensatz->isEnabled());
        QCOMPARE(ui.Dokument->currentIndex(), 0);

        c.click(ui.sperr_butt);
        c.click(ui.Option3);
        c.click(ui.blockCommand2);
        QCOMPARE(c.meldung(), editor::kChanged);
        QCOMPARE(ui.Dokument->currentIndex(), 5);
        const GuestRecord stored = c.serverGuests().value(0);
        QCOMPARE(stored[FieldStatus], u"01.02.2020;AB12C;3;-"_s);
        QCOMPARE(stored[FieldDocument], QString());
    }

    // The first click asks; only a second click while the question still shows
    // deletes the chip card through the change action.
    void chipCardDeletion() {
        GuestRecord g = blockedGuest(u"01.02.2020;AB12C;0"_s, QString());
        g[FieldChipCard] = u"CH4711"_s;
        EditingConsole c({g});
        QVERIFY(c.start());
        c.openGuest(u"Kaya Kemal"_s);
        const MainWindowUi& ui = c.ui();
        QVERIFY(c.shown(ui.chip_save_1));

        c.click(ui.chip_save_1);
        QCOMPARE(c.meldung(), blockentry::kChipDeleteQuestion);
        // Something else in between: the next click asks again.
        c.typeInto(FieldPhone, u"x"_s);
        QCOMPARE(c.meldung(), QString());
        c.click(ui.chip_save_1);
        QCOMPARE(c.meldung(), blockentry::kChipDeleteQuestion);
        QCOMPARE(c.watched.count("delclientF.cgi"), 0);

        c.answerQuestions(true);
        c.click(ui.chip_save_1);
        QCOMPARE(c.boxes,
                 QStringList{u"Frage: Achtung !!! Die Daten werden dauerhaft geändert. Wirklich ändern ?"_s});
        QCOMPARE(c.meldung(), editor::kChanged);
        QCOMPARE(c.field(FieldChipCard)->text(), QString());
        const GuestRecord stored = c.serverGuests().value(0);
        QCOMPARE(stored[FieldChipCard], QString());
        QCOMPARE(stored[FieldPhone], u"X"_s);
    }
};

QTEST_MAIN(TestBlockPanelUi)
#include "tst_block_panel_ui.moc"
