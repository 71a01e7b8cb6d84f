/*
 * Turns a month's admission log for one branch into what the log window shows: picker entries and
 * periods, the log file path, the kept lines, the counts, the name lists and the chart axes. The
 * file bytes are kept once in LogLines, and each kept line is an offset and length into them.
 * countLog splits every line at underscores into guest, date, time and result. It tallies them per
 * day and per hour and uses SeenKeys to record the first and second sighting of each guest/result
 * pair in gastlist and gastwlist. nameList later matches those keys against the guest list by
 * index number, and the chart helpers build date and weekday picker entries and rounded axis
 * ranges.
 */
#include "logs/log_rules.h"

#include "core/cp1252.h"
#include "records/token_table.h"

#include <QHash>
#include <QLatin1StringView>

#include <bit>
#include <cmath>
#include <cstring>

namespace korvalo {

namespace {

// The lowest year yearEntries offers.
constexpr int kFirstYear = 2013;

// Month and year are not zero-padded, so 8 and 2024 give "8 / 2024"; quickPeriod and
// parsePeriodLabel split this text at " / ".
QString entryFor(int month, int year) {
    return QString::number(month) + QStringLiteral(" / ") + QString::number(year);
}

} // namespace

// ---- Periods ---------------------------------------------------------------------

QStringList quickPeriodEntries(const QDate& today) {
    // Three fixed rows come first, then the months of the current year that lie before the
    // vorletzter Monat, newest first. In May the loop runs i = 2 and 1; from January to March it
    // adds nothing.
    QStringList entries{QStringLiteral("laufender Monat"), QStringLiteral("letzter Monat"),
                        QStringLiteral("vorletzter Monat")};
    for (int i = today.month() - 3; i >= 1; --i)
        entries << entryFor(i, today.year());
    return entries;
}

// Rows 0 to 2 are worked out from today; any other row is read back from the entry text.
std::optional<LogPeriod> quickPeriod(int row, QStringView entry, const QDate& today) {
    const int m = today.month();
    const int y = today.year();
    switch (row) {
    case 0:
        return LogPeriod{y, m};
    case 1:
        // In January the previous month is December of the year before.
        return m > 1 ? LogPeriod{y, m - 1} : LogPeriod{y - 1, 12};
    case 2:
        // m + 10 covers the year wrap: January gives November and February gives December, both of
        // the year before.
        return m >= 3 ? LogPeriod{y, m - 2} : LogPeriod{y - 1, m + 10};
    default:
        break;
    }
    // The year part is not range-checked; only a missing separator, non-numeric parts or a month
    // outside 1 to 12 give nullopt.
    const qsizetype cut = entry.indexOf(QLatin1StringView(" / "));
    if (cut < 0)
        return std::nullopt;
    bool monthOk = false;
    bool yearOk = false;
    const int month = entry.first(cut).toInt(&monthOk);
    const int year = entry.sliced(cut + 3).toInt(&yearOk);
    if (!monthOk || !yearOk || month < 1 || month > 12)
        return std::nullopt;
    return LogPeriod{year, month};
}

QStringList yearEntries(const QDate& today) {
    QStringList years;
    // Runs from last year down to kFirstYear, so the current year is never listed, and the list is
    // empty once today's year minus one is below kFirstYear.
    for (int year = today.year() - 1; year >= kFirstYear; --year)
        years << QString::number(year);
    return years;
}

const QStringList& monthNames() {
    // Built once on first call; index 0 is Januar.
    static const QStringList names{
        QStringLiteral("Januar"),  QStringLiteral("Februar"),  QStringLiteral("März"),
        QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
        QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    return names;
}

QString periodLabel(const LogPeriod& period) {
    // Month 8 of 2024 gives "Monat - 8 / 2024", the form parsePeriodLabel reads back.
    return QStringLiteral("Monat - ") + entryFor(period.month, period.year);
}

std::optional<LogPeriod> parsePeriodLabel(QStringView label) {
    // Traced on "Monat - 8 / 2024" (16 characters): the slash is at 10, a blank at 9, the scan
    // moves from 9 back to 8 over the digit "8", and the year is taken from the four characters at
    // 12 to 15.
    const qsizetype slash = label.indexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    // "... 8 / 2024": the number ends at the blank before the slash.
    if (slash < 2 || label[slash - 1] != u' ')
        return std::nullopt;
    qsizetype from = slash - 1;
    // The scan takes at most two digits, so only the last two digits of a longer number reach
    // toInt.
    while (from > 0 && label[from - 1].isDigit() && slash - 1 - from < 2)
        --from;
    bool monthOk = false;
    const int month = label.sliced(from, slash - 1 - from).toInt(&monthOk);
    // After the slash a blank and four more characters are needed; any text after the four year
    // characters is ignored.
    if (slash + 6 > label.size() || label[slash + 1] != u' ')
        return std::nullopt;
    bool yearOk = false;
    const int year = label.sliced(slash + 2, 4).toInt(&yearOk);
    if (!monthOk || !yearOk || month < 1 || month > 12)
        return std::nullopt;
    return LogPeriod{year, month};
}

QString logFilePath(const LogPeriod& period, QStringView branchKey) {
    // Month 8 of 2024 for branch key K gives "log/2024_8_K.ini"; the month is not zero-padded.
    return QStringLiteral("log/%1_%2_").arg(period.year).arg(period.month) + branchKey.toString() +
           QStringLiteral(".ini");
}

// ---- Lines -----------------------------------------------------------------------

int leadingNumber(QByteArrayView field) {
    // Only the first two bytes are read, so a date "05.08.2024" gives the day 5 and a time "14:30"
    // the hour 14. Blanks and a sign use up that window: " 7" gives 7 and "+" alone gives 0, as
    // does an empty field.
    const qsizetype size = qMin<qsizetype>(2, field.size());
    qsizetype i = 0;
    while (i < size && field[i] == ' ')
        ++i;
    bool negative = false;
    if (i < size && (field[i] == '-' || field[i] == '+')) {
        negative = field[i] == '-';
        ++i;
    }
    int value = 0;
    while (i < size && field[i] >= '0' && field[i] <= '9') {
        value = value * 10 + (field[i] - '0');
        ++i;
    }
    return negative ? -value : value;
}

bool isLogLine(QByteArrayView line) {
    // Lines of 10 bytes or fewer and any line with '<' are dropped by fromFileBytes and are never
    // counted.
    return line.size() > 10 && !line.contains('<');
}

QByteArrayView logField(QByteArrayView line, int index) {
    // The field index counts underscores; if the line has fewer fields, the result is an empty
    // view, and the last field runs to the line's end.
    qsizetype from = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype next = line.indexOf('_', from);
        if (next < 0)
            return {};
        from = next + 1;
    }
    const qsizetype end = line.indexOf('_', from);
    return end < 0 ? line.sliced(from) : line.sliced(from, end - from);
}

LogLines LogLines::fromFileBytes(QByteArray bytes) {
    LogLines lines;
    // The bytes are moved in and kept, and every span is an offset into them, so the spans stay
    // valid for as long as this LogLines lives.
    lines.m_bytes = std::move(bytes);
    const char* const begin = lines.m_bytes.constData();
    const char* const end = begin + lines.m_bytes.size();
    // Reserves capacity only, guessing one line per 40 bytes.
    lines.m_spans.reserve(size_t(lines.m_bytes.size() / 40 + 1));
    const char* from = begin;
    while (from < end) {
        // The line ends at the first CR or LF.
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', size_t(end - from)));
        const char* stop = lf ? lf : end;
        // CR is looked for only before the LF, so a lone CR also ends a line, and the text after
        // it up to the LF becomes the next line.
        const char* cr = static_cast<const char*>(std::memchr(from, '\r', size_t(stop - from)));
        const char* lineEnd = cr ? cr : stop;
        const qsizetype length = lineEnd - from;
        if (isLogLine(QByteArrayView(from, length)))
            lines.m_spans.push_back({from - begin, length});
        // CR LF skips both bytes; a lone CR or LF skips one.
        if (cr && cr + 1 < end && cr[1] == '\n')
            from = cr + 2;
        else
            from = lineEnd + 1;
    }
    return lines;
}

LogLines LogLines::fromLines(const QStringList& lines) {
    // Joined with LF and encoded as CP1252, so the same length and '<' filter applies as for file
    // bytes.
    return fromFileBytes(toCp1252(lines.join(u'\n')));
}

QString LogLines::text(qsizetype i) const {
    return fromCp1252(at(i));
}

QStringList LogLines::toStringList() const {
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out << text(i);
    return out;
}

// ---- Counting ----------------------------------------------------------------------

QString VisitKey::text() const {
    // Decodes both parts from CP1252 and joins them as "guest_result".
    return fromCp1252(guest) + u'_' + fromCp1252(result);
}

size_t qHash(const VisitKey& key, size_t seed) noexcept {
    // Serves Qt hash containers; SeenKeys uses keyHash instead.
    return qHashMulti(seed, key.guest, key.result);
}

namespace {

// The four fields a line is counted by; missing ones are empty.
struct LineFields {
    QByteArrayView guest;
    QByteArrayView date;
    QByteArrayView time;
    QByteArrayView result;
};

// "G_05.08.2024_14:30_1" gives guest G, date 05.08.2024, time 14:30 and result 1. With fewer
// underscores the later fields stay empty, and anything after a fourth underscore is ignored.
LineFields splitLine(QByteArrayView line) {
    LineFields f;
    QByteArrayView* slots[] = {&f.guest, &f.date, &f.time, &f.result};
    const char* from = line.data();
    const char* const end = from + line.size();
    for (int i = 0; i < 4; ++i) {
        const char* bar = static_cast<const char*>(std::memchr(from, '_', size_t(end - from)));
        if (!bar) {
            *slots[i] = QByteArrayView(from, end - from);
            break;
        }
        *slots[i] = QByteArrayView(from, bar - from);
        from = bar + 1;
    }
    return f;
}

bool isAdmitted(QByteArrayView result) {
    // Only a result of exactly "1" counts as admitted and only "0" as refused; "10", an empty
    // field and anything else are neither.
    return result.size() == 1 && result[0] == '1';
}
bool isRefused(QByteArrayView result) {
    return result.size() == 1 && result[0] == '0';
}

// 64-bit hash of a key's two parts (multiply and rotate over 8-byte words).
quint64 keyHash(QByteArrayView guest, QByteArrayView result) {
    constexpr quint64 kMul = 0x9E3779B97F4A7C15ull;
    // The length is mixed in because the tail word is zero-padded: without it, "a" and "a"
    // followed by a zero byte would hash alike.
    quint64 h = quint64(guest.size()) * kMul;
    const char* p = guest.data();
    qsizetype left = guest.size();
    while (left >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        h = (std::rotl(h, 29) ^ word) * kMul;
        p += 8;
        left -= 8;
    }
    quint64 tail = 0;
    // Copies the last 0 to 7 bytes into a zeroed word.
    std::memcpy(&tail, p, size_t(left));
    h = (std::rotl(h, 29) ^ tail) * kMul;
    for (char ch : result)
        h = (std::rotl(h, 29) ^ quint8(ch)) * kMul;
    // Folds the high half into the low bits, which choose the slot; the high 32 bits stay as they
    // are and become the slot tag.
    return h ^ (h >> 32);
}

// How often each key was seen (1, or 2 for twice and more). Open addressing over a
// power-of-two table whose slots carry part of the hash; the keys are compared
// against a compact copy of their bytes, not the whole log, so a look-up stays
// within a small part of memory.
class SeenKeys {
public:
    // Starts with 4096 free slots.
    SeenKeys() { grow(); }

