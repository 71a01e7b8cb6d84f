// Encoding and decoding a branch file of 100,000 guests.
#include "core/key_digit_source.h"
#include "records/codec.h"

#include <benchmark/benchmark.h>

#include <QStringList>

using namespace korvalo;

namespace {

// Number of guests per run; each benchmark reports iterations times this as items processed.
constexpr int kGuests = 100000;
const QString kAccount = QStringLiteral("K4711");
const QString kBranch = QStringLiteral("AB12C");

// Builds a fixed record from i. The family name suffix cycles through 977 values, and every tenth
// guest gets a block reason and status code 3 (else 0). For i = 13 the birth date is "14.02.1953":
// day 1+13%28, month 1+13%12, year 19(40+13).
GuestRecord guest(int i) {
    GuestRecord r;
    r[FieldFamilyName] = QStringLiteral("Müller-Şahin") + QString::number(i % 977);
    r[FieldFirstNames] = QStringLiteral("Hans Jürgen");
    r[FieldBirthName] = r[FieldFamilyName];
    r[FieldNickname] = QStringLiteral("Hansi");
    r[FieldBirthDate] = QStringLiteral("%1.%2.19%3")
                            .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                            .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                            .arg(40 + i % 60);
    r[FieldBirthplace] = QStringLiteral("Gelsenkirchen");
    r[FieldPostcode] = QStringLiteral("45879");
    r[FieldTown] = QStringLiteral("Gelsenkirchen");
    r[FieldStreet] = QStringLiteral("Bahnhofstraße");
    r[FieldPhone] = QStringLiteral("0209 1234567 Kaffee");
    r[FieldHouseNumber] = QStringLiteral("12a");
    r[FieldDocument] = QStringLiteral("Personalausweis");
    r[FieldBlockReason] = i % 10 == 0 ? QStringLiteral("Selbstsperre123auf123Wunsch") : QString();
    r[FieldStatus] = QStringLiteral("01.02.2020;AB12C;%1;-").arg(i % 10 == 0 ? 3 : 0);
    r[FieldIndex] = QStringLiteral("IDX%1").arg(i);
    Escape_Fields(r);
    return r;
}

const QStringList& encodedFile() {
    // Encoded once, on first call, with a fixed key-digit sequence, so the decode benchmark times
    // only decoding.
    static const QStringList lines = [] {
        QStringList out;
        out.reserve(kGuests);
        SequenceKeyDigits keys{3, 1, 4, 1, 5, 9, 2, 6};
        for (int i = 0; i < kGuests; ++i) {
            GuestRecord r = guest(i);
            out.append(Encode_Record(r, kAccount, kBranch, QDate(2026, 12, 15), keys).recordLine);
        }
        return out;
    }();
    return lines;
}

void BM_EncodeBranchFile(benchmark::State& state) {
    // The records are built before the timed loop; each iteration encodes all of them with random
    // key digits.
    std::vector<GuestRecord> records;
    records.reserve(kGuests);
    for (int i = 0; i < kGuests; ++i)
        records.push_back(guest(i));
    RandomKeyDigits keys;
    for (auto _ : state) {
        for (GuestRecord& r : records)
            benchmark::DoNotOptimize(Encode_Record(r, kAccount, kBranch, QDate(2026, 12, 15), keys));
    }
    state.SetItemsProcessed(state.iterations() * kGuests);
}
BENCHMARK(BM_EncodeBranchFile)->Unit(benchmark::kMillisecond);

void BM_DecodeBranchFile(benchmark::State& state) {
    const QStringList& lines = encodedFile();
    // The digit is derived from the same account the lines were encoded with.
    const int digit = accountKeyDigit(kAccount);
    for (auto _ : state) {
        for (const QString& line : lines)
            benchmark::DoNotOptimize(Decode_RecordLine(line, digit));
    }
    state.SetItemsProcessed(state.iterations() * kGuests);
}
BENCHMARK(BM_DecodeBranchFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
