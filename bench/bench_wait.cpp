// The window while the server takes its time: a branch chosen against a server that
// answers after 5 s. Figures: the longest gap between two ticks of a 20 ms timer on
// the window's thread during the choice (the window paints and keeps its timers while
// it waits; target under 100 ms) and the time from "Abbrechen" to the window's answer
// (target under 300 ms).
//
// Run from build/bin (the server program is found beside it): ./korvalo_bench_wait

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/start_window.h"
#include "io/waiting_data_server.h"
#include "testkit/console_harness.h"
#include "testkit/raw_peer.h"
#include "testkit/redirect_server.h"
#include "testkit/user_input.h"
#include "widgets/window_waiter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

using namespace korvalo;
using namespace korvalo::test;

namespace {

// The slow peer answers 5000 ms after a request, and the cancel benchmark clicks "Abbrechen" 1000
// ms into the choice, so about 4 s of the wait are cut off.
constexpr int kAnswerAfterMs = 5000;
constexpr int kCancelAfterMs = 1000;
const QString kBranchA = QStringLiteral("AB12C");
const QString kBranchB = QStringLiteral("ZW22B");

// Builds count guests of one branch with indexes IDX00000, IDX00001 and so on, and family names
// cycling through 26 letters (i = 27 gives MusterB). Each status line names the branch.
QList<GuestRecord> guests(const QString& branch, int count) {
    QList<GuestRecord> list;
    for (int i = 0; i < count; ++i)
        list << guest(QStringLiteral("IDX%1").arg(i, 5, 10, QLatin1Char('0')),
                      QStringLiteral("Muster") + QChar(u'A' + i % 26), QStringLiteral("Erika"),
                      QStringLiteral("01.01.1970"), QStringLiteral("Halle"),
                      QStringLiteral("01.02.2024;") + branch + QStringLiteral(";0"));
    return list;
}

// A console whose requests go through the window's waiter; its two branches are in
// the cache, and what follows may be sent to a slow server.
struct SlowConsole {
    // Members are built in declaration order, and each wrapper takes the one above it: waiting
    // takes h.http and waiter, and redirect takes waiting. Moving a line up would hand a reference
    // to a member not yet built.
    ConsoleHarness h;
    WindowWaiter waiter;
    WaitingDataServer waiting{h.http, waiter};
    RedirectingDataServer redirect{waiting};
    // Both are made in open(), after the harness is filled. main is declared after context, so it
    // is destroyed first.
    std::unique_ptr<ConsoleContext> context;
    std::unique_ptr<MainWindow> main;
    // Answers every request after 5 s with a time stamp older than the cache.
    RawPeer slow{RawPeer::Mode::Late, RawPeer::httpReply(200, "01.01.2020%2000:00:00"), kAnswerAfterMs};

    // The context is given redirect as its server, so slowServer() can later divert requests
    // without rebuilding the window. Any failed step returns false.
    bool open() {
        h.setBranchList({QStringLiteral("12345---Neustadt---AB12C---01.02.2020"),
                         QStringLiteral("22222---Zweitort---ZW22B---01.01.2021")});
        h.setGuests(kBranchA, guests(kBranchA, 2000));
        h.setGuests(kBranchB, guests(kBranchB, 20));
        context =
            std::make_unique<ConsoleContext>(h.clock, h.keys, redirect, h.folders(), h.context->account);
        context->instanceName = h.context->instanceName;
        context->tempSettleMs = 0;
        context->waiter = &waiter;
        main = buildMainWindow(*context);
        if (!main->Form_Load(StartWindow::versionLine()))
            return false;
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main.get()))
            return false;
        // Both branches are chosen while requests still reach the harness server, and it ends on
        // kBranchB. Every later choose(kBranchA) is therefore a real change of branch.
        return choose(kBranchA) && choose(kBranchB);
    }
    // Matches "---key---", so the entry "12345---Neustadt---AB12C---01.02.2020" gives row 0 for
    // AB12C. Returns -1 when no row holds the key.
    int rowOf(const QString& key) const {
        const QStringList rows = main->ui().licsModel->stringList();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].contains(QStringLiteral("---") + key + QStringLiteral("---")))
                return i;
        }
        return -1;
    }
    // Counts as chosen only when the click went through and the window's current branch is key
    // afterwards.
    bool choose(const QString& key) {
        return userClickRow(main->ui().lics, rowOf(key)) && main->currentBranchKey() == key;
    }
    void slowServer(bool on) { redirect.redirect(h.server.base().toUtf8(), on ? slow.base() : QByteArray()); }
};

