// The main window's load sequence: head-office settings, the password prompt with its
// access levels, the branch registry, and Timer1.

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/start_window.h"
#include "settings/password_prompt.h"
#include "testkit/console_harness.h"
#include "testkit/user_input.h"
#include "widgets/folder_list.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>

using namespace korvalo;
using namespace korvalo::test;

namespace {

// The six buttons whose enabled state follows the access level; accessLevels expects Settings and
// Settings2 disabled at data level and all six disabled at the blocks-only level.
const QStringList kLevelButtons{u"Settings"_s,        u"Settings2"_s,  u"logs"_s,
                                u"deleteDatensatz"_s, u"changedata"_s, u"SaveDatensatzN"_s};

// Looks the control up by object name and returns false when no child has that name; isVisibleTo
// asks whether it would be visible with the window shown, so it also works in tests that never
// show the main window.
bool shownIn(const QWidget* window, const char* name) {
    const auto* w = window->findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisibleTo(window);
}

// Only line edits and labels are read; for a missing name or any other widget type the marker text
// comes back, so a comparison with an empty string fails instead of passing.
QString text(const QWidget* window, const char* name) {
    const QObject* o = window->findChild<QObject*>(QString::fromLatin1(name));
    if (const auto* edit = qobject_cast<const QLineEdit*>(o))
        return edit->text();
    if (const auto* label = qobject_cast<const QLabel*>(o))
        return label->text();
    return u"<no such control>"_s;
}

} // namespace

