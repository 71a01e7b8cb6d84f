// A month's admission log of 1,000,000 lines: log.ini read back, the line rule
// applied, the checks counted (counters, key lists, day and hour series).

#include "logs/log_fetch.h"
#include "logs/log_rules.h"

#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace korvalo;

namespace {

constexpr int kLines = 1000000;
constexpr int kGuests = 20000;

// Resident memory of the process in kB (0 where /proc is missing).
qint64 residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// A log as a busy hall writes it: guest indexes of 22 characters, a few regulars who
// come often, times through the day, about one check in 30 refused, and now and then
// a line the rule skips.
QByteArray makeLog() {
    QRandomGenerator random(4711);
    QList<QByteArray> guests;
    guests.reserve(kGuests);
    for (int i = 0; i < kGuests; ++i)
        guests << QStringLiteral("MUST%1ER%2")
                      .arg(19500101 + i * 7)
                      .arg(i % 97, 5, 10, QLatin1Char('0'))
                      .toLatin1();
    QByteArray file;
    file.reserve(qsizetype(kLines) * 42);
    for (int n = 0; n < kLines; ++n) {
        const int guest = random.bounded(4) == 0 ? random.bounded(200) : random.bounded(kGuests);
        const int day = 1 + random.bounded(31);
        const int seconds = random.bounded(86400);
        file += guests.at(guest);
        file += QStringLiteral("_%1.07.2026_%2:%3:%4_")
                    .arg(day, 2, 10, QLatin1Char('0'))
                    .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                    .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                    .toLatin1();
        file += random.bounded(30) == 0 ? "0\r\n" : "1\r\n";
        if (n % 50000 == 0)
            file += "<html>\r\nshort\r\n";
    }
    return file;
}

struct LogIni {
    QTemporaryDir dir;
    QString path;
    LogIni() : path(dir.filePath(QStringLiteral("log.ini"))) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(makeLog()) < 0)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
};

const LogIni& logIni() {
    static const auto instance = std::make_unique<LogIni>();
    return *instance;
}

void BM_ReadAndCountMonthLog1M(benchmark::State& state) {
    const QString path = logIni().path;
    qint64 lines = 0;
    qint64 unique = 0;
    qint64 windowKb = 0;
    for (auto _ : state) {
        const qint64 before = residentKb();
        const LogLines log = readLogFile(path);
        const LogCounts counts = countLog(log);
        windowKb = qMax(windowKb, residentKb() - before);
        lines = log.size();
        unique = counts.unique();
        benchmark::DoNotOptimize(counts.checksPerHour.data());
    }
    state.counters["lines"] = double(lines);
    state.counters["keys"] = double(unique);
    state.counters["window_MB"] = double(windowKb) / 1024.0;
}
// Real time is the figure; the CPU column beside it is the thread's own time (on a
// shared machine the real time also holds the waits for a core).
BENCHMARK(BM_ReadAndCountMonthLog1M)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The steps one by one, to see where the time goes.
void BM_ReadLogFile(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(readLogFile(logIni().path).size());
}
BENCHMARK(BM_ReadLogFile)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_CountLog(benchmark::State& state) {
    const LogLines log = readLogFile(logIni().path);
    for (auto _ : state)
        benchmark::DoNotOptimize(countLog(log).checks);
}
BENCHMARK(BM_CountLog)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
