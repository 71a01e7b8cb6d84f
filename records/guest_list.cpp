#include "records/guest_list.h"

#include "core/cp1252.h"
#include "records/branch_registry.h"
#include "records/record_status.h"
#include "records/token_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

namespace korvalo {

namespace {

constexpr qsizetype kMinLineLength = 11; // shorter lines are no records
constexpr qsizetype kResultGap = 40;

const QString& resultGap() {
    static const QString gap(kResultGap, u' ');
    return gap;
}

// Large lists are worked on in two halves at once, the second half on a helper
// thread; the caller waits for both, so nothing outlives the call. Each half only
// reads shared input and writes its own output.
constexpr qsizetype kSplitFrom = 20000;
// A part of a file read piece by piece is split from fewer lines: the decoding of a
// line costs far more than the sorting.
constexpr qsizetype kSplitPartFrom = 2000;

template <typename Work> void inTwoHalves(qsizetype n, Work&& work, qsizetype splitFrom = kSplitFrom) {
    if (n < splitFrom || std::thread::hardware_concurrency() < 2) {
        work(0, n, 0);
        return;
    }
    const qsizetype mid = n / 2;
    std::thread helper;
    try {
        helper = std::thread([&] { work(mid, n, 1); });
    } catch (const std::system_error&) {
        work(mid, n, 1); // no thread to be had: one half after the other
    }
    work(0, mid, 0);
    if (helper.joinable())
        helper.join();
}

bool lessByText(const QString& a, const QString& b) {
    return listTextLess(a, b);
}

// Two lists sorted in list order as one.
template <typename List, typename Less> List mergeSorted(List& a, List& b, Less less) {
    if (b.isEmpty())
        return std::move(a);
    if (a.isEmpty())
        return std::move(b);
    List merged;
    merged.reserve(a.size() + b.size());
    std::merge(std::make_move_iterator(a.begin()), std::make_move_iterator(a.end()),
               std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()),
               std::back_inserter(merged), less);
    return merged;
}

bool isAscii(QByteArrayView line) {
    const char* p = line.data();
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 chunk;
        std::memcpy(&chunk, p + i, 8);
        if (chunk & 0x8080808080808080ull)
            return false;
    }
    for (; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    }
    return true;
}

// The raw lines of a file as views into its bytes (or into a copy for the few
// lines that carry "%20"), sorted as readRawLines sorts them and without duplicates.
struct RawLineViews {
    std::vector<QByteArray> replaced; // lines with "%20" turned into blanks
    std::vector<QByteArrayView> lines;
    bool stopped = false; // a line with "<" ended the scan
};

