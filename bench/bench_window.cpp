// What the operator waits for, end to end through the window: a console with its
// editing attached, shown on the offscreen screen and talking to a reference data
// server on loopback, driven by clicks and keys as in the GUI tests. Beside each
// figure the benchmark measures its floor in the same run (reading the file, the bare
// HTTP transfer, grep over an export, an append with fsync, a bare window), so a
// regression shows as a change of the ratio and not only of the milliseconds.
//
// Run from build/bin (the server program is found beside it): ./korvalo_bench_window

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/main_window_ui.h"
#include "app/start_window.h"
#include "records/editor_rules.h"
#include "records/record_editor.h"
#include "synthetic_guests.h"
#include "testkit/console_harness.h"
#include "testkit/http_get.h"
#include "testkit/user_input.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTest>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace korvalo;
using namespace korvalo::test;
using korvalo::bench::u8;

namespace {

constexpr int kBigGuests = 100000;
const QString kBig = QStringLiteral("AB12C");
const QString kSmall = QStringLiteral("ZW22B");
const QString kBigEntry = QStringLiteral("12345---Grossfiliale---AB12C---01.02.2020");
const QString kSmallEntry = QStringLiteral("22222---Kleinfiliale---ZW22B---01.01.2021");

// A guest that exists once, so that searching for it loads it.
GuestRecord uniqueGuest(const QString& branchKey) {
    return guest(u"ZANDQUEN02031981"_s, u"Zander"_s, u"Quentin"_s, u"02.03.1981"_s, u"Gera"_s,
                 u"01.02.2020;"_s + branchKey + u";0"_s);
}

// A person takes about a second between two actions; the work an action leaves to
// the background (an index built, a list let go) is done by then and does not fall
// into the next measurement.
constexpr int kPersonPauseMs = 1000;

void pauseAsAPerson() {
    QTest::qWait(kPersonPauseMs);
}

double msOf(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

QByteArray readAll(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The floor of a load: the file read and its lines found.
qsizetype readAndScanLines(const QString& file) {
    const QByteArray bytes = readAll(file);
    qsizetype lines = 0;
    for (const char *p = bytes.constData(), *end = p + bytes.size();
         (p = static_cast<const char*>(memchr(p, '\n', size_t(end - p)))) != nullptr; ++p)
        ++lines;
    return lines;
}

// Google Benchmark's manual time, with the floor of every iteration summed beside it.
class Figures {
public:
    explicit Figures(benchmark::State& state) : m_state(state) {}
    void window(double ms) {
        m_state.SetIterationTime(ms / 1000.0);
        m_window += ms;
        m_windows.push_back(ms);
        ++m_count;
    }
    void floor(double ms) { m_floor += ms; }
    ~Figures() {
        if (m_count == 0)
            return;
        m_state.counters["floor_ms"] = m_floor / m_count;
        m_state.counters["x_floor"] = m_floor > 0 ? m_window / m_floor : 0.0;
        m_state.counters["median_ms"] = median(m_windows);
    }
    static double median(std::vector<double> values) {
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        const size_t mid = values.size() / 2;
        return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
    }

private:
    benchmark::State& m_state;
    double m_window = 0;
    double m_floor = 0;
    std::vector<double> m_windows;
    int m_count = 0;
};

// A console as the operator has it: the main window with its editing, shown and
// active, over the account's branches on a reference server.
struct Console {
    ConsoleHarness h;
    std::unique_ptr<MainWindow> main;
    QString error;

    bool open(const QStringList& branchEntries) {
        m_entries = branchEntries;
        h.setBranchList(branchEntries);
        main = buildMainWindow(*h.context);
        if (!main->Form_Load(StartWindow::versionLine()))
            return fail(u"the main window did not load"_s);
        attachEditing(*main);
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main.get()))
            return fail(u"the main window did not become active"_s);
        return true;
    }
    // The console closed and started again over the same folders and server.
    bool reopen() {
        main.reset();
        return open(m_entries);
    }
    bool fail(const QString& why) {
        error = why;
        return false;
    }
    const MainWindowUi& ui() const { return main->ui(); }
    QStringList m_entries;

    int rowOf(const QString& branchKey) const {
        const QStringList rows = ui().licsModel->stringList();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].contains(u"---"_s + branchKey + u"---"_s))
                return i;
        }
        return -1;
    }
    void choose(const QString& branchKey) {
        QListView* lics = ui().lics;
        const int row = rowOf(branchKey);
        lics->scrollTo(ui().licsModel->index(row));
        userClickRow(lics, row);
    }
    // Clicks into the search field and types the text, keyDelayMs between the keys;
    // Enter is left to the caller.
    void typeSearch(const QString& text, int keyDelayMs = 0) {
        userClick(ui().suchfeld);
        ui().suchfeld->selectAll();
        QTest::keyClicks(ui().suchfeld, text, Qt::NoModifier, keyDelayMs);
    }
    void pressEnterInSearch() { QTest::keyClick(ui().suchfeld, Qt::Key_Return); }
};

