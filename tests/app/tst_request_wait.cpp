// The window never waits on the network: a branch chosen while the server accepts and
// stays silent. The window keeps painting (a 20 ms timer keeps its pace), a box says
// what is waited for and "Abbrechen" ends the wait at once; clicks and keys given
// meanwhile never run later, and the window's timer skips its turn.

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/start_window.h"
#include "io/waiting_data_server.h"
#include "testkit/console_harness.h"
#include "testkit/raw_peer.h"
#include "testkit/redirect_server.h"
#include "testkit/user_input.h"
#include "widgets/title_strip.h"
#include "widgets/window_waiter.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>
#include <QTimer>

using namespace korvalo;
using namespace korvalo::test;

namespace {

const QString kBranchA = u"AB12C"_s;
const QString kBranchB = u"ZW22B"_s;
const QString kEntryA = u"12345---Neustadt---AB12C---01.02.2020"_s;
const QString kEntryB = u"22222---Zweitort---ZW22B---01.01.2021"_s;

QList<GuestRecord> guests(const QString& branch, int count) {
    QList<GuestRecord> list;
    for (int i = 0; i < count; ++i)
        list << guest(u"IDX%1"_s.arg(i, 5, 10, QLatin1Char('0')), u"Muster"_s + QChar(u'A' + i % 26),
                      u"Erika"_s, u"01.01.1970"_s, u"Halle"_s, u"01.02.2024;"_s + branch + u";0"_s);
    return list;
}

QWidget* waitBox() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == u"waitBox"_s && top->isVisible())
            return top;
    }
    return nullptr;
}

// Ticks of a timer on the window's thread: the longest gap between two of them.
class TickGap {
public:
    explicit TickGap(int intervalMs) {
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer,
                         [this] { m_longest = qMax(m_longest, m_last.restart()); });
    }
    // The gaps from start to the first tick and from the last tick to stop count too.
    void start() {
        m_last.start();
        m_timer.start();
    }
    void stop() {
        m_longest = qMax(m_longest, m_last.elapsed());
        m_timer.stop();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_last;
    qint64 m_longest = 0;
};

} // namespace

class TestRequestWait : public QObject {
    Q_OBJECT

    // A console whose requests go through the window's waiter, and can be sent to
    // another server than the reference one.
    std::unique_ptr<ConsoleHarness> h;
    std::unique_ptr<WindowWaiter> waiter;
    std::unique_ptr<WaitingDataServer> waiting;
    std::unique_ptr<RedirectingDataServer> redirect;
    std::unique_ptr<ConsoleContext> context;
    std::unique_ptr<MainWindow> main;

    void openConsole() {
        h->setBranchList({kEntryA, kEntryB});
        waiter = std::make_unique<WindowWaiter>();
        waiting = std::make_unique<WaitingDataServer>(h->http, *waiter);
        redirect = std::make_unique<RedirectingDataServer>(*waiting);
        context =
            std::make_unique<ConsoleContext>(h->clock, h->keys, *redirect, h->folders(), h->context->account);
        context->instanceName = h->context->instanceName;
        context->tempSettleMs = 0;
        context->waiter = waiter.get();
        main = buildMainWindow(*context);
        QVERIFY(main->Form_Load(StartWindow::versionLine()));
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    int rowOf(const QString& key) const {
        const QStringList rows = main->ui().licsModel->stringList();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].contains(u"---"_s + key + u"---"_s))
                return i;
        }
        return -1;
    }

