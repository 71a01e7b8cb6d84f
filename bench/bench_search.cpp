// Guest search: one branch of 100,000 guests searched for two words, and the search
// in all branches over 50 cached branches of 2,000 guests each, with the server's
// time-stamp checks on a reference data server started on the loopback interface.

#include "blocks/guest_search.h"
#include "blocks/special_chars.h"
#include "core/clock.h"
#include "core/key_digit_source.h"
#include "io/account_config.h"
#include "io/http_data_server.h"
#include "io/local_folders.h"
#include "records/branch_registry.h"
#include "records/codec.h"
#include "records/editor_rules.h"
#include "records/guest_data_service.h"
#include "records/guest_list.h"
#include "synthetic_guests.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>

using namespace korvalo;
using korvalo::bench::u8;

namespace {

const QString kAccount = QStringLiteral("K4711");
const QString kFolder = QStringLiteral("demo");
const QDate kToday(2026, 12, 15);

// A guest as the branch software registers it (already escaped, as stored).
GuestRecord makeGuest(int i, const QString& branchKey) {
    GuestRecord r = bench::syntheticGuest(i);
    r[FieldDocument] = u8("Personalausweis");
    if (i % 33 == 0) {
        r[FieldBlockReason] = u8("Randale123im123Spielraum");
        r[FieldStatus] = u8("01.02.2020;") + branchKey + u8(";2;-");
    } else {
        r[FieldStatus] = u8("01.02.2020;") + branchKey + u8(";0");
    }
    Escape_Fields(r);
    r[FieldIndex] = r[FieldFamilyName].left(6).toUpper() + r[FieldFirstNames].left(4).toUpper() +
                    bench::syntheticBirthDate(i).toString(QStringLiteral("ddMMyyyy")) + QString::number(i);
    return r;
}

// ---- One branch of 100,000 guests -------------------------------------------------------

const GuestSearchIndex& bigBranch() {
    static const GuestSearchIndex index = [] {
        GuestList guests;
        guests.reserve(100000);
        for (int i = 0; i < 100000; ++i) {
            // The list keeps ü ö ä ß as letters and the other tokens as tokens.
            guests << editor::listGuest(makeGuest(i, QStringLiteral("AB12C")));
        }
        sortGuests(guests);
        return GuestSearchIndex(guests);
    }();
    return index;
}

void searchBigBranch(benchmark::State& state, const QString& text) {
    const GuestSearchIndex& index = bigBranch();
    const QString escaped = Escape_SearchText(text, SourceKind::SearchField);
    qsizetype matches = 0;
    for (auto _ : state) {
        const GuestSearchResult result = searchGuests(index, escaped, false);
        matches = result.matches.size();
        benchmark::DoNotOptimize(result.resultRows.size());
    }
    state.counters["guests"] = double(index.size());
    state.counters["matches"] = double(matches);
}

void BM_Search100k_NameAndBirthDate(benchmark::State& state) {
    searchBigBranch(state, u8("schmidt 17.01.1940"));
}
BENCHMARK(BM_Search100k_NameAndBirthDate)->Unit(benchmark::kMillisecond);

void BM_Search100k_CommonWords(benchmark::State& state) {
    searchBigBranch(state, u8("MÜLLER halle"));
}
BENCHMARK(BM_Search100k_CommonWords)->Unit(benchmark::kMillisecond);

// Two words that every guest line holds: the result list takes all 100,000 guests.
void BM_Search100k_EveryGuest(benchmark::State& state) {
    searchBigBranch(state, u8("--- 0"));
}
BENCHMARK(BM_Search100k_EveryGuest)->Unit(benchmark::kMillisecond);

void BM_Search100k_NoMatch(benchmark::State& state) {
    searchBigBranch(state, u8("kowalski şahin"));
}
BENCHMARK(BM_Search100k_NoMatch)->Unit(benchmark::kMillisecond);

void BM_BuildIndex100k(benchmark::State& state) {
    const GuestList guests = bigBranch().guests();
    for (auto _ : state)
        benchmark::DoNotOptimize(GuestSearchIndex(guests).size());
}
BENCHMARK(BM_BuildIndex100k)->Unit(benchmark::kMillisecond);

// ---- All branches on a local server ------------------------------------------------------------

constexpr int kBranches = 50;
constexpr int kGuestsPerBranch = 2000;

QString branchKey(int b) {
    return QStringLiteral("B%1").arg(b, 4, 10, QChar(u'0'));
}

// The reference data server on a temporary storage root, and a console's local data
// folder whose branch caches are current.
struct Installation {
    QTemporaryDir serverRoot;
    QTemporaryDir localRoot;
    QProcess server;
    QString base;
    QString error;
    QStringList keys;