// Made by the first benchmark that calls console(), and reset in main() before the QApplication
// goes.
std::unique_ptr<SlowConsole> g_console;

SlowConsole* console(benchmark::State& state) {
    if (!g_console) {
        g_console = std::make_unique<SlowConsole>();
        if (!g_console->open()) {
            state.SkipWithError("the console did not open");
            return nullptr;
        }
    }
    return g_console.get();
}

// Returns null when no wait box is visible, for example when the choice has already been answered.
QPushButton* cancelButton() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QStringLiteral("waitBox") && top->isVisible())
            return top->findChild<QPushButton*>(QStringLiteral("waitCancel"));
    }
    return nullptr;
}

// Longest gap between two ticks of a 20 ms timer while choose runs.
qint64 longestTickGap(const std::function<void()>& choose) {
    QElapsedTimer last;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] { longest = qMax(longest, last.restart()); });
    last.start();
    tick.start();
    choose();
    return qMax(longest, last.elapsed());
}

// Manual time: each iteration is the whole choice against the 5 s server. The server is switched
// back and kBranchB is chosen, so the next iteration changes branch again.
void BM_ChooseBranch_ServerAnswersAfter5s(benchmark::State& state) {
    SlowConsole* c = console(state);
    if (!c)
        return;
    qint64 worstGap = 0;
    for (auto _ : state) {
        c->slowServer(true);
        QElapsedTimer clock;
        clock.start();
        bool chosen = false;
        worstGap = qMax(worstGap, longestTickGap([&] { chosen = c->choose(kBranchA); }));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        c->slowServer(false);
        if (!chosen || !c->choose(kBranchB)) {
            state.SkipWithError("the branch was not chosen");
            return;
        }
    }
    state.counters["longest_tick_gap_ms"] = double(worstGap);
}
BENCHMARK(BM_ChooseBranch_ServerAnswersAfter5s)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

// Iteration time is cancel to answer. Example: cancel at 1000 ms and choose() back at 1180 ms
// gives 180 ms. An iteration counts only if kBranchA is still current after the cancel.
void BM_ChooseBranch_Cancelled(benchmark::State& state) {
    SlowConsole* c = console(state);
    if (!c)
        return;
    qint64 worstGap = 0;
    double worstAnswer = 0;
    for (auto _ : state) {
        c->slowServer(true);
        QElapsedTimer clock;
        qint64 cancelledAt = -1;
        // The timer is armed before clock.start(), but its lambda runs only from the event loop
        // inside choose(), so it reads a started clock. cancelledAt stays -1 if no wait box was
        // found.
        QTimer::singleShot(kCancelAfterMs, c->main.get(), [&] {
            if (QPushButton* cancel = cancelButton()) {
                cancelledAt = clock.nsecsElapsed();
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        clock.start();
        bool chosen = false;
        worstGap = qMax(worstGap, longestTickGap([&] { chosen = c->choose(kBranchA); }));
        const qint64 answeredAt = clock.nsecsElapsed();
        c->slowServer(false);
        if (!chosen || cancelledAt < 0) {
            state.SkipWithError("no wait box to cancel, or the branch was not chosen");
            return;
        }
        const double answerMs = double(answeredAt - cancelledAt) / 1e6;
        worstAnswer = qMax(worstAnswer, answerMs);
        state.SetIterationTime(answerMs / 1000.0);
        if (!c->choose(kBranchB)) {
            state.SkipWithError("the other branch was not chosen");
            return;
        }
    }
    state.counters["longest_tick_gap_ms"] = double(worstGap);
    state.counters["worst_cancel_to_answer_ms"] = worstAnswer;
}
BENCHMARK(BM_ChooseBranch_Cancelled)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // Unless the caller set a platform, runs offscreen with the screen configuration named by
    // KORVALO_TEST_SCREEN.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KORVALO_TEST_SCREEN);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The console's widgets are destroyed here, while the QApplication still exists.
    g_console.reset();
    return 0;
}