private Q_SLOTS:
    void init() { h = std::make_unique<ConsoleHarness>(); }
    void cleanup() {
        main.reset();
        context.reset();
        redirect.reset();
        waiting.reset();
        waiter.reset();
        h.reset();
    }

    void silentServerDoesNotFreezeTheWindow() {
        h->setGuests(kBranchA, guests(kBranchA, 40));
        h->setGuests(kBranchB, guests(kBranchB, 7));
        h->setServerStamp(kBranchA, kNow.addDays(-1));
        openConsole();
        QListView* lics = main->ui().lics;
        // Both branches in the cache; B shown.
        QVERIFY(userClickRow(lics, rowOf(kBranchA)));
        QCOMPARE(main->spielerdata().size(), 40);
        QVERIFY(userClickRow(lics, rowOf(kBranchB)));
        QCOMPARE(main->spielerdata().size(), 7);

        RawPeer silent(RawPeer::Mode::Silent);
        QVERIFY(silent.isListening());
        redirect->redirect(h->server.base().toUtf8(), silent.base());
        // The window's timer comes due during the wait.
        main->ui().MessCenter->hide();
        main->timer1().setInterval(50);
        main->timer1().start();

        const QPoint rowA = rowPoint(lics, rowOf(kBranchA));
        QVERIFY(reachable(lics->viewport(), rowA));
        const QPoint inWindow = lics->viewport()->mapTo(main.get(), rowA);
        QWindow* window = main->windowHandle();
        const QString typedBefore = main->ui().suchfeld->text();

        QElapsedTimer clock;
        bool boxEarly = true;
        bool boxShown = false;
        QString boxText;
        bool cancelShown = false;
        bool boxOfTheWindow = false;
        bool timerWaited = false;
        qint64 cancelledAt = -1;
        // What the operator does meanwhile: lets go of the button, clicks the other
        // branch and the close picture, types; later presses "Abbrechen".
        QTimer::singleShot(100, main.get(), [&] {
            QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);
            const QPoint rowB = lics->viewport()->mapTo(main.get(), rowPoint(lics, rowOf(kBranchB)));
            QTest::mouseClick(window, Qt::LeftButton, {}, rowB);
            const QPoint rx = main->ui().RX->mapTo(main.get(), main->ui().RX->rect().center());
            QTest::mouseClick(window, Qt::LeftButton, {}, rx);
            QTest::keyClicks(main->ui().suchfeld, u"xyz"_s);
            QTest::keyClick(window, Qt::Key_Return);
        });
        QTimer::singleShot(200, main.get(), [&] { boxEarly = waitBox() != nullptr; });
        QTimer::singleShot(900, main.get(), [&] {
            QWidget* box = waitBox();
            boxShown = box != nullptr;
            if (!box)
                return;
            boxText = box->findChild<QLabel*>(u"waitText"_s)->text();
            // A box of the window the operator works in: the desktop keeps it in front.
            boxOfTheWindow = box->windowHandle()->transientParent() == main->windowHandle();
            auto* cancel = box->findChild<QPushButton*>(u"waitCancel"_s);
            cancelShown = cancel->isVisible() && cancel->text() == u"Abbrechen"_s;
            timerWaited = !main->ui().MessCenter->isVisible();
            cancelledAt = clock.elapsed();
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        TickGap ticks(20);
        ticks.start();
        clock.start();
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow);
        const qint64 answeredAt = clock.elapsed();
        ticks.stop();

        QVERIFY2(ticks.longestMs() < 100, qPrintable(QString::number(ticks.longestMs())));
        QVERIFY(!boxEarly);
        QVERIFY(boxShown);
        QCOMPARE(boxText, u"Filialdaten werden geladen …"_s);
        QVERIFY(cancelShown);
        QVERIFY(boxOfTheWindow);
        QVERIFY(cancelledAt > 0);
        QVERIFY2(answeredAt - cancelledAt < 300, qPrintable(QString::number(answeredAt - cancelledAt)));
        QCOMPARE(silent.requestLines().size(), 1);
        QVERIFY(silent.requestLines().first().contains("timestamp/AB12C.ini"));

        // The cancelled request did not complete: the branch shows from its copy.
        QCOMPARE(main->currentBranchKey(), kBranchA);
        QCOMPARE(main->spielerdata().size(), 40);
        QVERIFY(main->ui().serverStatus->isVisible());
        QVERIFY(main->ui().serverStatus->text().startsWith(u"Server nicht erreichbar – Daten vom "_s));
        QVERIFY(!waitBox());

        // Nothing given during the wait runs now.
        QTest::qWait(200);
        QCOMPARE(main->currentBranchKey(), kBranchA);
        QVERIFY(h->exitCodes.isEmpty());
        QCOMPARE(main->ui().suchfeld->text(), typedBefore);
        // The timer skipped its turn and runs after the wait.
        QVERIFY(timerWaited);
        QTRY_VERIFY(main->ui().MessCenter->isVisible());

        // The window takes clicks again as before.
        redirect->redirect({}, {});
        QVERIFY(userClickRow(lics, rowOf(kBranchB)));
        QCOMPARE(main->currentBranchKey(), kBranchB);
        QCOMPARE(main->spielerdata().size(), 7);
    }

    // One "Abbrechen" ends a search in all branches against a silent server: the
    // branches after the one waited for are not asked, and "weitersuchen" goes on
    // from there later.
    void cancelEndsTheSearchInAllBranches() {
        h->setGuests(kBranchA, guests(kBranchA, 5));
        h->setGuests(kBranchB, guests(kBranchB, 5));
        openConsole();
        QListView* lics = main->ui().lics;
        QVERIFY(userClickRow(lics, rowOf(kBranchB)));
        QVERIFY(userClickRow(lics, rowOf(kBranchA)));

        RawPeer silent(RawPeer::Mode::Silent);
        QVERIFY(silent.isListening());
        redirect->redirect(h->server.base().toUtf8(), silent.base());
        main->ui().suchfeld->setText(u"Schmidt"_s);
        QTimer::singleShot(900, main.get(), [&] {
            if (QWidget* box = waitBox())
                QTest::mouseClick(box->findChild<QPushButton*>(u"waitCancel"_s), Qt::LeftButton);
        });
        QElapsedTimer clock;
        clock.start();
        main->nextsearch_Click();
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(silent.requestLines().size(), 1);
        QVERIFY(!waitBox());
        QVERIFY(main->ui().weitersuchen->isVisibleTo(main.get()));
        QVERIFY(!main->searchingAllBranches());
    }

    // Decoding a large branch keeps the window painting as well.
    void largeBranchLoadKeepsPainting() {
        h->setGuests(kBranchA, guests(kBranchA, 60000));
        h->setGuests(kBranchB, guests(kBranchB, 7));
        openConsole();
        TickGap ticks(20);
        ticks.start();
        QVERIFY(userClickRow(main->ui().lics, rowOf(kBranchA)));
        ticks.stop();
        QCOMPARE(main->spielerdata().size(), 60000);
        QVERIFY2(ticks.longestMs() < 150, qPrintable(QString::number(ticks.longestMs())));
    }
};

QTEST_MAIN(TestRequestWait)
#include "tst_request_wait.moc"