    Installation() {
        if (!serverRoot.isValid() || !localRoot.isValid()) {
            error = QStringLiteral("no temporary folder");
            return;
        }
        const QString account = serverRoot.filePath(QStringLiteral("korvalo/DATA/") + kFolder);
        QDir().mkpath(account + QStringLiteral("/data"));
        QDir().mkpath(account + QStringLiteral("/timestamp"));
        write(serverRoot.filePath(QStringLiteral("accounts.ini")),
              (kAccount + u8("---") + kFolder).toLatin1() + "\r\n");
        RandomKeyDigits digits;
        for (int b = 0; b < kBranches; ++b) {
            const QString key = branchKey(b);
            keys << key;
            QByteArray file;
            for (int i = 0; i < kGuestsPerBranch; ++i) {
                GuestRecord r = makeGuest(b * kGuestsPerBranch + i, key);
                file += Encode_Record(r, kAccount, key, kToday, digits).recordLine.toLatin1() + "\r\n";
            }
            write(account + QStringLiteral("/data/") + key + QStringLiteral(".ini"), file);
            write(account + QStringLiteral("/timestamp/") + key + QStringLiteral(".ini"),
                  "01.12.2026%2010:00:00");
        }

        const QString program =
            QCoreApplication::applicationDirPath() + QStringLiteral("/korvalo_dataserver");
        server.setProgram(program);
        server.setArguments(
            {QStringLiteral("--root"), serverRoot.path(), QStringLiteral("--port"), QStringLiteral("0")});
        // The access log goes to a file: a pipe nobody reads would fill up and stop
        // the server.
        const QString log = serverRoot.filePath(QStringLiteral("server.log"));
        server.setStandardOutputFile(log);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start();
        if (!server.waitForStarted(10000)) {
            error = QStringLiteral("cannot start ") + program;
            return;
        }
        const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+/)"));
        QString first;
        for (int wait = 0; wait < 100 && base.isEmpty(); ++wait) {
            QFile in(log);
            if (in.open(QIODevice::ReadOnly))
                first = QString::fromLatin1(in.readLine());
            const QRegularExpressionMatch m = listening.match(first);
            if (m.hasMatch())
                base = m.captured(1);
            else if (server.waitForFinished(100))
                break; // it ended before listening
        }
        if (base.isEmpty())
            error = QStringLiteral("no listening line from the server: ") + first;
    }
    ~Installation() {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(5000))
                server.kill();
            server.waitForFinished(5000);
        }
    }

    static void write(const QString& path, const QByteArray& bytes) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
};

Installation& installation() {
    static const auto instance = std::make_unique<Installation>();
    return *instance;
}

// The installation, or nothing when it failed (the benchmark is then marked so).
Installation* installationFor(benchmark::State& state) {
    Installation& inst = installation();
    if (!inst.error.isEmpty()) {
        state.SkipWithError(qPrintable(inst.error));
        return nullptr;
    }
    return &inst;
}

// A console's guest data on the installation, at noon of kToday.
struct ConsoleData {
    explicit ConsoleData(const Installation& inst)
        : service(http, AccountConfig{inst.base, kAccount, kFolder}, LocalFolders(inst.localRoot.path()),
                  clock) {}

    FixedClock clock{QDateTime(kToday, QTime(12, 0, 0))};
    HttpDataServer http;
    GuestDataService service;
};

// One all-branch search as the window runs it: each branch is loaded (time-stamp
// check, cache to working copy, read and decode, result and block lists, search
// index); a branch with guests is searched after a second time-stamp check. The text
// is in no branch, so every branch is visited.
void BM_SearchAllBranches(benchmark::State& state) {
    Installation* inst = installationFor(state);
    if (!inst)
        return;
    ConsoleData data(*inst);
    GuestDataService& service = data.service;
    // First visit: every branch downloaded once, so the caches are current.
    for (const QString& key : std::as_const(inst->keys))
        service.loadBranch(key);

    const QString text = Escape_SearchText(u8("Zzyzx Ştefan"), SourceKind::SearchField);
    qsizetype guests = 0;
    int hits = 0;
    for (auto _ : state) {
        guests = 0;
        hits = 0;
        for (const QString& key : std::as_const(inst->keys)) {
            const GuestDataService::Loaded loaded = service.loadBranch(key);
            const GuestViewLists lists = buildGuestViewLists(loaded.guests, kToday);
            GuestSearchIndex index(loaded.guests);
            guests += loaded.guests.size();
            if (lists.results.isEmpty())
                continue;
            if (service.refreshCache(key))
                index = GuestSearchIndex(service.loadCache(key).guests);
            if (isBranchHit(searchGuests(index, text, false))) {
                ++hits;
                break;
            }
        }
    }
    state.counters["branches"] = double(inst->keys.size());
    state.counters["guests"] = double(guests);
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_SearchAllBranches)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The share of the server: the 100 time-stamp checks of one all-branch search alone.
void BM_TimestampChecksAllBranches(benchmark::State& state) {
    Installation* inst = installationFor(state);
    if (!inst)
        return;
    ConsoleData data(*inst);
    GuestDataService& service = data.service;
    for (auto _ : state) {
        for (const QString& key : std::as_const(inst->keys)) {
            benchmark::DoNotOptimize(service.refreshCache(key));
            benchmark::DoNotOptimize(service.refreshCache(key));
        }
    }
}
BENCHMARK(BM_TimestampChecksAllBranches)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
