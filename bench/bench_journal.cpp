// The change journal: one entry appended and synced to disk (what every write of the
// console adds before it is sent), and the chain check of a month of 10,000 lines.

#include "core/clock.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace korvalo;
using namespace korvalo::journal;

namespace {

Entry typicalEntry(int n) {
    Entry e;
    e.accessLevel = QStringLiteral("Vollzugriff");
    e.branchKey = QStringLiteral("AB12C");
    e.branchLabel = QStringLiteral("Spielhalle Köln-Mülheim");
    e.guestIndex = QStringLiteral("MUEL19800601X%1").arg(n % 100);
    e.guestName = QStringLiteral("Jürgen Müßig");
    e.action = Action::BlockEntry;
    e.after = {QStringLiteral("Selbstsperre"), QDate(2027, 12, 15), QStringLiteral("Wunsch des Gastes")};
    return e;
}

// One line: write() with O_APPEND and fdatasync, on the file system of the folder the
// benchmark runs in.
void journal_append(benchmark::State& state) {
    QTemporaryDir dir(QStringLiteral("journal-bench-XXXXXX"));
    SystemClock clock;
    Writer writer(dir.path(), clock, QStringLiteral("kasse1"));
    int n = 0;
    for (auto _ : state) {
        bool written = false;
        benchmark::DoNotOptimize(writer.begin(typicalEntry(++n), &written));
        if (!written)
            state.SkipWithError("journal not writable");
    }
}
BENCHMARK(journal_append)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A busy month read back and its chain checked.
void journal_verify_month(benchmark::State& state) {
    QTemporaryDir dir(QStringLiteral("journal-bench-XXXXXX"));
    // Written in one go: a sync per line would only make the set-up slow.
    QByteArray month;
    QByteArray prev = firstPrev();
    for (int n = 0; n < 10000; ++n) {
        Entry e = typicalEntry(n);
        e.id = QStringLiteral("e%1").arg(n);
        e.time = QDateTime(QDate(2026, 12, 15), QTime(10, 0), Qt::OffsetFromUTC, 3600);
        e.prev = prev;
        month += lineFor(e);
        prev = e.hash;
    }
    QFile file(monthFile(dir.path(), QStringLiteral("2026-12")));
    if (!file.open(QIODevice::WriteOnly) || file.write(month) != month.size()) {
        state.SkipWithError("set-up failed");
        return;
    }
    file.close();
    for (auto _ : state) {
        const ChainCheck check = verify(dir.path());
        if (!check.ok() || check.linesChecked != 10000)
            state.SkipWithError("chain not intact");
    }
}
BENCHMARK(journal_verify_month)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
