// F1 in the windows of the console: the help window opens (one window, brought to the
// front) at the handbook's section of the window or panel F1 was pressed in, also over
// a modal prompt, where it still takes clicks.

#include "app/account_setup_dialog.h"
#include "app/console_root.h"
#include "app/main_window.h"
#include "app/main_window_ui.h"
#include "app/start_window.h"
#include "idconsole/id_console_window.h"
#include "logs/log_form.h"
#include "messages/message_center_window.h"
#include "records/char_picker_window.h"
#include "settings/branch_settings_panel.h"
#include "settings/head_office_panel.h"
#include "settings/password_prompt.h"
#include "testkit/console_harness.h"
#include "testkit/user_input.h"
#include "tests/support/handbook_view.h"
#include "widgets/help_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>

#include <memory>

using namespace korvalo;
using namespace korvalo::test;
using namespace Qt::StringLiterals;

namespace {

// Checks that F1 opens the help window at the handbook section for the window or panel it was
// pressed in. It also checks that repeated F1 reuses one help window, and that F1 works over a
// modal prompt. Each row of the table test picks a Place, builds a loaded Console, and opens or
// shows the matching window or panel. It then gives a target widget the focus with focusIn and
// sends F1 there. shownSection reads the fragment of the help browser's source URL. cleanup
// deletes the help window after each test function, so the next one starts without one.
enum class Place {
    Start,
    AccountSetup,
    Main,
    BlockPanel,
    HeadOfficeSettings,
    BranchSettings,
    Picker,
    LogWindow,
    MessageCenter,
    IdConsole,
    HelpWindow,
};

// A loaded main window with one branch.
struct Console {
    // Form_Load's result is stored in loaded, not checked here, so each test checks it with
    // QVERIFY, where a failure ends that test function.
    Console() {
        h.setBranchList({u"12345---Neustadt---AB12C---01.02.2020"_s});
        main = std::make_unique<MainWindow>(*h.context);
        loaded = main->Form_Load(StartWindow::versionLine());
    }
    ConsoleHarness h;
    std::unique_ptr<MainWindow> main;
    bool loaded = false;
};

// Shows window and gives target the focus, as the operator's click would.
bool focusIn(QWidget* window, QWidget* target) {
    // The window must be shown, raised and active before the focus is set; otherwise F1 could
    // reach a window without keyboard focus.
    window->show();
    window->raise();
    window->activateWindow();
    // Returns false if the window is not active within QTest's default wait, so the caller's
    // QVERIFY fails instead of sending keys blindly.
    if (!QTest::qWaitForWindowActive(window))
        return false;
    target->setFocus(Qt::MouseFocusReason);
    return true;
}

// Yields an empty string when no help window is open, so a QCOMPARE against a section name fails
// instead of dereferencing null.
QString shownSection() {
    const HelpWindow* help = openHelpWindow();
    return help ? help->browser()->source().fragment() : QString();
}

} // namespace

// Lets QTest::addColumn<Place> and QFETCH carry the enum as test data.
Q_DECLARE_METATYPE(Place)

class TestHelpKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Runs once before all test functions, so every row uses the source handbook and the same
        // F1 binding.
        setHandbookPlaces({sourceHandbook()});
        handbookOnF1();
    }
    // Deleting a null pointer does nothing, so this holds whether or not a test opened help.
    void cleanup() { delete openHelpWindow(); }

    void f1OpensTheSectionOfItsWindow_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("section");
        QTest::newRow("start window") << Place::Start << u"start-und-anmeldung"_s;
        QTest::newRow("account setup") << Place::AccountSetup << u"start-und-anmeldung"_s;
        QTest::newRow("main window, search field") << Place::Main << u"das-hauptfenster"_s;
        QTest::newRow("block panel") << Place::BlockPanel << u"sperre-eintragen-ändern-und-aufheben"_s;
        QTest::newRow("head-office settings")
            << Place::HeadOfficeSettings << u"einstellungen-der-zentrale-main"_s;
        QTest::newRow("branch settings") << Place::BranchSettings << u"filial-einstellungen"_s;
        QTest::newRow("character picker") << Place::Picker << u"sonderzeichen"_s;
        QTest::newRow("log window") << Place::LogWindow << u"auswertungen-logfile"_s;
        QTest::newRow("message center") << Place::MessageCenter << u"message-center"_s;
        QTest::newRow("ID console") << Place::IdConsole << u"id-konsole"_s;
        QTest::newRow("help window: contents") << Place::HelpWindow << u"inhalt"_s;
    }
    void f1OpensTheSectionOfItsWindow() {
        QFETCH(Place, place);
        QFETCH(QString, section);
        Console c;
        QVERIFY(c.loaded);
        const MainWindowUi& ui = c.main->ui();
        // own keeps the windows this row creates alive until the row ends. By default F1 goes to
        // the main window's search field, which is what the Main row uses.
        std::unique_ptr<QWidget> own;
        QWidget* window = c.main.get();
        QWidget* target = ui.suchfeld;
        switch (place) {
        case Place::Start:
            own = std::make_unique<StartWindow>(*c.h.context);
            window = target = own.get();
            break;
        case Place::AccountSetup:
            own = std::make_unique<AccountSetupDialog>(AccountConfig{});
            window = own.get();
            // findChild returns null if no line edit has this object name; the QVERIFY after the
            // switch then fails.
            target = own->findChild<QLineEdit*>(u"base"_s);
            break;
        case Place::Main:
            break;
        // The panel rows only show a panel inside the main window, so window stays the main window
        // and only the focused widget changes.
        case Place::BlockPanel:
            ui.Sperren->show();
            target = ui.Sperrgrund;
            break;
        case Place::HeadOfficeSettings:
            ui.setuppic2->show();
            target = ui.pwdm;
            break;
        case Place::BranchSettings:
            ui.setuppic->show();
            target = ui.List2;
            break;
        case Place::Picker:
            own = std::make_unique<CharPickerWindow>(c.main.get());
            window = target = own.get();
            break;
        case Place::LogWindow:
            openLogWindow(*c.main);
            // The log window is reached through the main window and is not put into own.
            window = target = logWindowOf(*c.main);
            break;
        case Place::MessageCenter:
            window = &openMessageCenter(*c.main);
            target = window->findChild<QWidget*>(u"Text1"_s);
            break;
        case Place::IdConsole:
            own = buildIdConsole(*c.h.context, *c.main);
            window = target = own.get();
            break;
        case Place::HelpWindow: {
            // A first F1 in the search field opens help; the second F1 below, in help's own
            // browser, must switch it to the contents section.
            c.main->show();
            QTest::keyClick(ui.suchfeld, Qt::Key_F1);
            QVERIFY(openHelpWindow());
            window = openHelpWindow();
            target = openHelpWindow()->browser();
            break;
        }
        }
        QVERIFY(window && target);
        QVERIFY(focusIn(window, target));

        QTest::keyClick(target, Qt::Key_F1);
        HelpWindow* help = openHelpWindow();
        QVERIFY(help);
        QCOMPARE(help->objectName(), u"Hilfe"_s);
        QVERIFY(help->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QCOMPARE(shownSection(), section);
        // Checks both the URL fragment and that the browser view actually stands at that anchor.
        QVERIFY(viewAtAnchor(*help->browser(), section));
    }

    // A second F1 in another window brings the one help window to that window's
    // section, in front.
    void oneHelpWindow() {
        Console c;
        QVERIFY(c.loaded);
        QVERIFY(focusIn(c.main.get(), c.main->ui().suchfeld));
        QTest::keyClick(c.main->ui().suchfeld, Qt::Key_F1);
        // QPointer turns null if the window is deleted, so the later comparison proves the same
        // window was reused rather than replaced.
        QPointer<HelpWindow> first = openHelpWindow();
        QVERIFY(first);
        QCOMPARE(shownSection(), u"das-hauptfenster"_s);

        QVERIFY(focusIn(c.main.get(), c.main->ui().suchfeld));
        openLogWindow(*c.main);
        LogForm* log = logWindowOf(*c.main);
        QVERIFY(focusIn(log, log));
        QTest::keyClick(log, Qt::Key_F1);
        QCOMPARE(openHelpWindow(), first.data());
        QCOMPARE(shownSection(), u"auswertungen-logfile"_s);
        QVERIFY(QTest::qWaitForWindowActive(first.data()));
        int helpWindows = 0;
        for (const QWidget* widget : QApplication::topLevelWidgets())
            helpWindows += widget->objectName() == u"Hilfe"_s && widget->isVisible();
        QCOMPARE(helpWindows, 1);
    }

    // F1 in the password prompt, which runs modally: the help window shows the login
    // section and takes clicks ("Inhalt") while the prompt waits.
    void f1OverModalPrompt() {
        PasswordPrompt prompt(ConsolePasswords{u"geheim1"_s, u"geheim2"_s, u"geheim3"_s},
                              [](QStringView) { return false; });
        QString opened;
        QString afterClick;
        bool clicked = false;
        // A zero timer posts these steps to the event loop that exec() starts, so they run while
        // the prompt is modal. The results are stored in locals because a QVERIFY inside the
        // lambda could not end the test function.
        QTimer::singleShot(0, &prompt, [&] {
            if (QTest::qWaitForWindowActive(&prompt)) {
                QTest::keyClick(prompt.findChild<QLineEdit*>(u"Text1"_s), Qt::Key_F1);
                if (HelpWindow* help = openHelpWindow(); help && QTest::qWaitForWindowExposed(help)) {
                    opened = shownSection();
                    clicked = userClick(help->findChild<QPushButton*>(u"inhalt"_s));
                    afterClick = shownSection();
                }
            }
            // Always closes the prompt, even when a step failed, so exec() returns and the checks
            // below run.
            prompt.done(QDialog::Accepted);
        });
        prompt.exec();
        QCOMPARE(opened, u"start-und-anmeldung"_s);
        QVERIFY(clicked);
        QCOMPARE(afterClick, u"inhalt"_s);
    }
};

QTEST_MAIN(TestHelpKeys)
#include "tst_help_keys.moc"