    // Hints that a look-up of hash follows soon: its first slot, and once that is
    // at hand, the entry and key bytes it names.
    void prefetchSlot(quint64 hash) const {
        // The first slot is the hash's low bits masked by the power-of-two table size, as in
        // see().
        __builtin_prefetch(&m_slots[size_t(hash) & (m_slots.size() - 1)]);
    }
    void prefetchEntry(quint64 hash) const {
        // Only the first slot is checked; a key that sits further along the probe chain is not
        // fetched ahead. Either way only memory timing changes, not results.
        const Slot& slot = m_slots[size_t(hash) & (m_slots.size() - 1)];
        if (slot.entry != 0 && slot.tag == quint32(hash >> 32)) {
            const Entry& e = m_entries[slot.entry - 1];
            __builtin_prefetch(&e);
            __builtin_prefetch(m_bytes.constData() + e.offset);
        }
    }

    // 1 for a key not seen before, 2 for the second time, 0 afterwards; hash is
    // keyHash of the key.
    int see(const VisitKey& key, quint64 hash) {
        // Keeps at most half of the slots used, so the probe loop always reaches a free slot and
        // ends. With 4096 slots, the call that finds 2048 entries grows the table to 8192, even
        // when the key is already present.
        if ((m_entries.size() + 1) * 2 > m_slots.size())
            grow();
        const quint32 tag = quint32(hash >> 32);
        const size_t mask = m_slots.size() - 1;
        // Linear probing: a taken slot sends the search on to the next one, wrapping at the end.
        for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.entry == 0) {
                // The entry number is stored plus one so that 0 can mark a free slot.
                slot = {tag, quint32(m_entries.size() + 1)};
                m_entries.push_back({hash, quint32(m_bytes.size()), quint32(key.guest.size()),
                                     quint32(key.result.size()), 1});
                // Guest and result bytes are copied next to each other; offset and guestSize find
                // them again.
                m_bytes.append(key.guest);
                m_bytes.append(key.result);
                return 1;
            }
            // The tag is a cheap first filter before the entry is read.
            if (slot.tag != tag)
                continue;
            Entry& e = m_entries[slot.entry - 1];
            // The full hash and both sizes must match before any bytes are compared.
            if (e.hash != hash || e.guestSize != quint32(key.guest.size()) ||
                e.resultSize != quint32(key.result.size()))
                continue;
            const char* stored = m_bytes.constData() + e.offset;
            if (std::memcmp(stored, key.guest.data(), size_t(key.guest.size())) != 0 ||
                std::memcmp(stored + e.guestSize, key.result.data(), size_t(key.result.size())) != 0)
                continue;
            // The count stops at 2, so the third and later sightings return 0.
            if (e.seen == 1) {
                e.seen = 2;
                return 2;
            }
            return 0;
        }
    }

private:
    struct Slot {
        quint32 tag;
        quint32 entry; // 0: free, else index + 1
    };
    struct Entry {
        quint64 hash;
        quint32 offset;
        quint32 guestSize;
        quint32 resultSize;
        quint32 seen;
    };
    void grow() {
        // Doubling keeps the size a power of two, which the masks need. Entries are placed again
        // from their stored hashes, without reading their key bytes.
        const size_t size = m_slots.empty() ? 4096 : m_slots.size() * 2;
        m_slots.assign(size, Slot{0, 0});
        const size_t mask = size - 1;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            size_t at = size_t(m_entries[i].hash) & mask;
            while (m_slots[at].entry != 0)
                at = (at + 1) & mask;
            m_slots[at] = {quint32(m_entries[i].hash >> 32), quint32(i + 1)};
        }
    }
    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
    QByteArray m_bytes;
};

} // namespace

