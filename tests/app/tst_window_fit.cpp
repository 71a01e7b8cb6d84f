// The windows on small screens: two offscreen screens side by side, 1366x768 and
// 1024x600 (tests/support/offscreen_small_screens.json). The main window takes the
// available area of its screen and follows it when a panel takes part of it later;
// the message center and the log window stay inside the area with their buttons and
// close pictures on screen; the OASIS agent's window opens maximised on the console's
// screen, in front.

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/main_window_ui.h"
#include "app/start_window.h"
#include "logs/log_form.h"
#include "messages/message_center_window.h"
#include "oasis/agent/oasis_agent_window.h"
#include "testkit/console_harness.h"
#include "testkit/user_input.h"
#include "tests/oasis/portal_test_main.h"
#include "widgets/title_strip.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace korvalo;
using namespace korvalo::test;
using namespace Qt::StringLiterals;

namespace {

QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// The widget's place on the desktop.
QRect globalRect(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// A console on the given screen, loaded and shown.
struct Console {
    explicit Console(QScreen* screen) {
        h.setBranchList({u"12345---Neustadt---AB12C---01.02.2020"_s});
        main = buildMainWindow(*h.context);
        main->setScreen(screen);
        main->move(screen->geometry().topLeft());
        loaded = main->Form_Load(StartWindow::versionLine());
        main->show();
        main->activateWindow();
        exposed = QTest::qWaitForWindowExposed(main.get());
    }
    ConsoleHarness h;
    std::unique_ptr<MainWindow> main;
    bool loaded = false;
    bool exposed = false;
};

// Whether widget lies whole inside area and a pointer reaches its middle.
bool onScreenAndReachable(const QWidget* widget, const QRect& area) {
    if (!area.contains(globalRect(widget))) {
        qWarning() << widget->objectName() << globalRect(widget) << "outside" << area;
        return false;
    }
    return reachable(widget, widget->rect().center());
}

} // namespace

class TestWindowFit : public QObject {
    Q_OBJECT

    static void screens() {
        QTest::addColumn<QString>("screen");
        QTest::newRow("1366x768") << u"Laptop"_s;
        QTest::newRow("1024x600") << u"Netbook"_s;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(screenNamed(u"Laptop"_s) && screenNamed(u"Netbook"_s),
                 "run with QT_QPA_PLATFORM=offscreen:configfile=tests/support/offscreen_small_screens.json");
    }

    // The main window takes the whole available area of its screen, its close picture
    // at the right edge; a panel taking the top of the screen later moves the title
    // strip below it, and a panel that goes gives the room back.
    void mainWindowTakesTheAvailableArea_data() { screens(); }
    void mainWindowTakesTheAvailableArea() {
        QFETCH(QString, screen);
        QScreen* s = screenNamed(screen);
        Console c(s);
        QVERIFY(c.loaded);
        QVERIFY(c.exposed);
        const QRect area = s->availableGeometry();
        QCOMPARE(c.main->geometry(), area);
        QWidget* rx = c.main->ui().RX;
        QVERIFY(onScreenAndReachable(rx, area));
        QVERIFY(globalRect(rx).right() >= area.right() - 40);

        const QRect belowPanel = area.adjusted(0, 32, 0, 0);
        Q_EMIT s->availableGeometryChanged(belowPanel);
        QTRY_COMPARE(c.main->geometry(), belowPanel);
        QVERIFY(belowPanel.contains(globalRect(c.main->ui().titleStrip)));
        QVERIFY(onScreenAndReachable(rx, belowPanel));

        // A change on the other screen leaves the window alone.
        QScreen* other = screenNamed(screen == u"Laptop"_s ? u"Netbook"_s : u"Laptop"_s);
        Q_EMIT other->availableGeometryChanged(other->availableGeometry().adjusted(0, 0, 0, -40));
        QTest::qWait(20);
        QCOMPARE(c.main->geometry(), belowPanel);

        Q_EMIT s->availableGeometryChanged(area);
        QTRY_COMPARE(c.main->geometry(), area);
    }