// Memory figures of this process (kB), and the reset of its high-water mark, so that
// a figure is what one action takes.
qint64 statusKb(const char* field) {
    const QByteArray status = readAll(u"/proc/self/status"_s);
    const qsizetype at = status.indexOf(field);
    if (at < 0)
        return -1;
    const qsizetype end = status.indexOf('\n', at);
    return status.mid(at + qsizetype(strlen(field)), end - at - qsizetype(strlen(field)))
        .trimmed()
        .split(' ')
        .value(0)
        .toLongLong();
}

bool resetPeakMemory() {
    QFile clear(u"/proc/self/clear_refs"_s);
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// ---- One branch of 100,000 guests ------------------------------------------------------

struct BigBranch {
    Console console;
    qsizetype fileSize = 0;
    QByteArray firstLine;
    qint64 firstDownloadPeakKb = 0;
    QString exportFile;

    BigBranch() {
        {
            // Only its size and first line stay in the bench's memory.
            QByteArray file = bench::syntheticBranchFile(kBigGuests, kAccountId, kBig, kNow.date());
            file += branchFileLine(uniqueGuest(kBig), kAccountId, kBig, kNow.date(), console.h.keys);
            console.h.setGuestFile(kBig, file);
            fileSize = file.size();
            firstLine = file.left(file.indexOf('\n') + 1);
        }
        console.h.setGuests(kSmall, {uniqueGuest(kSmall)});
        markCurrent();
        if (!console.open({kBigEntry, kSmallEntry}))
            return;
        // The first choice downloads; later ones find the cache current. Its peak
        // memory is that of a console that has just started.
        resetPeakMemory();
        console.choose(kBig);
        firstDownloadPeakKb = statusKb("VmHWM:");
        if (console.main->spielerdata().size() != kBigGuests + 1) {
            console.fail(u"the big branch loaded %1 guests"_s.arg(console.main->spielerdata().size()));
            return;
        }
        // The floor of the search: the guests' lines as an export file for grep.
        exportFile = console.h.home.filePath(u"export.txt"_s);
        QFile out(exportFile);
        if (out.open(QIODevice::WriteOnly)) {
            for (const DecodedGuest& g : console.main->spielerdata())
                out.write(g.line().toUtf8() + '\n');
        }
    }
    // The server's data older than the console's download: choosing reads the cache.
    void markCurrent() {
        console.h.setServerStamp(kBig, kNow.addDays(-1));
        console.h.setServerStamp(kSmall, kNow.addDays(-1));
    }
    // The server's data newer: choosing downloads it again.
    void markNewer() { console.h.setServerStamp(kBig, kNow.addDays(1)); }
    bool ok(benchmark::State& state) {
        if (console.error.isEmpty())
            return true;
        state.SkipWithError(qPrintable(console.error));
        return false;
    }
};

// Made by the first benchmark that needs it, ended in main() while the application
// still runs (the reference server and the temporary folders go with it).
std::unique_ptr<BigBranch> g_bigBranch;

BigBranch& bigBranch() {
    if (!g_bigBranch)
        g_bigBranch = std::make_unique<BigBranch>();
    return *g_bigBranch;
}

void BM_ChooseBranch_CacheCurrent(benchmark::State& state) {
    BigBranch& b = bigBranch();
    if (!b.ok(state))
        return;
    b.markCurrent();
    Figures figures(state);
    const QString cache = b.console.h.folders().branchCache(kBig);
    for (auto _ : state) {
        b.console.choose(kSmall);
        pauseAsAPerson();
        QElapsedTimer timer;
        timer.start();
        b.console.choose(kBig);
        figures.window(msOf(timer));
        pauseAsAPerson();

        timer.start();
        benchmark::DoNotOptimize(readAndScanLines(cache));
        figures.floor(msOf(timer));
    }
    state.counters["guests"] = double(b.console.main->spielerdata().size());
}
BENCHMARK(BM_ChooseBranch_CacheCurrent)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

void BM_ChooseBranch_Download(benchmark::State& state) {
    BigBranch& b = bigBranch();
    if (!b.ok(state))
        return;
    Figures figures(state);
    const QByteArray address =
        (b.console.h.server.base() + u"korvalo/DATA/"_s + kFolder + u"/data/"_s + kBig + u".ini"_s).toUtf8();
    for (auto _ : state) {
        b.console.choose(kSmall);
        b.markNewer();
        pauseAsAPerson();
        QElapsedTimer timer;
        timer.start();
        b.console.choose(kBig);
        figures.window(msOf(timer));
        pauseAsAPerson();

        timer.start();
        benchmark::DoNotOptimize(httpGet(address).body.size());
        figures.floor(msOf(timer));
    }
    b.markCurrent();
    state.counters["MB"] = double(b.fileSize) / 1e6;
}
BENCHMARK(BM_ChooseBranch_Download)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Two words, each of them with grep over the export: the floor of a search.
double grepTwoWords(const QString& exportFile, const QStringList& words) {
    QElapsedTimer timer;
    timer.start();
    for (const QString& word : words) {
        QProcess grep;
        grep.setStandardOutputFile(QProcess::nullDevice());
        grep.start(u"grep"_s, {u"-ciF"_s, word, exportFile});
        grep.waitForFinished(-1);
    }
    return msOf(timer);
}

constexpr int kKeyDelayMs = 80;

void BM_FirstSearchAfterLoad(benchmark::State& state) {
    BigBranch& b = bigBranch();
    if (!b.ok(state))
        return;
    b.markCurrent();
    Figures figures(state);
    for (auto _ : state) {
        b.console.choose(kSmall);
        pauseAsAPerson();
        b.console.choose(kBig);
        pauseAsAPerson();
        // Typed as a quick hand types (about 12 keys a second): what the operator waits
        // for is the time from Enter on.
        b.console.typeSearch(u"schmidt 17.01.1940"_s, kKeyDelayMs);
        QElapsedTimer timer;
        timer.start();
        b.console.pressEnterInSearch();
        figures.window(msOf(timer));
        figures.floor(grepTwoWords(b.exportFile, {u"schmidt"_s, u"17.01.1940"_s}));
    }
    state.counters["results"] = double(b.console.ui().ergebnisseModel->rowCount());
}
BENCHMARK(BM_FirstSearchAfterLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

// The floor of a save: one line appended to a file and synced.
double appendAndSync(const QString& file, const QByteArray& line) {
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd >= 0) {
        benchmark::DoNotOptimize(::write(fd, line.constData(), size_t(line.size())));
        ::fsync(fd);
        ::close(fd);
    }
    return msOf(timer);
}

// Each iteration blocks the guest or lifts the block again: always a real change,
// saved on the server (a delete and an add) and in the console's lists.
void BM_SaveBlockEntry(benchmark::State& state) {
    BigBranch& b = bigBranch();
    if (!b.ok(state))
        return;
    b.markCurrent();
    Console& c = b.console;
    c.choose(kBig);
    Figures figures(state);
    const QString appendFile = c.h.home.filePath(u"append.ini"_s);
    bool block = true;
    for (auto _ : state) {
        c.typeSearch(u"Zander Quentin"_s);
        c.pressEnterInSearch();
        userClick(c.ui().sperr_butt);
        userClick(c.main->findChild<QRadioButton*>(block ? u"Option3"_s : u"Option5"_s));
        pauseAsAPerson();
        QElapsedTimer timer;
        timer.start();
        userClick(c.ui().blockCommand2);
        figures.window(msOf(timer));
        pauseAsAPerson();
        if (c.ui().meldung->text() != editor::kChanged) {
            state.SkipWithError(qPrintable(u"not saved: "_s + c.ui().meldung->text() + u" / "_s +
                                           c.h.messages.join(u" / "_s)));
            break;
        }
        block = !block;
        figures.floor(appendAndSync(appendFile, b.firstLine));
    }
}
BENCHMARK(BM_SaveBlockEntry)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

qint64 g_rssAtStartKb = 0; // the bench process before any console or data

// The peak memory of the process while a download of the big branch is chosen, after
// everything the benchmarks before it did; beside it the peak of the same download
// with the branch open (loaded again with F5), and of the first download, in a
// console that had just started.
void BM_DownloadPeakMemory(benchmark::State& state) {
    BigBranch& b = bigBranch();
    if (!b.ok(state))
        return;
    qint64 before = 0;
    qint64 peak = 0;
    for (auto _ : state) {
        b.console.choose(kSmall);
        b.markNewer();
        pauseAsAPerson();
        if (!resetPeakMemory()) {
            state.SkipWithError("the peak memory cannot be reset here");
            return;
        }
        before = statusKb("VmRSS:");
        b.console.choose(kBig);
        pauseAsAPerson(); // what the choice left to the background counts as well
        peak = statusKb("VmHWM:");
    }
    // The same download while the branch is open: F5 loads it again.
    b.markNewer();
    pauseAsAPerson();
    qint64 openPeak = 0;
    if (resetPeakMemory()) {
        QTest::keyClick(b.console.main.get(), Qt::Key_F5);
        pauseAsAPerson();
        openPeak = statusKb("VmHWM:");
    }
    b.markCurrent();
    state.counters["open_peak_MB"] = double(openPeak) / 1024.0;
    state.counters["peak_MB"] = double(peak) / 1024.0;
    state.counters["rise_MB"] = double(peak - before) / 1024.0;
    state.counters["file_MB"] = double(b.fileSize) / 1e6;
    state.counters["start_MB"] = double(g_rssAtStartKb) / 1024.0;
    state.counters["first_peak_MB"] = double(b.firstDownloadPeakKb) / 1024.0;
}
BENCHMARK(BM_DownloadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- The search in all branches ---------------------------------------------------------

constexpr int kBranches = 50;
constexpr int kGuestsPerBranch = 2000;

QString branchKey(int b) {
    return u"B%1"_s.arg(b, 4, 10, QChar(u'0'));
}

// 50 branches of 2,000 guests; the guest searched for is in the last one.
struct AllBranches {
    Console console;
    QStringList keys;

    AllBranches() {
        QStringList entries;
        for (int b = 0; b < kBranches; ++b) {
            const QString key = branchKey(b);
            keys << key;
            entries << u"%1---Filiale %2---%3---01.02.2020"_s.arg(10000 + b).arg(b).arg(key);
            QByteArray file = bench::syntheticBranchFile(kGuestsPerBranch, kAccountId, key, kNow.date());
            if (b == kBranches - 1)
                file += branchFileLine(uniqueGuest(key), kAccountId, key, kNow.date(), console.h.keys);
            console.h.setGuestFile(key, file);
            console.h.setServerStamp(key, kNow.addDays(-1));
        }
        if (!console.open(entries))
            return;
        // Every branch downloaded once: the search then finds every cache current.
        search();
    }
    void search() {
        console.typeSearch(u"Zander Quentin"_s);
        userClick(console.ui().nextsearch);
    }
};

std::unique_ptr<AllBranches> g_allBranches;

AllBranches& allBranches() {
    if (!g_allBranches)
        g_allBranches = std::make_unique<AllBranches>();
    return *g_allBranches;
}

void BM_SearchAllBranches_HitInLast(benchmark::State& state) {
    AllBranches& a = allBranches();
    if (!a.console.error.isEmpty()) {
        state.SkipWithError(qPrintable(a.console.error));
        return;
    }
    Console& c = a.console;
    Figures figures(state);
    const QString base = c.h.server.base() + u"korvalo/DATA/"_s + kFolder + u"/timestamp/"_s;
    for (auto _ : state) {
        c.typeSearch(u"Zander Quentin"_s);
        pauseAsAPerson();
        QElapsedTimer timer;
        timer.start();
        userClick(c.ui().nextsearch);
        figures.window(msOf(timer));
        pauseAsAPerson();
        if (c.main->currentBranchKey() != a.keys.last()) {
            state.SkipWithError(
                qPrintable(u"the hit is not in the last branch: "_s + c.main->currentBranchKey()));
            break;
        }

        // Floor: each branch's time stamp asked once, each cache read.
        timer.start();
        HttpClient client;
        for (const QString& key : std::as_const(a.keys)) {
            benchmark::DoNotOptimize(client.get((base + key + u".ini"_s).toUtf8()).body.size());
            benchmark::DoNotOptimize(readAll(c.h.folders().branchCache(key)).size());
        }
        figures.floor(msOf(timer));
    }
    state.counters["branches"] = kBranches;
}
BENCHMARK(BM_SearchAllBranches_HitInLast)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The same search as the first one of a console just started: every cache file is
// current, but no branch has been decoded or indexed yet.
void BM_SearchAllBranches_FirstAfterStart(benchmark::State& state) {
    AllBranches& a = allBranches();
    if (!a.console.error.isEmpty()) {
        state.SkipWithError(qPrintable(a.console.error));
        return;
    }
    Console& c = a.console;
    qint64 rise = 0; // bytes
    std::vector<double> times;
    for (auto _ : state) {
        if (!c.reopen()) {
            state.SkipWithError(qPrintable(c.error));
            break;
        }
        c.typeSearch(u"Zander Quentin"_s);
        pauseAsAPerson();
        const size_t before = ::mallinfo2().uordblks + ::mallinfo2().hblkhd;
        QElapsedTimer timer;
        timer.start();
        userClick(c.ui().nextsearch);
        const double ms = msOf(timer);
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
        rise = qint64(::mallinfo2().uordblks + ::mallinfo2().hblkhd) - qint64(before);
        if (c.main->currentBranchKey() != a.keys.last()) {
            state.SkipWithError(
                qPrintable(u"the hit is not in the last branch: "_s + c.main->currentBranchKey()));
            break;
        }
    }
    state.counters["branches"] = kBranches;
    state.counters["median_ms"] = Figures::median(times);
    // What the branches kept decoded and indexed add to the memory the console has
    // in use (after the search, with the guests of the last branch shown).
    state.counters["kept_MB"] = double(rise) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SearchAllBranches_FirstAfterStart)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// ---- Start ---------------------------------------------------------------------------

// From the start of the console's first window to it being on screen, with an empty
// temp folder; the floor is a bare window shown the same way.
void BM_StartToStartWindow(benchmark::State& state) {
    Figures figures(state);
    for (auto _ : state) {
        state.PauseTiming();
        auto h = std::make_unique<ConsoleHarness>();
        h->context->tempSettleMs = ConsoleContext::kTempSettleMs; // as the program has it
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        {
            StartWindow start(*h->context);
            if (start.Form_Load()) {
                start.show();
                (void)QTest::qWaitForWindowExposed(&start);
            }
        }
        figures.window(msOf(timer));

        timer.start();
        {
            QWidget bare;
            bare.resize(800, 600);
            bare.show();
            (void)QTest::qWaitForWindowExposed(&bare);
        }
        figures.floor(msOf(timer));
    }
}
BENCHMARK(BM_StartToStartWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// From the start of the console's program to its help text (the libraries it links
// loaded, the application made); the floor is the same for the tree's command-line
// tool, which links no window library. Both are found beside the bench.
double runToEnd(const QString& program) {
    QElapsedTimer timer;
    timer.start();
    QProcess run;
    run.setStandardOutputFile(QProcess::nullDevice());
    run.setStandardErrorFile(QProcess::nullDevice());
    run.start(program, {u"--help"_s});
    run.waitForFinished(-1);
    return run.exitStatus() == QProcess::NormalExit ? msOf(timer) : -1.0;
}

void BM_ProgramStart(benchmark::State& state) {
    const QString bin = QCoreApplication::applicationDirPath() + u"/"_s;
    Figures figures(state);
    for (auto _ : state) {
        const double window = runToEnd(bin + u"korvalo2_svr"_s);
        const double floor = runToEnd(bin + u"korvalo_tool"_s);
        if (window < 0 || floor < 0) {
            state.SkipWithError("korvalo2_svr or korvalo_tool did not run from the bench's folder");
            return;
        }
        figures.window(window);
        figures.floor(floor);
    }
}
BENCHMARK(BM_ProgramStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    // The desk the GUI tests have: one screen of 1920x1080.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KORVALO_TEST_SCREEN);
    QApplication app(argc, argv);
    g_rssAtStartKb = statusKb("VmRSS:");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_allBranches.reset();
    g_bigBranch.reset();
    return 0;
}