LogCounts countLog(const LogLines& lines) {
    LogCounts c;
    // Totals count every kept line, including those whose day or hour falls outside the slots.
    c.checks = lines.size();
    SeenKeys seen;
    // Lines go in blocks: the fields and key hashes of a block first, with the table
    // places they need fetched ahead, then the counting. The look-ups of a block then
    // wait for memory together instead of one after the other.
    constexpr qsizetype kBlock = 32;
    std::array<LineFields, kBlock> fields;
    std::array<quint64, kBlock> hashes;
    for (qsizetype from = 0; from < lines.size(); from += kBlock) {
        // The last block may be shorter than kBlock.
        const qsizetype count = qMin(kBlock, lines.size() - from);
        for (qsizetype j = 0; j < count; ++j) {
            fields[size_t(j)] = splitLine(lines.at(from + j));
            hashes[size_t(j)] = keyHash(fields[size_t(j)].guest, fields[size_t(j)].result);
            seen.prefetchSlot(hashes[size_t(j)]);
        }
        // A second pass, so that each entry is fetched once its slot has had time to arrive.
        for (qsizetype j = 0; j < count; ++j)
            seen.prefetchEntry(hashes[size_t(j)]);
        for (qsizetype j = 0; j < count; ++j) {
            const LineFields& f = fields[size_t(j)];
            const bool admitted = isAdmitted(f.result);
            const bool refused = isRefused(f.result);
            // A day outside 0 to kDaySlots - 1 is left out of the per-day arrays but still counts
            // in the admitted and refused totals below.
            const int day = leadingNumber(f.date);
            if (day >= 0 && day < kDaySlots) {
                if (admitted)
                    ++c.admittedPerDay[size_t(day)];
                else if (refused)
                    ++c.refusedPerDay[size_t(day)];
            }
            const int hour = leadingNumber(f.time);
            if (hour >= 0 && hour < kHourSlots)
                ++c.checksPerHour[size_t(hour)];
            if (admitted)
                ++c.admitted;
            else if (refused)
                ++c.refused;

            const VisitKey key{f.guest, f.result};
            // gastlist gets each distinct key in order of first sighting, and gastwlist each key
            // seen at least twice, in order of its second sighting. A guest with both results
            // forms two keys and can appear in both counters.
            switch (seen.see(key, hashes[size_t(j)])) {
            case 1:
                c.gastlist.append(key);
                break;
            case 2:
                c.gastwlist.append(key);
                break;
            default:
                break;
            }
        }
    }
    // These two counts are over distinct keys, not lines.
    for (const VisitKey& key : std::as_const(c.gastlist)) {
        if (isAdmitted(key.result))
            ++c.withoutBlock;
        else if (isRefused(key.result))
            ++c.withBlock;
    }
    return c;
}