// The raw lines of a file in file order, duplicates included.
RawLineViews scanRawLines(QByteArrayView fileBytes) {
    RawLineViews raw;
    raw.lines.reserve(size_t(fileBytes.size() / 256 + 16));
    const char* p = fileBytes.data();
    const char* const end = p + fileBytes.size();
    // A line ends at LF, CR LF or a lone CR. The next LF and the next CR are looked
    // up only once p has passed them, so each byte is searched once either way.
    // An empty file has no data pointer at all, which memchr must not get.
    const auto next = [end](const char* from, char c) {
        if (from == end)
            return end;
        const void* hit = std::memchr(from, c, size_t(end - from));
        return hit ? static_cast<const char*>(hit) : end;
    };
    const char* lf = next(p, '\n');
    const char* cr = next(p, '\r');
    while (p < end) {
        if (lf < p)
            lf = next(p, '\n');
        if (cr < p)
            cr = next(p, '\r');
        const char* lineEnd = std::min(lf, cr);
        const QByteArrayView line(p, lineEnd - p);
        if (line.size() >= kMinLineLength) {
            if (std::memchr(line.data(), '<', size_t(line.size()))) {
                raw.stopped = true;
                break; // the rest is an error page
            }
            if (std::memchr(line.data(), '%', size_t(line.size())) && line.contains(QByteArrayView("%20"))) {
                QByteArray text = line.toByteArray();
                text.replace(QByteArrayView("%20"), QByteArrayView(" "));
                raw.replaced.push_back(std::move(text));
                raw.lines.emplace_back(raw.replaced.back());
            } else {
                raw.lines.push_back(line);
            }
        }
        if (lineEnd == end)
            break;
        p = lineEnd + ((*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') ? 2 : 1);
    }

    return raw;
}

// The raw lines of readRawLines: sorted (listBytesLess) and without duplicates.
RawLineViews collectRawLines(QByteArrayView fileBytes) {
    RawLineViews raw = scanRawLines(fileBytes);
    // Sorted by listBytesLess, the two halves at once, then merged; identical lines
    // then lie next to each other.
    std::vector<QByteArrayView> halves[2];
    const qsizetype count = qsizetype(raw.lines.size());
    inTwoHalves(count, [&](qsizetype from, qsizetype to, int half) {
        halves[half].assign(raw.lines.begin() + from, raw.lines.begin() + to);
        sortListBytes(halves[half]);
    });
    std::vector<QByteArrayView> sorted;
    sorted.reserve(raw.lines.size());
    std::merge(halves[0].begin(), halves[0].end(), halves[1].begin(), halves[1].end(),
               std::back_inserter(sorted), listBytesLess);
    raw.lines.clear();
    for (QByteArrayView line : sorted) {
        if (raw.lines.empty() || raw.lines.back() != line)
            raw.lines.push_back(line);
    }
    return raw;
}

QString lineText(QByteArrayView line) {
    // Record lines are digits and "-": ASCII reads the same in every code page.
    return isAscii(line) ? QString::fromLatin1(line) : fromCp1252(line);
}

// The guests of lines from to to (excluded), lines given as text or as bytes; the
// lines that are no record counted.
template <typename Lines>
void decodeRange(const Lines& lines, qsizetype from, qsizetype to, int accountDigit, DecodedGuests& out) {
    out.guests.reserve(out.guests.size() + to - from);
    for (qsizetype i = from; i < to; ++i) {
        std::optional<DecodedGuest> guest = Decode_RecordLine(lines[size_t(i)], accountDigit);
        if (guest)
            out.guests.append(std::move(*guest));
        else
            ++out.skipped;
    }
}

// decodeGuestList on lines given as text or as bytes.
template <typename Lines> DecodedGuests decodeLines(const Lines& lines, qsizetype count, int accountDigit) {
    DecodedGuests halves[2];
    inTwoHalves(count, [&](qsizetype from, qsizetype to, int half) {
        decodeRange(lines, from, to, accountDigit, halves[half]);
        sortGuests(halves[half].guests);
    });
    DecodedGuests result;
    result.guests = mergeSorted(halves[0].guests, halves[1].guests, guestLess);
    result.skipped = halves[0].skipped + halves[1].skipped;
    return result;
}

QStringView withoutXy(QStringView field) {
    return field == QLatin1StringView("xy") ? QStringView() : field;
}

// The display text into text (emptied first; its room is kept for the next one).
void writeDisplayText(QString& text, QStringView family, QStringView first, QStringView birth,
                      QStringView town) {
    // Only a field that is just "xy" (the editor's empty placeholder) shows empty;
    // "xy" inside a name ("Roxy") stays.
    text.resize(0);
    text += withoutXy(family);
    text += u' ';
    text += withoutXy(first);
    text += u' ';
    text += withoutXy(birth);
    text += u' ';
    text += withoutXy(town);
    if (mayHoldToken(text))
        text = Decode_Tokens(text);
}

QString makeDisplayText(QStringView family, QStringView first, QStringView birth, QStringView town) {
    QString text;
    // Room for the result entry the display text usually becomes.
    text.reserve(family.size() + first.size() + birth.size() + town.size() + 3 + kResultGap + 24);
    writeDisplayText(text, family, first, birth, town);
    return text;
}

} // namespace

QStringList readRawLines(QByteArrayView fileBytes) {
    const RawLineViews raw = collectRawLines(fileBytes);
    QStringList lines(qsizetype(raw.lines.size()));
    QString* out = lines.data();
    inTwoHalves(lines.size(), [&](qsizetype from, qsizetype to, int) {
        for (qsizetype i = from; i < to; ++i)
            out[i] = lineText(raw.lines[size_t(i)]);
    });
    return lines;
}

DecodedGuests decodeGuestList(const QStringList& rawLines, int accountDigit) {
    return decodeLines(rawLines, rawLines.size(), accountDigit);
}

DecodedGuests readGuestFile(QByteArrayView fileBytes, int accountDigit) {
    GuestFileReader reader(accountDigit);
    reader.add(fileBytes);
    return reader.finish();
}

ContentKey contentKey(QByteArrayView bytes) {
    return {qHash(bytes, size_t(0x243f6a8885a308d3u)), qHash(bytes, size_t(0x9e3779b97f4a7c15u))};
}

bool GuestFileReader::firstTime(const LineKey& key) {
    if (key == LineKey{}) {
        // The empty slot's value: noted apart.
        const bool first = !m_seenEmptyKey;
        m_seenEmptyKey = true;
        return first;
    }
    if ((m_seenCount + 1) * 2 > qsizetype(m_seen.size())) {
        // Half full at most: twice the room, every key placed anew.
        std::vector<LineKey> old(std::max<size_t>(1024, m_seen.size() * 2));
        old.swap(m_seen);
        m_seenCount = 0;
        for (const LineKey& k : old) {
            if (k != LineKey{})
                firstTime(k);
        }
    }
    const size_t mask = m_seen.size() - 1;
    for (size_t i = size_t(key.first) & mask;; i = (i + 1) & mask) {
        if (m_seen[i] == key)
            return false;
        if (m_seen[i] == LineKey{}) {
            m_seen[i] = key;
            ++m_seenCount;
            return true;
        }
    }
}

GuestFileReader::GuestFileReader(int accountDigit) : m_digit(accountDigit) {}

void GuestFileReader::add(QByteArrayView bytes) {
    if (m_stopped || bytes.isEmpty())
        return;
    // Only whole lines are taken; the start of the last one waits for its end.
    qsizetype cut = bytes.size();
    while (cut > 0 && bytes[cut - 1] != '\n' && bytes[cut - 1] != '\r')
        --cut;
    if (cut == 0) {
        m_pending.append(bytes);
        return;
    }
    if (!m_pending.isEmpty()) {
        // The waiting line ends in this part.
        qsizetype end = 0;
        while (bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        m_pending.append(bytes.first(end + 1));
        takeLines(m_pending);
        m_pending.clear();
        if (m_stopped)
            return;
        bytes = bytes.sliced(end + 1);
        cut -= end + 1;
    }
    takeLines(bytes.first(cut));
    if (!m_stopped)
        m_pending.append(bytes.sliced(cut));
}

void GuestFileReader::takeLines(QByteArrayView lines) {
    // A line end split between two parts (CR, then LF) gives an empty line between
    // them, which is skipped as every short line is.
    const RawLineViews raw = scanRawLines(lines);
    m_stopped = raw.stopped;
    // Identical lines are kept once, the first time. Two 64-bit hashes stand for a
    // line, so no earlier part of the file has to stay in memory.
    const size_t n = raw.lines.size();
    std::vector<LineKey> keys(n);
    inTwoHalves(
        qsizetype(n),
        [&](qsizetype from, qsizetype to, int) {
            for (qsizetype i = from; i < to; ++i) {
                const QByteArrayView line = raw.lines[size_t(i)];
                keys[size_t(i)] = contentKey(line);
            }
        },
        kSplitPartFrom);
    std::vector<QByteArrayView> fresh;
    fresh.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (firstTime(keys[i]))
            fresh.push_back(raw.lines[i]);
    }
    DecodedGuests halves[2];
    inTwoHalves(
        qsizetype(fresh.size()),
        [&](qsizetype from, qsizetype to, int half) { decodeRange(fresh, from, to, m_digit, halves[half]); },
        kSplitPartFrom);
    for (DecodedGuests& half : halves) {
        m_decoded.guests.append(std::move(half.guests));
        m_decoded.skipped += half.skipped;
    }
}

DecodedGuests GuestFileReader::finish() {
    if (!m_stopped && !m_pending.isEmpty())
        takeLines(m_pending);
    m_pending.clear();
    m_seen = {};
    m_seenCount = 0;
    // Sorted as two halves at once, then merged.
    GuestList halves[2];
    DecodedGuest* const all = m_decoded.guests.data();
    inTwoHalves(m_decoded.guests.size(), [&](qsizetype from, qsizetype to, int half) {
        const std::vector<quint32> order = listTextOrder(
            to - from, [all, from](quint32 i) -> const QString& { return all[from + i].line(); });
        halves[half].reserve(to - from);
        for (const quint32 i : order)
            halves[half].append(std::move(all[from + i]));
    });
    DecodedGuests result;
    result.guests = mergeSorted(halves[0], halves[1], guestLess);
    result.skipped = m_decoded.skipped;
    m_decoded = {};
    return result;
}

QString displayText(const GuestRecord& record) {
    return makeDisplayText(record[FieldFamilyName], record[FieldFirstNames], record[FieldBirthDate],
                           record[FieldTown]);
}

QString displayText(const DecodedGuest& guest) {
    return makeDisplayText(guest.field(FieldFamilyName), guest.field(FieldFirstNames),
                           guest.field(FieldBirthDate), guest.field(FieldTown));
}

QString resultEntry(const QString& display, const QString& index) {
    return display + resultGap() + index;
}

// The index follows the last run of 40 blanks: a display text may end in a blank
// (no town), the index number holds none.
QString resultEntryIndex(QStringView entry) {
    const qsizetype gap = entry.lastIndexOf(QStringView(resultGap()));
    if (gap < 0)
        return {};
    return entry.sliced(gap + kResultGap).toString();
}

QString resultEntryDisplay(QStringView entry) {
    const qsizetype gap = entry.lastIndexOf(QStringView(resultGap()));
    if (gap < 0)
        return entry.toString();
    return entry.first(gap).toString();
}

QString GuestResultRows::entry(qsizetype row) const {
    const DecodedGuest& g = guest(row);
    return resultEntry(displayText(g), g.index().toString());
}

QStringList GuestResultRows::entries() const {
    QStringList all;
    all.reserve(size());
    for (qsizetype row = 0; row < size(); ++row)
        all.append(entry(row));
    return all;
}

class GuestRowsBuilder {
public:
    static GuestViewLists build(const GuestList& guests, const QDate& today) {
        // The entries are made once to find their order, each half by its own thread,
        // one after the other into one text (no text of its own for each of 100,000
        // entries), and let go again: the rows keep only the order.
        struct Half {
            QString text;                  // the entries one after the other
            std::vector<qsizetype> starts; // where entry i starts; one more: the end
            std::vector<quint32> guestOf;  // the guest of entry i
            std::vector<QString> entries;  // entry i as a view into text, in order
            QStringList blocked;
        };
        Half halves[2];
        inTwoHalves(guests.size(), [&](qsizetype from, qsizetype to, int h) {
            Half& half = halves[h];
            half.starts.reserve(size_t(to - from) + 1);
            half.text.reserve((to - from) * (kResultGap + 48)); // a usual entry's length
            half.guestOf.reserve(size_t(to - from));
            QString display;
            for (qsizetype g = from; g < to; ++g) {
                const DecodedGuest& guest = guests.at(g);
                writeDisplayText(display, guest.field(FieldFamilyName), guest.field(FieldFirstNames),
                                 guest.field(FieldBirthDate), guest.field(FieldTown));
                if (display.size() <= 10)
                    continue;
                if (isBlockInForce(guest.field(FieldStatus), today))
                    half.blocked.append(display);
                half.starts.push_back(half.text.size());
                half.guestOf.push_back(quint32(g));
                half.text += display;
                half.text += resultGap();
                half.text += guest.index();
            }
            half.starts.push_back(half.text.size());
            // Views into the text, which does not change from here on.
            const size_t n = half.guestOf.size();
            std::vector<QString> views;
            views.reserve(n);
            for (size_t i = 0; i < n; ++i)
                views.push_back(QString::fromRawData(half.text.constData() + half.starts[i],
                                                     half.starts[i + 1] - half.starts[i]));
            const std::vector<quint32> order =
                listTextOrder(qsizetype(n), [&views](quint32 i) -> const QString& { return views[i]; });
            half.entries.reserve(n);
            std::vector<quint32> guestOf;
            guestOf.reserve(n);
            for (const quint32 i : order) {
                half.entries.push_back(std::move(views[i]));
                guestOf.push_back(half.guestOf[i]);
            }
            half.guestOf = std::move(guestOf);
            sortListTexts(half.blocked);
        });
        GuestViewLists lists;
        GuestResultRows& rows = lists.results;
        rows.m_guests = guests;
        const Half& a = halves[0];
        const Half& b = halves[1];
        rows.m_order.reserve(a.entries.size() + b.entries.size());
        size_t i = 0;
        size_t j = 0;
        // Like std::merge: on equal entries the first half's comes first.
        while (i < a.entries.size() || j < b.entries.size()) {
            if (j == b.entries.size() || (i < a.entries.size() && !lessByText(b.entries[j], a.entries[i])))
                rows.m_order.push_back(a.guestOf[i++]);
            else
                rows.m_order.push_back(b.guestOf[j++]);
        }
        lists.blocked = mergeSorted(halves[0].blocked, halves[1].blocked, lessByText);
        return lists;
    }
};

GuestViewLists buildGuestViewLists(const GuestList& guests, const QDate& today) {
    return GuestRowsBuilder::build(guests, today);
}

QStringList blockedDisplayTexts(const GuestList& guests, const QDate& today) {
    QStringList blocked;
    for (const DecodedGuest& guest : guests) {
        if (!isBlockInForce(guest.field(FieldStatus), today))
            continue;
        QString display = makeDisplayText(guest.field(FieldFamilyName), guest.field(FieldFirstNames),
                                          guest.field(FieldBirthDate), guest.field(FieldTown));
        if (display.size() > 10)
            blocked.append(std::move(display));
    }
    sortListTexts(blocked);
    return blocked;
}

bool hasResultEntries(const GuestList& guests) {
    return std::any_of(guests.cbegin(), guests.cend(), [](const DecodedGuest& guest) {
        return makeDisplayText(guest.field(FieldFamilyName), guest.field(FieldFirstNames),
                               guest.field(FieldBirthDate), guest.field(FieldTown))
                   .size() > 10;
    });
}

bool guestLess(const DecodedGuest& a, const DecodedGuest& b) {
    return listTextLess(a.line(), b.line());
}

void sortGuests(GuestList& guests) {
    const qsizetype n = guests.size();
    if (n < 2)
        return;
    const std::vector<quint32> order =
        listTextOrder(n, [&guests](quint32 i) -> const QString& { return guests.at(i).line(); });
    GuestList sorted;
    sorted.reserve(n);
    for (const quint32 i : order)
        sorted.append(std::move(guests[i]));
    guests = std::move(sorted);
}

void insertSorted(GuestList& guests, DecodedGuest guest) {
    const auto at = std::upper_bound(guests.begin(), guests.end(), guest, guestLess);
    guests.insert(at, std::move(guest));
}

} // namespace korvalo
