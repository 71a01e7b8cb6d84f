// The clerk's ways through the main window by mouse and keyboard: what a search that
// found nothing leaves, the buttons of the branch in their places, changes kept for
// the server sent by themselves when it answers again, Enter on buttons, the keys of
// the window and the access level in the status line.

#include "app/status_texts.h"
#include "tests/messages/clock_poll_timer.h"
#include "tests/support/editing_console.h"
#include "widgets/title_strip.h"

#include <QListView>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringListModel>

using namespace korvalo;
using namespace korvalo::test;
using namespace korvalo::editor;

namespace {

GuestRecord hans() {
    return guest(u"MHMrMsHs01.06.1980HnBe"_s, u"Müller"_s, u"Hans"_s, u"01.06.1980"_s, u"Neustadt"_s,
                 u"01.02.2020;AB12C;0"_s);
}
GuestRecord blockedBernd() {
    return guest(u"BBbbBb01.01.1970HaHa"_s, u"Blum"_s, u"Bernd"_s, u"01.01.1970"_s, u"Halle"_s,
                 u"01.02.2020;AB12C;2;-"_s);
}

// Where a widget lies in its window.
QRect placeIn(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Types into the search field and presses Enter, as the operator does.
void search(EditingConsole& c, const QString& words) {
    QLineEdit* field = c.ui().suchfeld;
    c.click(field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EditingConsole::typeKeys(field, words);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

class TestWorkFlows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "Kein Datensatz gefunden !" keeps the words typed, selected: typing replaces
    // them, and "In allen Filialen suchen" takes them.
    void noMatchKeepsTheWords() {
        EditingConsole c({hans()});
        QVERIFY(c.start());
        search(c, u"Meier Otto"_s);
        QCOMPARE(c.meldung(), u"Kein Datensatz gefunden !"_s);
        QLineEdit* field = c.ui().suchfeld;
        QCOMPARE(field->text(), u"Meier Otto"_s);
        QCOMPARE(c.focused(), field);
        QCOMPARE(field->selectedText(), u"Meier Otto"_s);
        QVERIFY(c.shown(c.ui().nextsearch));

        // Typing replaces the words; Enter finds the guest.
        EditingConsole::typeKeys(field, u"Müller"_s);
        QCOMPARE(field->text(), u"Müller"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(c.field(FieldFamilyName)->text(), u"Müller"_s);

        // By the button, and with letters the search escapes: shown as typed.
        search(c, u"Kaya Ayşe"_s);
        QCOMPARE(field->text(), u"Kaya Ayşe"_s);
        c.click(c.ui().suchen);
        QCOMPARE(c.meldung(), u"Kein Datensatz gefunden !"_s);
        QCOMPARE(field->text(), u"Kaya Ayşe"_s);
        QCOMPARE(field->selectedText(), u"Kaya Ayşe"_s);
    }

    // While a branch is chosen "Sperrliste Filiale" stays after any search and the
    // branch's buttons keep their places.
    void branchButtonsKeepTheirPlaces() {
        EditingConsole c({hans(), blockedBernd()});
        QVERIFY(c.start());
        c.main->resize(1366, 768);
        QTest::qWait(20);
        const MainWindowUi& ui = c.ui();
        QVERIFY(c.shown(ui.Sperrliste));
        QVERIFY(c.shown(ui.logs));
        const QRect list = placeIn(ui.Sperrliste);
        const QRect logs = placeIn(ui.logs);

        const auto samePlaces = [&](const char* after) {
            QVERIFY2(c.shown(ui.Sperrliste), after);
            QVERIFY2(c.shown(ui.logs), after);
            QCOMPARE(placeIn(ui.Sperrliste), list);
            QCOMPARE(placeIn(ui.logs), logs);
        };
        search(c, u"Müller"_s); // one guest
        samePlaces("one guest");
        search(c, u"1970"_s);
        search(c, u"Halle"_s);
        samePlaces("search");
        search(c, u"Niemand"_s); // none
        samePlaces("no match");
        c.click(ui.suchfeld);
        samePlaces("search field clicked");

        c.click(ui.Sperrliste);
        QVERIFY(c.shown(ui.sperrlist));
        QVERIFY(c.shown(ui.Print2));
        QVERIFY(!c.shown(ui.Sperrliste));
        QCOMPARE(placeIn(ui.logs), logs);
        userClickRow(ui.sperrlist, 0);
        QCOMPARE(c.field(FieldFamilyName)->text(), u"Blum"_s);
        samePlaces("guest from the block list");
        QVERIFY(!c.shown(ui.Print2));

        // Lifting the block empties the block list at once: the button goes.
        c.answerQuestions(true);
        c.click(ui.sperr_butt);
        c.click(ui.Option5);
        c.click(ui.blockCommand2);
        QCOMPARE(c.ui().sperrlistModel->rowCount(), 0);
        QVERIFY(!c.shown(ui.Sperrliste));
        QCOMPARE(placeIn(ui.logs), logs);
    }

    // Changes kept for the server go out by themselves: every 30 s while any wait, the
    // status line says how many; the server indicator goes with the first answer.
    void keptChangesSentWhenServerAnswers() {
        EditingConsole c({hans(), blockedBernd()});
        QVERIFY(c.start());
        auto timer = std::make_unique<ClockPollTimer>(c.h.clock, RecordEditor::kOutboxRetryMs);
        ClockPollTimer* ticks = timer.get();
        c.editor->setOutboxTimer(std::move(timer));
        QVERIFY(!ticks->isEnabled());
        c.answerQuestions(true);

        // The server goes down in the middle of a change, and a new guest is stored
        // while it is down: both wait here.
        c.openGuest(u"Müller Hans"_s);
        c.typeInto(FieldPhone, u" Tee"_s);
        c.watched.afterDelete = [&c] { c.h.server.stop(); };
        c.click(c.ui().changedata);
        QCOMPARE(c.meldung(), kKeptInOutbox);
        c.click(c.ui().suchfeld);
        c.typeInto(FieldFamilyName, u"Neu"_s);
        c.typeInto(FieldFirstNames, u"Nora"_s);
        c.typeInto(FieldBirthDate, u"03.04.1975"_s);
        c.typeInto(FieldBirthplace, u"Köln"_s);
        c.typeInto(FieldPhone, u"Tee"_s);
        c.pressTab();
        c.click(c.ui().SaveDatensatzN);
        QCOMPARE(c.meldung(), kKeptInOutbox);
        QCOMPARE(c.editor->store().pendingCount(), 2);
        QVERIFY(ticks->isEnabled());

        // Down: the tick finds no server; the indicator shows from the next search.
        ticks->advanceSeconds(30);
        QCOMPARE(c.editor->store().pendingCount(), 2);
        QVERIFY(ticks->isEnabled());
        c.openGuest(u"Müller Hans"_s);
        QVERIFY(c.shown(c.ui().serverStatus));
        QVERIFY(c.ui().serverStatus->text().startsWith(u"Server nicht erreichbar – Daten vom"_s));

        // Back: nothing happens before the next tick (no request yet) ...
        QVERIFY2(c.h.server.start(), qPrintable(c.h.server.errorString()));
        ticks->advanceSeconds(29);
        QCOMPARE(c.editor->store().pendingCount(), 2);
        // ... which sends both and clears the indicator.
        ticks->advanceSeconds(1);
        QCOMPARE(c.editor->store().pendingCount(), 0);
        QCOMPARE(c.meldung(), u"2 gespeicherte Änderungen wurden an den Server gesendet."_s);
        QVERIFY(!c.shown(c.ui().serverStatus));
        QVERIFY(!ticks->isEnabled());
        QCOMPARE(c.serverGuests().size(), 3);
        for (const GuestRecord& g : c.serverGuests()) {
            if (g[FieldFamilyName] != u"Blum"_s)
                QVERIFY2(g[FieldPhone].endsWith(u"Tee"_s), qPrintable(g[FieldPhone]));
        }
    }

    // The first request that completes after an outage clears the indicator, whatever
    // asked (here the branch list of the branch settings); what waits goes out then.
    void firstAnswerClearsIndicator() {
        EditingConsole c({hans()});
        QVERIFY(c.start());
        c.editor->setOutboxTimer(std::make_unique<ClockPollTimer>(c.h.clock, RecordEditor::kOutboxRetryMs));
        c.answerQuestions(true);
        c.openGuest(u"Müller Hans"_s);
        c.typeInto(FieldPhone, u" Tee"_s);
        c.watched.afterDelete = [&c] { c.h.server.stop(); };
        c.click(c.ui().changedata);
        QCOMPARE(c.editor->store().pendingCount(), 1);

        c.openGuest(u"Müller Hans"_s);
        QVERIFY(c.shown(c.ui().serverStatus));
        QVERIFY2(c.h.server.start(), qPrintable(c.h.server.errorString()));
        c.click(c.ui().Settings);
        QVERIFY(!c.shown(c.ui().serverStatus));
        QTRY_COMPARE(c.editor->store().pendingCount(), 0);
        QCOMPARE(c.meldung(), u"1 gespeicherte Änderung wurde an den Server gesendet."_s);
    }

    // Enter (either key) on a focused button presses it, as Space does.
    void enterPressesFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void enterPressesFocusedButton() {
        QFETCH(int, key);
        EditingConsole c({hans(), blockedBernd()});
        QVERIFY(c.start());
        c.openGuest(u"Müller Hans"_s);
        QPushButton* block = c.ui().sperr_butt;
        block->setFocus(Qt::TabFocusReason);
        QTest::keyClick(block, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(c.shown(c.ui().Sperren));
        c.click(c.ui().Picture6);

        QPushButton* list = c.ui().Sperrliste;
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(c.shown(c.ui().sperrlist));
    }

    // F3 and Ctrl+F put the focus into the search field, as a click does; F5 loads the
    // chosen branch again; Alt and the underlined letter press a button.
    void keys() {
        EditingConsole c({hans()});
        QVERIFY(c.start());
        c.openGuest(u"Müller Hans"_s);
        QCOMPARE(c.ui().suchfeld->text(), kSearchPrompt);
        QTest::keyClick(c.focused() ? c.focused() : c.main.get(), Qt::Key_F3);
        QCOMPARE(c.focused(), c.ui().suchfeld);
        QCOMPARE(c.ui().suchfeld->text(), QString()); // the prompt went, as by a click

        search(c, u"Niemand"_s);
        c.field(FieldNickname)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(c.field(FieldNickname), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(c.focused(), c.ui().suchfeld);
        QCOMPARE(c.ui().suchfeld->selectedText(), u"Niemand"_s);

        // F5: a guest added on the server shows.
        QList<GuestRecord> guests{hans(), blockedBernd()};
        c.h.setGuests(kBranch, guests);
        c.h.setServerStamp(kBranch, kNow.addSecs(60));
        c.h.clock.set(kNow.addSecs(120));
        QCOMPARE(c.main->spielerdata().size(), 1);
        QTest::keyClick(c.focused(), Qt::Key_F5);
        QCOMPARE(c.main->spielerdata().size(), 2);
        QVERIFY(c.shown(c.ui().Sperrliste));

        // Alt+I shows the block list, Alt+S searches.
        // (a mnemonic presses its button as a click shown for a moment)
        QTest::keyClick(c.focused(), Qt::Key_I, Qt::AltModifier);
        QTRY_VERIFY(c.shown(c.ui().sperrlist));
        c.ui().suchfeld->setText(u"Müller"_s);
        QTest::keyClick(c.focused(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(c.field(FieldFamilyName)->text(), u"Müller"_s);
        // Alt+E opens the block panel of the guest shown.
        QTest::keyClick(c.focused(), Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(c.shown(c.ui().Sperren));
    }

    // Every main button has its own letter, and its tooltip names the key.
    void mnemonicsInTooltips() {
        EditingConsole c;
        QVERIFY(c.start());
        const MainWindowUi& ui = c.ui();
        QSet<QChar> letters;
        for (QPushButton* b : {ui.Settings, ui.Settings2, ui.Command13, ui.Command6, ui.suchen, ui.nextsearch,
                               ui.weitersuchen, ui.Sperrliste, ui.Print2, ui.logs, ui.SaveDatensatzN,
                               ui.changedata, ui.deleteDatensatz, ui.sperr_butt, ui.Command15}) {
            const qsizetype amp = b->text().indexOf(u'&');
            QVERIFY2(amp >= 0 && amp + 1 < b->text().size(), qPrintable(b->objectName()));
            const QChar letter = b->text().at(amp + 1).toUpper();
            QVERIFY2(!letters.contains(letter), qPrintable(b->objectName()));
            letters.insert(letter);
            QVERIFY2(b->toolTip().contains(u"Alt+"_s + letter),
                     qPrintable(b->objectName() + u": "_s + b->toolTip()));
        }
        QVERIFY(ui.suchen->toolTip().contains(u"F3"_s));
        QVERIFY(ui.suchen->toolTip().contains(u"Strg+F"_s));
        QVERIFY(ui.lics->toolTip().contains(u"F5"_s));
    }

    // The access level granted at the start shows in the status line.
    void accessLevelInStatusLine_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no password") << QString() << u"Zugang: Vollzugriff"_s;
        QTest::newRow("full") << u"Admin1"_s << u"Zugang: Vollzugriff"_s;
        QTest::newRow("data and blocks") << u"Daten2"_s << u"Zugang: Daten ändern / Sperren eintragen"_s;
        QTest::newRow("blocks only") << u"Sperr3"_s << u"Zugang: nur Sperren"_s;
    }
    void accessLevelInStatusLine() {
        QFETCH(QString, password);
        QFETCH(QString, shown);
        EditingConsole c({hans()});
        if (!password.isEmpty()) {
            c.h.setMainIni(u"Admin1"_s, u"Daten2"_s, u"Sperr3"_s);
            c.h.answer = [password](QDialog& prompt) {
                prompt.show();
                EditingConsole::typeKeys(prompt.findChild<QLineEdit*>(u"Text1"_s), password);
                userClick(prompt.findChild<QPushButton*>(u"Command1"_s));
                return prompt.result();
            };
        }
        QVERIFY(c.start());
        QCOMPARE(c.ui().zugang->text(), shown);
        QVERIFY(c.shown(c.ui().zugang));
        // Under the status line's own texts, which come and go.
        c.openGuest(u"Müller Hans"_s);
        QCOMPARE(c.ui().zugang->text(), shown);
        QVERIFY(!c.ui().meldung->geometry().intersects(c.ui().zugang->geometry()));
    }
};

QTEST_MAIN(TestWorkFlows)
#include "tst_work_flows.moc"