std::array<qint64, 24> hourCountsOn(const LogLines& lines, QStringView date) {
    // Wraps the list form for one date and returns its only row.
    return hourCountsOn(lines, QStringList{date.toString()}).value(0);
}

QList<std::array<qint64, 24>> hourCountsOn(const LogLines& lines, const QStringList& dates) {
    QList<std::array<qint64, 24>> counts(dates.size(), std::array<qint64, 24>{});
    QList<QByteArray> dateBytes;
    for (const QString& date : dates)
        dateBytes << toCp1252(date);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LineFields f = splitLine(lines.at(i));
        for (qsizetype j = 0; j < dateBytes.size(); ++j) {
            if (f.date != dateBytes.at(j))
                continue;
            const int hour = leadingNumber(f.time);
            // Hours outside 0 to 23 are dropped.
            if (hour >= 0 && hour < 24)
                ++counts[j][size_t(hour)];
        }
    }
    return counts;
}

// ---- Name lists --------------------------------------------------------------------

QString listedName(const DecodedGuest& guest) {
    const auto shown = [](QStringView field) {
        // The text "xy" is shown as empty, and fields for which mayHoldToken holds go through
        // Decode_Tokens.
        if (field == QLatin1StringView("xy"))
            return QString();
        return mayHoldToken(field) ? Decode_Tokens(field) : field.toString();
    };
    // Family name, first names and birth date are joined by single blanks, so an empty field
    // leaves two blanks together.
    return shown(guest.field(FieldFamilyName)) + u' ' + shown(guest.field(FieldFirstNames)) + u' ' +
           shown(guest.field(FieldBirthDate));
}

