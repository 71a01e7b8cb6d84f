// The start window's load sequence, the first start without account data, the second
// instance, and login into the main window or the ID console.

#include "app/main_window.h"
#include "app/start_window.h"
#include "idconsole/id_console_window.h"
#include "platform/single_instance.h"
#include "platform/user_name.h"
#include "platform/virtual_store.h"
#include "testkit/console_harness.h"
#include "testkit/user_input.h"

#include <QDir>
#include <QElapsedTimer>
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

// Looks up a push button among the window's children by object name. The result is null when no
// child matches, and the callers click it without checking, so each name used must exist on that
// window.
QPushButton* button(QWidget* window, const char* name) {
    return window->findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

// Every test builds its own ConsoleHarness and sets up its server files, folders and context
// fields before it constructs StartWindow. Form_Load reads that state when it is called, so
// changes made afterwards come too late.
class TestStartWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Sets up each kind of leftover that the load step handles. Top-level files in temp and in
    // each virtual-store folder are expected to be deleted, while files inside their subfolders
    // are expected to stay.
    void loadSequence() {
        ConsoleHarness h;
        // The server's oasis2.ini is fetched into the local root. The check below expects the same
        // content with one extra "\r\n" at the end.
        h.server.writeFile(QStringLiteral("korvalo/oasis2.ini"), "[LOG]\r\nuser=benutzer\r\n");
        const QString temp = h.folders().tempFolder();
        ConsoleHarness::writeLocal(temp + u"old.exe"_s, "x");
        ConsoleHarness::writeLocal(temp + u"staged/keep.txt"_s, "y");
        // Pointing usersRoot into the harness home makes virtualStoreFolders resolve inside the
        // test's own directories. The comparison below expects it to yield three folders for the
        // current user.
        const QString users = h.home.path() + u"/Users"_s;
        h.context->usersRoot = users;
        const QString user = platform::getUserName();
        const QStringList store = platform::virtualStoreFolders(users, user);
        QCOMPARE(store.size(), 3);
        for (const QString& folder : store) {
            ConsoleHarness::writeLocal(folder + u"copy.ini"_s, "v");
            ConsoleHarness::writeLocal(folder + u"sub/inner.ini"_s, "w");
        }

        // The window is constructed only after every file above exists, because Form_Load does its
        // cleanup when called.
        StartWindow start(*h.context);
        QVERIFY(start.Form_Load());

        // An empty exitCodes list means the load finished without ending the program.
        QVERIFY(h.exitCodes.isEmpty());
        QVERIFY(!QFileInfo::exists(temp + u"old.exe"_s));
        QVERIFY(QFileInfo::exists(temp + u"staged/keep.txt"_s));
        QVERIFY(start.file1().isEmpty());
        QVERIFY(QFileInfo(h.folders().root()).isDir());
        // Loading alone must not create the data folder. The login test checks that it exists once
        // the main window is open.
        QVERIFY(!QFileInfo::exists(h.folders().dataFolder())); // created by the main window
        for (const QString& folder : store) {
            QVERIFY2(!QFileInfo::exists(folder + u"copy.ini"_s), qPrintable(folder));
            QVERIFY(QFileInfo::exists(folder + u"sub/inner.ini"_s));
        }
        QCOMPARE(start.findChild<QLabel*>(QStringLiteral("Username"))->text(), user);
        QCOMPARE(start.findChild<QLabel*>(QStringLiteral("Bvers"))->text(), QStringLiteral("M421UP"));
        // The update check against the harness server reports the installed version as current.
        QCOMPARE(start.updateResult().state, UpdateCheckResult::State::Current);
        QCOMPARE(ConsoleHarness::readLocal(h.folders().oasis2Ini()),
                 QByteArray("[LOG]\r\nuser=benutzer\r\n\r\n"));
        QCOMPARE(start.windowTitle(), QStringLiteral("KORVALO-Spielerschutz"));
        QVERIFY(start.windowFlags().testFlag(Qt::FramelessWindowHint));
        start.show();
        // After show() only Command1 is visible; Command2 and the lookup label stay hidden.
        QVERIFY(button(&start, "Command1")->isVisible());
        QVERIFY(!button(&start, "Command2")->isVisible());
        QVERIFY(!start.findChild<QLabel*>(QStringLiteral("lookup"))->isVisible());
    }

    // The pause after emptying temp is only taken when something was deleted: with an
    // empty folder a pause of a minute would show as a start that takes that long.
    void noPauseWithEmptyTemp() {
        ConsoleHarness h;
        // The settle pause is set to a full minute. If the pause were taken with an empty temp
        // folder, the ten-second bound below would fail.
        h.context->tempSettleMs = 60 * 1000;
        QElapsedTimer started;
        started.start();
        StartWindow start(*h.context);
        QVERIFY(start.Form_Load());
        // On failure the measured milliseconds are printed, so a slow run can be told apart from a
        // wait that was wrongly taken.
        QVERIFY2(started.elapsed() < 10 * 1000, qPrintable(QString::number(started.elapsed())));
    }

    // A failed request or an error page keeps the last field map.
    void oasisMapKept_data() {
        // Each row runs oasisMapKept once with its serverRunning value.
        QTest::addColumn<bool>("serverRunning");
        QTest::newRow("server stopped") << false;
        QTest::newRow("no file on the server") << true;
    }
    void oasisMapKept() {
        QFETCH(bool, serverRunning);
        ConsoleHarness h;
        // A stopped server makes the request fail outright. The other row leaves the server
        // running without the file, so the answer is an error page.
        if (!serverRunning)
            h.server.stop();
        // The existing field map must come through the load byte for byte.
        ConsoleHarness::writeLocal(h.folders().oasis2Ini(), "[LOG]\r\nalt=1\r\n");
        StartWindow start(*h.context);
        QVERIFY(start.Form_Load());
        QCOMPARE(ConsoleHarness::readLocal(h.folders().oasis2Ini()), QByteArray("[LOG]\r\nalt=1\r\n"));
    }

    void secondInstanceEndsAtOnce() {
        ConsoleHarness h;
        // The test first claims the instance name itself, as a console already running would.
        platform::SingleInstance first(h.context->instanceName);
        QVERIFY(first.claim());
        // A file left in temp shows, by surviving the load, that the cleanup step never ran.
        ConsoleHarness::writeLocal(h.folders().tempFolder() + u"old.exe"_s, "x");

        StartWindow second(*h.context);
        // The refused start returns false, records exit code 0 and sets programEnding.
        QVERIFY(!second.Form_Load());
        QCOMPARE(h.exitCodes, QList<int>{0});
        QVERIFY(Dialogs::programEnding());
        // Nothing of the start-up ran.
        QVERIFY(QFileInfo::exists(h.folders().tempFolder() + u"old.exe"_s));
        // The second instance must leave the first one's claim untouched.
        QVERIFY(first.isClaimed());
        QVERIFY(platform::isConsoleRunning(h.context->instanceName));
    }

    // A second start brings the running console's window to the front, also from
    // the task bar, and ends.
    void secondStartBringsFirstToFront() {
        ConsoleHarness h;
        // The list holds one branch entry whose fields are separated by "---".
        h.setBranchList({QStringLiteral("12345---Neustadt---AB12C---01.02.2020")});
        StartWindow first(*h.context);
        QVERIFY(first.Form_Load());
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        // Clicking Command1 logs in and opens the main window. It is then minimized so that the
        // second start's restore can be observed.
        userClick(button(&first, "Command1"));
        MainWindow* main = first.mainWindow();
        QVERIFY(main && main->isVisible());
        main->showMinimized();
        QTRY_VERIFY(main->isMinimized());

        StartWindow second(*h.context);
        // The second start finds the running console instead of claiming the name. The QTRY checks
        // wait, because restoring and activating the window may finish only after further events.
        QVERIFY(!second.Form_Load());
        QVERIFY(second.foundRunningConsole());
        QCOMPARE(h.exitCodes, QList<int>{0});
        QTRY_VERIFY(!main->isMinimized());
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(main));
        // The first start window stays hidden after login.
        QVERIFY(!first.isVisible());
    }

    // Without account data a form asks for it and account.ini keeps it; an address
    // that leads nowhere still gives a working, empty console.
    void firstStartAsksForAccount_data() {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("server address") << true;
        QTest::newRow("wrong address") << false;
    }
    void firstStartAsksForAccount() {
        QFETCH(bool, reachable);
        ConsoleHarness h;
        h.setBranchList({QStringLiteral("12345---Neustadt---AB12C---01.02.2020")});
        h.server.writeFile(QStringLiteral("korvalo/oasis2.ini"), "[LOG]\r\n");
        // The unreachable row uses an address on the local host where the harness server does not
        // listen.
        const QString base = reachable ? h.server.base() : QStringLiteral("http://127.0.0.1:9/");
        // An empty AccountConfig makes the load ask for account data through a modal form.
        h.context->account = AccountConfig{};
        // The answer callback is given the modal form. The first save, with only base filled in,
        // should be refused with a note and leave the form open. If the form closes anyway, its
        // result is returned and the later checks fail.
        h.answer = [&](QDialog& form) {
            form.show();
            // Saving with a field left empty is refused with a note.
            QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("base")), base);
            userClick(button(&form, "save"));
            if (!form.isVisible())
                return form.result();
            QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("accountId")), kAccountId);
            QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("accountFolder")), kFolder);
            userClick(button(&form, "save"));
            return form.result();
        };
        StartWindow start(*h.context);
        QVERIFY(start.Form_Load());
        // Exactly one modal form is opened, and the single message is the refusal note.
        QCOMPARE(h.modalCount, 1);
        QCOMPARE(h.messages.size(), 1);
        QVERIFY(h.messages.first().startsWith(QStringLiteral("Hinweis: ")));

        const AccountConfig saved = AccountConfig::load(h.folders());
        QCOMPARE(saved.base, base);
        QCOMPARE(saved.id, kAccountId);
        QCOMPARE(saved.folder, kFolder);
        // oasis2.ini is fetched only when the saved address reaches the server.
        QCOMPARE(QFileInfo::exists(h.folders().oasis2Ini()), reachable);

        start.show();
        userClick(button(&start, "Command1"));
        MainWindow* main = start.mainWindow();
        QVERIFY(main);
        QVERIFY(main->isVisible());
        // The license model shows the one branch entry only when the server was reachable;
        // otherwise it stays empty.
        QCOMPARE(main->ui().licsModel->rowCount(), reachable ? 1 : 0);
        QVERIFY(h.exitCodes.isEmpty());
    }

    void cancelledAccountFormEnds() {
        ConsoleHarness h;
        h.context->account = AccountConfig{};
        // Cancelling the form gives a rejected result, which makes Form_Load end the program.
        h.answer = [](QDialog& form) {
            form.show();
            userClick(button(&form, "cancel"));
            return form.result();
        };
        StartWindow start(*h.context);
        // The load returns false, records exit code 0 and writes no account.ini.
        QVERIFY(!start.Form_Load());
        QCOMPARE(h.exitCodes, QList<int>{0});
        QVERIFY(!QFileInfo::exists(h.folders().accountIni()));
    }

    // The account form by keys: Enter in a field saves (the default button), Esc
    // cancels and ends.
    void accountFormByKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << true;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
    }
    void accountFormByKeys() {
        QFETCH(int, key);
        QFETCH(bool, saved);
        ConsoleHarness h;
        h.context->account = AccountConfig{};
        h.answer = [&](QDialog& form) {
            form.show();
            QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("base")), h.server.base());
            QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("accountId")), kAccountId);
            auto* folder = form.findChild<QLineEdit*>(QStringLiteral("accountFolder"));
            // Clicking the folder field gives it focus, so the typed text and the final key go
            // there and reach the form's default or cancel handling.
            userClick(folder);
            QTest::keyClicks(folder, kFolder);
            QTest::keyClick(folder, Qt::Key(key));
            return form.result();
        };
        StartWindow start(*h.context);
        // Enter on either key saves the data and the load continues with no exit. Esc cancels, so
        // nothing is saved and exit code 0 is recorded.
        QCOMPARE(start.Form_Load(), saved);
        QCOMPARE(QFileInfo::exists(h.folders().accountIni()), saved);
        QCOMPARE(h.exitCodes, saved ? QList<int>{} : QList<int>{0});
    }

    // svr.ini start/BID chooses the window shown; the main window loads either way.
    void login_data() {
        QTest::addColumn<QString>("bid");
        QTest::newRow("main window") << QString();
        QTest::newRow("ID console") << QStringLiteral("1");
    }
    void login() {
        QFETCH(QString, bid);
        ConsoleHarness h;
        h.setBranchList({QStringLiteral("12345---Neustadt---AB12C---01.02.2020")});
        // Only the ID console row writes BID "1" into svr.ini under start. The root folder is
        // created first so that the profile file can be written.
        if (!bid.isEmpty()) {
            QDir().mkpath(h.folders().root());
            ProfileStore::Write_Profile(h.folders().svrIni(), QStringLiteral("start"), QStringLiteral("BID"),
                                        bid);
        }
        StartWindow start(*h.context);
        QVERIFY(start.Form_Load());
        start.show();
        QVERIFY(QTest::qWaitForWindowExposed(&start));
        userClick(button(&start, "Command1"));

        MainWindow* main = start.mainWindow();
        IdConsoleWindow* id = start.idConsole();
        // Both windows exist after login whatever the BID value; the value decides only which one
        // is shown.
        QVERIFY(main && id);
        QVERIFY(!start.isVisible());
        QCOMPARE(main->ui().licsModel->rowCount(), 1);
        QVERIFY(QFileInfo(h.folders().dataFolder()).isDir());
        QCOMPARE(main->isVisible(), bid.isEmpty());
        QCOMPARE(id->isVisible(), !bid.isEmpty());
        for (QWidget* w : {static_cast<QWidget*>(main), static_cast<QWidget*>(id)}) {
            QCOMPARE(w->windowTitle(), QStringLiteral("KORVALO-Spielerschutz"));
            QVERIFY(w->windowFlags().testFlag(Qt::FramelessWindowHint));
        }

        if (!bid.isEmpty()) {
            // "KORVALO" goes back to the main window for good.
            userClick(button(id, "Command4"));
            QVERIFY(main->isVisible());
            QVERIFY(!id->isVisible());
            QCOMPARE(ProfileStore::Read_Profile(h.folders().svrIni(), QStringLiteral("start"),
                                                QStringLiteral("BID"), QString()),
                     QStringLiteral("0"));
        }

        // The close picture ends the console.
        QWidget* rx = main->findChild<QWidget*>(QStringLiteral("RX"));
        // Clicking the RX picture ends the console with exit code 0.
        userClick(rx);
        QCOMPARE(h.exitCodes, QList<int>{0});
    }
};

// QTEST_MAIN generates main() for this test class. The moc include is needed because Q_OBJECT is
// declared in a .cpp file.
QTEST_MAIN(TestStartWindow)
#include "tst_start_window.moc"