    // The message center stays inside the area; "abschicken" and the close picture
    // are on screen and reachable.
    void messageCenterFits_data() { screens(); }
    void messageCenterFits() {
        QFETCH(QString, screen);
        QScreen* s = screenNamed(screen);
        Console c(s);
        QVERIFY(c.loaded);
        MessageCenterWindow& center = openMessageCenter(*c.main);
        QVERIFY(QTest::qWaitForWindowExposed(&center));
        const QRect area = s->availableGeometry();
        QVERIFY2(
            area.contains(center.frameGeometry()),
            qPrintable(
                u"%1,%2 %3x%4"_s.arg(center.x()).arg(center.y()).arg(center.width()).arg(center.height())));
        auto* send = center.findChild<QPushButton*>(u"sendmess"_s);
        QVERIFY(send);
        QVERIFY(send->isVisible());
        QCOMPARE(send->text(), u"abschicken"_s);
        QVERIFY(onScreenAndReachable(send, area));
        QVERIFY(onScreenAndReachable(center.findChild<QWidget*>(u"setend"_s), area));
    }

    // The log window stays inside the area; its close picture is on screen, and what
    // does not fit scrolls instead of being squeezed below its size.
    void logWindowFits_data() { screens(); }
    void logWindowFits() {
        QFETCH(QString, screen);
        QScreen* s = screenNamed(screen);
        Console c(s);
        QVERIFY(c.loaded);
        openLogWindow(*c.main);
        auto* log = c.main->findChild<LogForm*>();
        QVERIFY(log);
        QVERIFY(QTest::qWaitForWindowExposed(log));
        const QRect area = s->availableGeometry();
        QVERIFY(area.contains(log->frameGeometry()));
        QVERIFY(onScreenAndReachable(log->findChild<QWidget*>(u"RX"_s), area));
        // Every label has at least the room it asks for.
        for (const QLabel* label : log->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->wordWrap())
                QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(label->objectName()));
        }
        auto* scroll = log->findChild<QScrollArea*>();
        QVERIFY(scroll);
        const bool narrow = s->availableGeometry().width() < scroll->widget()->minimumSizeHint().width();
        QCOMPARE(scroll->horizontalScrollBar()->isVisible(), narrow);
    }

    // The agent's window opens maximised on the screen where the console is (the
    // centre the console hands over), else on the screen under the pointer; in front,
    // with the keyboard focus.
    void agentWindowOnTheConsolesScreen_data() {
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("pointerOn");
        QTest::addColumn<QString>("expected");
        QTest::newRow("console on 1366x768") << u"683,384"_s << u"Netbook"_s << u"Laptop"_s;
        QTest::newRow("console on 1024x600") << u"1878,300"_s << u"Laptop"_s << u"Netbook"_s;
        QTest::newRow("no centre: the pointer's screen") << QString() << u"Netbook"_s << u"Netbook"_s;
        QTest::newRow("centre off every screen") << u"-5000,-5000"_s << u"Netbook"_s << u"Netbook"_s;
    }
    void agentWindowOnTheConsolesScreen() {
        QFETCH(QString, centre);
        QFETCH(QString, pointerOn);
        QFETCH(QString, expected);
        QCursor::setPos(screenNamed(pointerOn)->geometry().center());
        QTemporaryDir home;
        OasisAgentWindow agent(LocalFolders(home.path() + u"/"_s));
        showOnConsoleScreen(agent, centre);
        QVERIFY(QTest::qWaitForWindowActive(&agent));
        QScreen* s = screenNamed(expected);
        QCOMPARE(agent.screen(), s);
        QCOMPARE(agent.geometry(), s->availableGeometry());
        QVERIFY(agent.isActiveWindow());
        QVERIFY(agent.isMaximized());
    }
};

KORVALO_PORTAL_TEST_MAIN(TestWindowFit)
#include "tst_window_fit.moc"