NameList nameList(NameGroup group, const LogCounts& counts, const GuestList& guests) {
    NameList list;
    // The length of the dash line added below: 47 for ALLE, 27 for the other groups.
    int dashes = 27;
    // Blocked and NotBlocked filter gastlist by result, ALLE takes all of it, and Returning takes
    // gastwlist unfiltered.
    const QList<VisitKey>* source = &counts.gastlist;
    switch (group) {
    case NameGroup::All:
        list.heading = QStringLiteral("Namen - Gäste - ALLE");
        dashes = 47;
        break;
    case NameGroup::Blocked:
        list.heading = QStringLiteral("Namen - gesperrte Gäste");
        break;
    case NameGroup::NotBlocked:
        list.heading = QStringLiteral("Namen - Gäste nicht gesperrt");
        break;
    case NameGroup::Returning:
        list.heading = QStringLiteral("Namen - wiederkehrende Gäste");
        source = &counts.gastwlist;
        break;
    }

    // The first guest of each index number.
    QHash<QStringView, qsizetype> byIndex;
    // The keys are views into the guests' index text, so guests must outlive byIndex. When an
    // index repeats, the first guest keeps it.
    byIndex.reserve(guests.size());
    for (qsizetype i = 0; i < guests.size(); ++i) {
        const QStringView index = guests.at(i).index();
        if (!byIndex.contains(index))
            byIndex.insert(index, i);
    }

    qint64 wanted = 0;
    for (const VisitKey& key : *source) {
        if (group == NameGroup::Blocked && !isRefused(key.result))
            continue;
        if (group == NameGroup::NotBlocked && !isAdmitted(key.result))
            continue;
        ++wanted;
        const QString guest = fromCp1252(key.guest);
        // The key's guest bytes are decoded and matched against the index text.
        const auto found = byIndex.constFind(QStringView(guest));
        if (found != byIndex.cend())
            list.lines << listedName(guests.at(*found));
    }
    const qint64 found = list.lines.size();
    // 10 wanted keys with 7 found names add a dash line and "3 Spieler aus anderen Filialen".
    if (found < wanted) {
        list.lines << QString(dashes, u'-');
        list.lines << QString::number(wanted - found) + QStringLiteral(" Spieler aus anderen Filialen");
    }
    return list;
}