// Each test builds its own harness and window, so nothing passes between tests; h.answer receives
// the modal password prompt and returns its result, while modalCount and exitCodes record how
// often a prompt opened and whether the console ended.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // main.ini missing (the server's error page) or empty: no prompt, full access.
    void loadWithoutPasswords_data() {
        // The first row writes no main.ini at all; the second writes six commas, which are seven
        // empty fields, and both rows must load the same way.
        QTest::addColumn<QByteArray>("mainIni");
        QTest::addColumn<bool>("exists");
        QTest::newRow("no main.ini") << QByteArray() << false;
        QTest::newRow("seven empty values") << QByteArray(",,,,,,") << true;
    }
    void loadWithoutPasswords() {
        QFETCH(QByteArray, mainIni);
        QFETCH(bool, exists);
        ConsoleHarness h;
        if (exists)
            h.server.writeFile(h.serverAccountFile(u"main.ini"_s), mainIni);
        // The branches are given with 22222 first, yet the model checks below expect the 12345
        // entry first, so the load sorts the registry.
        h.setBranchList(
            {u"22222---Zweitort---ZW22B---01.01.2021"_s, u"12345---Neustadt---AB12C---01.02.2020"_s});
        // Working files of the last run are removed by the load.
        ConsoleHarness::writeLocal(h.folders().clientdataIni(), "x");
        ConsoleHarness::writeLocal(h.folders().filialIni(), "x");

        const std::unique_ptr<MainWindow> mainWindow = buildMainWindow(*h.context);
        MainWindow& main = *mainWindow;
        // Form_Load returns false when the load stops at the prompt, as the ending rows of
        // accessLevels show.
        QVERIFY(main.Form_Load(StartWindow::versionLine()));
        // Zero modals means the password prompt was never opened.
        QCOMPARE(h.modalCount, 0);
        QCOMPARE(main.accessLevel(), std::optional<AccessLevel>(AccessLevel::Full));
        QVERIFY(h.exitCodes.isEmpty());

        // One box for each of the seven main.ini fields; all stay empty here.
        for (const char* box : {"pwdm", "pwds", "pwdd", "OASISseite", "OASISB", "OASISBN", "OASISP"})
            QCOMPARE(text(&main, box), QString());
        // Six entries: the current one is "Bitte auswählen.", and the last one, at index 5, is "-
        // Unbekannt -".
        QCOMPARE(main.ui().Dokument->count(), 6);
        QCOMPARE(main.ui().Dokument->currentText(), u"Bitte auswählen."_s);
        QCOMPARE(main.ui().Dokument->itemText(5), u"- Unbekannt -"_s);
        QCOMPARE(main.ui().licsModel->stringList(),
                 QStringList({u"12345---Neustadt---AB12C---01.02.2020"_s,
                              u"22222---Zweitort---ZW22B---01.01.2021"_s}));
        QCOMPARE(main.ui().list2Model->stringList(), main.ui().licsModel->stringList());
        QVERIFY(QFileInfo(h.folders().dataFolder()).isDir());
        // The "x" files written before the load must be gone after it.
        QVERIFY(!QFileInfo::exists(h.folders().clientdataIni()));
        QVERIFY(!QFileInfo::exists(h.folders().filialIni()));
        QCOMPARE(main.ui().GpicP->path(), u"c:\\"_s);
        QCOMPARE(main.state().branchKey(), QString());
        QCOMPARE(text(&main, "suchfeld"), u"Bitte Suchtext eingeben."_s);
        QCOMPARE(text(&main, "meldung"), QString());
        QVERIFY(main.ui().suchfeld->isEnabled());
        QVERIFY(!main.ui().suchen->isEnabled());
        // With full access, none of the level buttons is disabled.
        for (const QString& name : kLevelButtons)
            QVERIFY2(main.findChild<QWidget*>(name)->isEnabled(), qPrintable(name));
        QVERIFY(shownIn(&main, "Settings"));
        QVERIFY(shownIn(&main, "Settings2"));

        // Nothing of the timer's yet; after about three seconds its buttons appear.
        QVERIFY(main.timer1().isActive());
        // The QTRY below allows 5000 ms for this 3000 ms interval; the timer is inactive
        // afterwards, so it fires only once.
        QCOMPARE(main.timer1().interval(), 3000);
        for (const char* later : {"MessCenter", "Command13", "Command6", "OASISauswahl_1", "OASISauswahl0"})
            QVERIFY2(!shownIn(&main, later), later);
        QTRY_VERIFY_WITH_TIMEOUT(shownIn(&main, "MessCenter"), 5000);
        QVERIFY(!main.timer1().isActive());
        QVERIFY(shownIn(&main, "Command13"));
        QVERIFY(!shownIn(&main, "Command6")); // no OASIS address

        // The reset with no branch chosen counts the loaded guests this way:
        main.Reset_GuestView();
        QCOMPARE(text(&main, "meldung"), u"Es wurden 0 Spieler geladen."_s);
    }

    void settingsFilledFromMainIni() {
        ConsoleHarness h;
        h.setMainIni(u"Admin1"_s, u"Daten2"_s, u"Sperr3"_s, u"https://oasis%20portal.example/oasisweb/"_s,
                     u"OasisUser"_s, u"001"_s, u"GeheimÄß"_s);
        // Types the full-access password and clicks Login, so the load goes on with full access.
        h.answer = [](QDialog& prompt) {
            prompt.show();
            QTest::keyClicks(prompt.findChild<QLineEdit*>(u"Text1"_s), u"Admin1"_s);
            userClick(prompt.findChild<QPushButton*>(u"Command1"_s));
            return prompt.result();
        };
        const std::unique_ptr<MainWindow> mainWindow = buildMainWindow(*h.context);
        MainWindow& main = *mainWindow;
        QVERIFY(main.Form_Load(StartWindow::versionLine()));
        QCOMPARE(h.modalCount, 1);
        QCOMPARE(text(&main, "pwdm"), u"Admin1"_s);
        QCOMPARE(text(&main, "pwds"), u"Daten2"_s);
        QCOMPARE(text(&main, "pwdd"), u"Sperr3"_s);
        // The "%20" of the stored OASIS address is missing from the field, while the password
        // below keeps its non-ASCII letters.
        QCOMPARE(text(&main, "OASISseite"), u"https://oasisportal.example/oasisweb/"_s);
        QCOMPARE(text(&main, "OASISB"), u"OasisUser"_s);
        QCOMPARE(text(&main, "OASISBN"), u"001"_s);
        QCOMPARE(text(&main, "OASISP"), u"GeheimÄß"_s);
        // Both secret boxes show one '*' per character; "GeheimÄß" has eight characters, so its
        // box shows eight stars.
        for (const char* secret : {"pwdm", "OASISP"}) {
            const auto* box = main.findChild<QLineEdit*>(QString::fromLatin1(secret));
            QCOMPARE(box->displayText(), QString(box->text().size(), u'*'));
        }
        // raw holds the bytes of main.ini exactly as the server stores them, read as Latin-1.
        QCOMPARE(main.headOffice().raw,
                 QString::fromLatin1(h.server.readFile(h.serverAccountFile(u"main.ini"_s))));
        // Calling the tick directly avoids the three-second wait; unlike the load without
        // passwords, Command6 now shows because an OASIS address is set.
        main.Timer1_Timer();
        QVERIFY(shownIn(&main, "Command6"));
        QVERIFY(!shownIn(&main, "OASISauswahl_1")); // no local logins yet
        QVERIFY(!shownIn(&main, "Command13"));      // no branches
    }

    // Which buttons end disabled for each entered password; an empty, wrong or
    // differently cased password ends the console.
    void accessLevels_data() {
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<QStringList>("disabled");
        const QStringList three{u"Admin1"_s, u"Daten2"_s, u"Sperr3"_s};
        const QStringList dataLevel{u"Settings"_s, u"Settings2"_s};
        // When two levels share one password, entering it gives the lower of the two levels, as
        // the "full equals data" and "data equals blocks" rows expect; the service-code row gets
        // full access.
        QTest::newRow("full") << three << u"Admin1"_s << false << QStringList();
        QTest::newRow("data and blocks") << three << u"Daten2"_s << false << dataLevel;
        QTest::newRow("blocks only") << three << u"Sperr3"_s << false << kLevelButtons;
        QTest::newRow("full equals data")
            << QStringList{u"Gleich"_s, u"Gleich"_s, u"Sperr3"_s} << u"Gleich"_s << false << dataLevel;
        QTest::newRow("data equals blocks")
            << QStringList{u"Admin1"_s, u"Gleich"_s, u"Gleich"_s} << u"Gleich"_s << false << kLevelButtons;
        QTest::newRow("service code") << three << u"mrb5729"_s << false << QStringList();
        QTest::newRow("differs in case") << three << u"daten2"_s << true << QStringList();
        QTest::newRow("wrong") << three << u"Admin12"_s << true << QStringList();
        QTest::newRow("empty, Enter") << three << QString() << true << QStringList();
    }
    void accessLevels() {
        QFETCH(QStringList, passwords);
        QFETCH(QString, entered);
        QFETCH(bool, ends);
        QFETCH(QStringList, disabled);
        ConsoleHarness h;
        h.setMainIni(passwords.at(0), passwords.at(1), passwords.at(2));
        h.setBranchList({u"12345---Neustadt---AB12C---01.02.2020"_s});
        bool stillOpen = false;
        bool timerWaited = false;
        bool masked = false;
        // Runs while the prompt is modal: a timer tick must leave MessCenter hidden, Escape must
        // not close the prompt, and the typed text must be masked.
        h.answer = [&](QDialog& prompt) {
            prompt.show();
            // The cast relies on the prompt having the main window as its parent.
            auto* main = qobject_cast<MainWindow*>(prompt.parentWidget());
            // A timer tick while the prompt is shown does nothing.
            main->Timer1_Timer();
            timerWaited = !main->ui().MessCenter->isVisibleTo(main);
            // Escape does not close it.
            QTest::keyClick(&prompt, Qt::Key_Escape);
            stillOpen = prompt.isVisible();
            auto* box = prompt.findChild<QLineEdit*>(u"Text1"_s);
            QTest::keyClicks(box, entered);
            // "*" for every character, whatever the style would show.
            masked =
                box->echoMode() == QLineEdit::Password && box->displayText() == QString(entered.size(), u'*');
            // An empty entry is sent with Return, all others with Login; both end in the same
            // password check.
            if (entered.isEmpty())
                QTest::keyClick(box, Qt::Key_Return);
            else
                userClick(prompt.findChild<QPushButton*>(u"Command1"_s));
            return prompt.result();
        };
        const std::unique_ptr<MainWindow> mainWindow = buildMainWindow(*h.context);
        MainWindow& main = *mainWindow;
        // The flags set inside the answer are checked only after the load has returned.
        const bool loaded = main.Form_Load(StartWindow::versionLine());
        QCOMPARE(h.modalCount, 1);
        QVERIFY(stillOpen);
        QVERIFY(timerWaited);
        QVERIFY(masked);
        QCOMPARE(loaded, !ends);
        // A console that ends records exactly one exit code.
        QCOMPARE(h.exitCodes.size(), ends ? 1 : 0);
        if (ends) {
            // The load stopped at the prompt.
            QCOMPARE(main.ui().licsModel->rowCount(), 0);
            QVERIFY(!main.timer1().isActive());
            return;
        }
        QCOMPARE(main.ui().licsModel->rowCount(), 1);
        // Each button must be enabled exactly when the row does not list it as disabled.
        for (const QString& name : kLevelButtons)
            QVERIFY2(main.findChild<QWidget*>(name)->isEnabled() != disabled.contains(name),
                     qPrintable(name));
        // Loading a branch shows "logs" but does not enable it again.
        main.chooseBranch(0);
        QCOMPARE(main.ui().logs->isEnabled(), !disabled.contains(u"logs"_s));
        // The change journal is for full access only.
        main.Timer1_Timer();
        // Only the rows without any disabled button, full access and the service code, show the
        // journal.
        QCOMPARE(main.ui().Aenderungsprotokoll->isVisibleTo(&main), disabled.isEmpty());
    }

    // A damaged full-access password keeps the prompt; only the service code opens it.
    void damagedFullPasswordKeepsPrompt_data() {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("ends");
        QTest::newRow("service code") << u"mrb5729"_s << false;
        QTest::newRow("data password") << u"Daten2"_s << true;
        QTest::newRow("empty") << QString() << true;
    }
    void damagedFullPasswordKeepsPrompt() {
        QFETCH(QString, entered);
        QFETCH(bool, ends);
        ConsoleHarness h;
        h.setMainIni(u"Admin1"_s, u"Daten2"_s, u"Sperr3"_s);
        const QByteArray stored = h.server.readFile(h.serverAccountFile(u"main.ini"_s));
        // Replaces the text before the first comma, the full-access field, and keeps the comma and
        // every field after it.
        h.server.writeFile(h.serverAccountFile(u"main.ini"_s), "55-78-" + stored.mid(stored.indexOf(',')));
        h.answer = [&](QDialog& prompt) {
            prompt.show();
            auto* box = prompt.findChild<QLineEdit*>(u"Text1"_s);
            QTest::keyClicks(box, entered);
            // Every row is sent with Return here, the non-empty ones included.
            QTest::keyClick(box, Qt::Key_Return);
            return prompt.result();
        };
        const std::unique_ptr<MainWindow> mainWindow = buildMainWindow(*h.context);
        MainWindow& main = *mainWindow;
        // Only the service-code row passes; the intact data password still ends the console.
        QCOMPARE(main.Form_Load(StartWindow::versionLine()), !ends);
        QCOMPARE(h.modalCount, 1);
        QCOMPARE(h.exitCodes.size(), ends ? 1 : 0);
        if (!ends)
            QCOMPARE(main.accessLevel(), std::optional<AccessLevel>(AccessLevel::Full));
    }

    void promptLooksRight() {
        // The prompt is built on its own, with three passwords and an empty second argument,
        // without any main window.
        PasswordPrompt prompt({u"Admin1"_s, u"Daten2"_s, u"Sperr3"_s}, {});
        QCOMPARE(prompt.objectName(), u"FPWD"_s);
        QCOMPARE(prompt.windowTitle(), u"KORVALO Passwort - Abfrage"_s);
        QVERIFY(prompt.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(prompt.findChild<QLabel*>(u"title"_s));
        QCOMPARE(prompt.Command1()->text(), u"Login"_s);
    }
};

// QTEST_MAIN creates the application and runs each slot in order, each test once per row of its
// _data slot.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
