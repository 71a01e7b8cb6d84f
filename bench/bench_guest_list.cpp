// Loading a cached branch of 100,000 guests: the file's lines read and de-duplicated,
// decoded into the guest list, and the result and block lists built from it.

#include "core/clock.h"
#include "records/branch_registry.h"
#include "records/codec.h"
#include "records/guest_list.h"
#include "records/index_number.h"
#include "synthetic_guests.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>

using namespace korvalo;
using korvalo::bench::u8;

namespace {

constexpr int kGuests = 100000;
const QString kAccount = QStringLiteral("K4711");
const QDate kToday(2026, 6, 10);

// Generated once per run into a temporary folder, then read back like the cache file.
struct BranchCache {
    // dir is declared before path and so is built first; path's initializer depends on it.
    QTemporaryDir dir;
    QString path;
    BranchCache() : path(dir.filePath(QStringLiteral("data/AB12C.ini"))) {
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        QFile out(path);
        // A failed write is only reported on stderr, and the benchmarks then run on whatever read
        // returns.
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(bench::syntheticBranchFile(kGuests, kAccount, QStringLiteral("AB12C"), kToday)) < 0)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
    QByteArray read() const {
        QFile in(path);
        // Gives an empty array when the file cannot be opened.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
};

const BranchCache& cache() {
    // Built on the first call only, so the file is generated once per run. The temporary folder
    // goes away when the instance is destroyed at exit.
    static const auto instance = std::make_unique<BranchCache>();
    return *instance;
}

void BM_LoadCachedBranch(benchmark::State& state) {
    const int digit = accountKeyDigit(kAccount);
    // The bytes are read before timing. Each iteration runs the whole path: raw lines, decoded
    // guests and view lists.
    const QByteArray bytes = cache().read();
    qsizetype guests = 0;
    qsizetype blocked = 0;
    for (auto _ : state) {
        const QStringList raw = readRawLines(bytes);
        const DecodedGuests decoded = decodeGuestList(raw, digit);
        const GuestViewLists lists = buildGuestViewLists(decoded.guests, kToday);
        guests = decoded.guests.size();
        blocked = lists.blocked.size();
        benchmark::DoNotOptimize(lists.results.size());
    }
    // The counters show the sizes from the last iteration, and MB is the file's size in millions
    // of bytes.
    state.counters["guests"] = double(guests);
    state.counters["blocked"] = double(blocked);
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
// Runs for at least two seconds. It measures CPU time across the process but reports wall time.
BENCHMARK(BM_LoadCachedBranch)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The same without List1: the guests decoded straight from the file's bytes.
void BM_LoadCachedBranchWithoutList1(benchmark::State& state) {
    const int digit = accountKeyDigit(kAccount);
    const QByteArray bytes = cache().read();
    for (auto _ : state) {
        // Same bytes and lists as above, but decoded in one call from the bytes, without the
        // raw-line list.
        const DecodedGuests decoded = readGuestFile(bytes, digit);
        const GuestViewLists lists = buildGuestViewLists(decoded.guests, kToday);
        benchmark::DoNotOptimize(lists.results.size());
    }
}
BENCHMARK(BM_LoadCachedBranchWithoutList1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The steps one by one, to see where the time goes (wall time: large lists are
// worked on by two threads).
void BM_ReadRawLines(benchmark::State& state) {
    const QByteArray bytes = cache().read();
    for (auto _ : state)
        benchmark::DoNotOptimize(readRawLines(bytes).constData());
}
BENCHMARK(BM_ReadRawLines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SortRawLines(benchmark::State& state) {
    const QStringList raw = readRawLines(cache().read());
    for (auto _ : state) {
        // The detach forces a deep copy, so each iteration sorts the same unsorted lines. The
        // copy's cost is part of the measured time.
        QStringList copy = raw;
        copy.detach();
        sortListTexts(copy);
        benchmark::DoNotOptimize(copy.constData());
    }
}
BENCHMARK(BM_SortRawLines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SortGuests(benchmark::State& state) {
    const GuestList guests = decodeGuestList(readRawLines(cache().read()), accountKeyDigit(kAccount)).guests;
    for (auto _ : state) {
        // As above, each iteration sorts a fresh deep copy of the decoded guests, and the copying
        // is timed with it.
        GuestList copy = guests;
        copy.detach();
        sortGuests(copy);
        benchmark::DoNotOptimize(copy.constData());
    }
}
BENCHMARK(BM_SortGuests)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeGuestList(benchmark::State& state) {
    // The raw lines are read once before timing, so only decoding is measured.
    const QStringList raw = readRawLines(cache().read());
    const int digit = accountKeyDigit(kAccount);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeGuestList(raw, digit).guests.constData());
}
BENCHMARK(BM_DecodeGuestList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildGuestViewLists(benchmark::State& state) {
    // The guests are decoded once before timing, so only building the lists is measured.
    const GuestList guests = decodeGuestList(readRawLines(cache().read()), accountKeyDigit(kAccount)).guests;
    for (auto _ : state)
        benchmark::DoNotOptimize(buildGuestViewLists(guests, kToday).results.size());
}
BENCHMARK(BM_BuildGuestViewLists)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