// ---- Charts ------------------------------------------------------------------------

QString hourLabel(int hour) {
    // 7 gives "07:00".
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

QString datePickerWeekday(int weekdayNumber) {
    static const QStringList names{QStringLiteral("Sonntag"),    QStringLiteral("Montag"),
                                   QStringLiteral("Dienstag"),   QStringLiteral("Mittwoch"),
                                   QStringLiteral("Donnerstag"), QStringLiteral("Freitag"),
                                   QStringLiteral("Samstag")};
    // 1 is Sonntag and 7 is Samstag; any other number gives an empty string through value().
    return names.value(weekdayNumber - 1);
}

const QStringList& weekdayPickerNames() {
    // Row 0 is Montag; weekdayDates maps these rows to picker numbers.
    static const QStringList names{QStringLiteral("Montag"),   QStringLiteral("Dienstag"),
                                   QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"),
                                   QStringLiteral("Freitag"),  QStringLiteral("Samstag"),
                                   QStringLiteral("Sonntag")};
    return names;
}

QStringList dateEntries(const LogPeriod& period) {
    QStringList entries;
    // Stops at the first invalid day, so February gives 28 or 29 entries, and an invalid period
    // gives none.
    for (int d = 1; d <= 31; ++d) {
        const QDate date(period.year, period.month, d);
        if (!date.isValid())
            break;
        // Qt counts Monday 1 to Sunday 7; the picker Sunday 1 to Saturday 7.
        const int number = date.dayOfWeek() % 7 + 1;
        // A Monday (Qt 1) gets 1 % 7 + 1 = 2 and the entry "dd.MM.yyyy, Montag - 2"; a Sunday (Qt
        // 7) gets 1.
        entries << date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(", ") +
                       datePickerWeekday(number) + QStringLiteral(" - ") + QString::number(number);
    }
    return entries;
}

QStringList weekdayDates(const QStringList& dateEntries, int weekdayRow) {
    // Turns a weekdayPickerNames row into a dateEntries number: row 0 (Montag) gives 2, and row 6
    // (Sonntag) gives 8 - 7 = 1.
    int w = weekdayRow + 2;
    if (w > 7)
        w -= 7;
    const QString mark = QStringLiteral("- ") + QString::number(w);
    QStringList dates;
    for (const QString& entry : dateEntries) {
        // Keeps the text before the comma, i.e. the "dd.MM.yyyy" date.
        if (entry.contains(mark))
            dates << entry.left(entry.indexOf(u','));
    }
    return dates;
}

QString weekdayLabel(QStringView weekdayName, const QStringList& dates) {
    QString label = weekdayName.toString() + QStringLiteral(" - ");
    // Every date but the last is cut to its first two characters, the day: 05.08.2024 and
    // 12.08.2024 give "Montag - 05 / 12.08.2024".
    for (qsizetype i = 0; i + 1 < dates.size(); ++i)
        label += dates.at(i).left(2) + QStringLiteral(" / ");
    if (!dates.isEmpty())
        label += dates.last();
    return label;
}

CountAxis countAxis(double maxValue) {
    // A maximum of 37 tries 1 and 2 (too many steps), then 5 (7.4 steps), rounds up to 8 steps and
    // gives a range of 40 with 9 ticks. Zero or a negative value gives a range of 1 with 2 ticks.
    const double top = std::ceil(qMax(1.0, maxValue));
    // The smallest step of 1, 2, 5 times a power of ten that needs at most 10 steps.
    qint64 step = 1;
    for (qint64 power = 1;; power *= 10) {
        const qint64 candidates[] = {power, power * 2, power * 5};
        bool done = false;
        for (qint64 c : candidates) {
            if (top / double(c) <= 10.0) {
                step = c;
                done = true;
                break;
            }
        }
        if (done)
            break;
    }
    const qint64 steps = qint64(std::ceil(top / double(step)));
    return CountAxis{steps * step, int(steps) + 1};
}

AverageAxis averageAxis(double maxValue) {
    // Zero, a negative value or NaN gives a range of 1 with 2 ticks and no decimals.
    if (!(maxValue > 0))
        return AverageAxis{1, 2, 0};
    constexpr int kMostSteps = 5;
    // A maximum of 7.3 gives magnitude 1; factor 1 covers only 5, so the step becomes 2, with 4
    // steps, a range of 8 and 5 ticks. A maximum of 1.1 gives a step of 0.25, a range of 1.25, 6
    // ticks and 2 decimals.
    const double magnitude = std::pow(10.0, std::floor(std::log10(maxValue / kMostSteps)));
    double step = 10 * magnitude;
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        // The small tolerances here and below stop exact multiples, as in a maximum of 10, from
        // moving up by rounding error to a larger step or an extra step.
        if (factor * magnitude * kMostSteps >= maxValue * (1 - 1e-12)) {
            step = factor * magnitude;
            break;
        }
    }
    const int steps = qMax(1, int(std::ceil(maxValue / step - 1e-9)));
    int decimals = 0;
    // The smallest count of decimals, at most 9, that shows the step exactly: 0.25 needs 2.
    while (decimals < 9) {
        const double scaled = step * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * qMax(1.0, scaled))
            break;
        ++decimals;
    }
    return AverageAxis{steps * step, steps + 1, decimals};
}

int daysInPeriod(const LogPeriod& period) {
    const QDate first(period.year, period.month, 1);
    // An invalid period falls back to 31 days.
    return first.isValid() ? first.daysInMonth() : 31;
}

} // namespace korvalo
