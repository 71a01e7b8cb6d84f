#include "blocks/guest_search.h"

#include "blocks/block_entry.h"
#include "blocks/special_chars.h"
#include "core/cp1252.h"
#include "records/branch_registry.h"
#include "records/guest_list.h"
#include "records/token_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <thread>

namespace korvalo {

namespace {

constexpr int kMaxTrimmedBlanks = 11;

// Case fold of every UTF-16 unit as one Windows-1252 byte; 0 where the folded
// character has no byte (a NUL never occurs in a search).
struct FoldTable {
    std::array<unsigned char, 0x10000> bytes{};
    FoldTable() {
        for (char32_t c = 1; c < 0x10000; ++c) {
            const char32_t folded = QChar::toCaseFolded(c);
            const int byte = folded < 0x10000 ? unicodeToCp1252(char16_t(folded)) : -1;
            bytes[c] = byte > 0 ? static_cast<unsigned char>(byte) : 0;
        }
    }
};

const FoldTable& foldTable() {
    static const FoldTable table;
    return table;
}

// The folded bytes of a text; false when a character has none.
bool foldInto(QStringView text, QByteArray& out) {
    const auto& bytes = foldTable().bytes;
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* p = out.data() + start;
    for (const QChar c : text) {
        const unsigned char b = bytes[c.unicode()];
        if (b == 0) {
            out.resize(start);
            return false;
        }
        *p++ = static_cast<char>(b);
    }
    return true;
}

const char* findIn(const char* from, const char* to, const QByteArray& word) {
    if (to - from < word.size())
        return nullptr;
#if defined(__GLIBC__)
    return static_cast<const char*>(memmem(from, size_t(to - from), word.constData(), size_t(word.size())));
#else
    const char* hit = std::search(from, to, std::boyer_moore_horspool_searcher(word.cbegin(), word.cend()));
    return hit == to ? nullptr : hit;
#endif
}

} // namespace

QString severalGuestsFoundText(qsizetype count) {
    return QStringLiteral("Es wurden ") + QString::number(count) +
           QStringLiteral(" gespeicherte Spieler gefunden. Geben Sie weitere Kriterien ein.");
}

TrimmedSearchText trimSearchText(QStringView text) {
    qsizetype end = text.size();
    for (int i = 0; i < kMaxTrimmedBlanks && end > 0 && text[end - 1] == u' '; ++i)
        --end;
    return {text.first(end).toString(), end != text.size()};
}

QStringList searchWords(QStringView text) {
    QStringList words;
    for (const QStringView word : text.split(u' '))
        words.append(word.toString());
    return words;
}

// ---- GuestSearchIndex --------------------------------------------------------------

namespace {

constexpr std::array<std::pair<char16_t, char16_t>, 6> kUmlauts = {
    std::pair{u'\u00E4', u'a'}, std::pair{u'\u00C4', u'a'}, std::pair{u'\u00F6', u'o'},
    std::pair{u'\u00D6', u'o'}, std::pair{u'\u00FC', u'u'}, std::pair{u'\u00DC', u'u'}};

// searchFold by character; plain: the same with ä ö ü as a o u (the German order's
// view of them), which the index keeps for the lines that hold one.
struct SearchFoldTable {
    std::array<std::array<char16_t, 2>, 0x10000> units{};
    std::array<std::array<char16_t, 2>, 0x10000> plain{};
    SearchFoldTable() {
        for (char32_t c = 0; c < 0x10000; ++c)
            units[c] = collationUnits(char16_t(c));
        for (const auto& [letter, base] : kUmlauts)
            units[letter] = {base, u'e'};
        for (const SpecialChar& special : SpecialCharTable())
            units[special.character] = {char16_t(special.token.front().unicode()), 0};
        plain = units;
        for (const auto& [letter, base] : kUmlauts)
            plain[letter] = {base, 0};
    }
};

bool isUmlaut(char16_t c) {
    return std::any_of(kUmlauts.cbegin(), kUmlauts.cend(), [c](const auto& u) { return u.first == c; });
}

const SearchFoldTable& searchFoldTable() {
    static const SearchFoldTable table;
    return table;
}

} // namespace

namespace {

QString foldWith(QStringView text, const std::array<std::array<char16_t, 2>, 0x10000>& units) {
    QString decoded;
    if (mayHoldToken(text)) {
        decoded = Decode_Tokens(text);
        text = decoded;
    }
    QString out(text.size() * 2, Qt::Uninitialized); // every character gives two at most
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* d = begin;
    for (const QChar c : text) {
        const std::array<char16_t, 2>& mapped = units[c.unicode()];
        *d++ = mapped[0];
        if (mapped[1])
            *d++ = mapped[1];
    }
    out.truncate(d - begin);
    return out;
}

// searchFold with ä ö ü as a o u.
QString plainFold(QStringView text) {
    return foldWith(text, searchFoldTable().plain);
}

} // namespace

QString searchFold(QStringView text) {
    return foldWith(text, searchFoldTable().units);
}

// ---- GuestSearchIndex --------------------------------------------------------------

namespace {

// searchFold and the case fold in one step: the one or two bytes a character becomes
// in the folded view; {0, 0} when one of them has no byte (the line is then compared
// as text).
using FoldedBytes = std::array<std::array<unsigned char, 2>, 0x10000>;

FoldedBytes foldedBytes(const std::array<std::array<char16_t, 2>, 0x10000>& units) {
    FoldedBytes bytes{};
    const auto& fold = foldTable().bytes;
    for (char32_t c = 0; c < 0x10000; ++c) {
        const std::array<char16_t, 2>& u = units[c];
        const unsigned char first = fold[u[0]];
        const unsigned char second = u[1] ? fold[u[1]] : 0;
        if (first != 0 && (u[1] == 0 || second != 0))
            bytes[c] = {first, second};
    }
    return bytes;
}

struct FoldedBytesTable {
    FoldedBytes bytes = foldedBytes(searchFoldTable().units);
    FoldedBytes plain = foldedBytes(searchFoldTable().plain);
    // ä ö ü Ä Ö Ü
    std::array<bool, 0x100> umlaut{};
    FoldedBytesTable() {
        for (char16_t c = 0; c < 0x100; ++c)
            umlaut[c] = isUmlaut(c);
    }
};

const FoldedBytesTable& foldedBytesTable() {
    static const FoldedBytesTable table;
    return table;
}

// The folded bytes of a line (tokens decoded first) by one of the tables; false when
// a character has none. umlaut (when given) tells whether the line holds ä ö or ü;
// plain (when given) gets the line folded with them as a o u in the same pass.
bool foldBytesInto(QStringView line, QByteArray& out, const FoldedBytes& bytes, bool* umlaut = nullptr,
                   QByteArray* plain = nullptr) {
    QString decoded;
    if (mayHoldToken(line)) {
        decoded = Decode_Tokens(line);
        line = decoded;
    }
    const auto& umlauts = foldedBytesTable().umlaut;
    bool seen = false;
    const qsizetype start = out.size();
    out.resize(start + 2 * line.size()); // two bytes a character at most
    char* const begin = out.data() + start;
    char* p = begin;
    // The plain fold differs only where an umlaut gives its "e": written beside.
    char* q = nullptr;
    if (plain) {
        plain->resize(2 * line.size());
        q = plain->data();
    }
    for (const QChar c : line) {
        const std::array<unsigned char, 2>& b = bytes[c.unicode()];
        if (b[0] == 0) {
            out.resize(start);
            if (umlaut) {
                for (const QChar other : line)
                    seen = seen || (other.unicode() < 0x100 && umlauts[other.unicode()]);
                *umlaut = seen;
            }
            return false;
        }
        *p++ = static_cast<char>(b[0]);
        if (q)
            *q++ = static_cast<char>(b[0]);
        if (b[1]) {
            *p++ = static_cast<char>(b[1]);
            const bool isUmlautHere = c.unicode() < 0x100 && umlauts[c.unicode()];
            seen = seen || isUmlautHere;
            if (q && !isUmlautHere)
                *q++ = static_cast<char>(b[1]);
        }
    }
    out.resize(start + (p - begin));
    if (plain)
        plain->resize(q - plain->data());
    if (umlaut)
        *umlaut = seen;
    return true;
}

// Lines the same in two lists: the very same text (shared) or an equal one.
bool sameLine(const DecodedGuest& a, const DecodedGuest& b) {
    return a.line().constData() == b.line().constData() || a.line() == b.line();
}

// More changed lines than this are indexed anew rather than spliced in.
constexpr qsizetype kMaxSplicedLines = 1000;
// Below this many lines the index is built on the calling thread alone (a second
// thread costs less than indexing a few hundred lines).
constexpr qsizetype kMinLinesForTwoThreads = 1000;

} // namespace

bool GuestSearchIndex::Bytes::addLine(qsizetype line, QStringView text, Fold fold, QByteArray* plain) {
    starts.append(this->text.size());
    bool umlaut = false;
    bool fits = true;
    switch (fold) {
    case Fold::Case:
        fits = foldInto(text, this->text);
        break;
    case Fold::Search:
        fits = foldBytesInto(text, this->text, foldedBytesTable().bytes, &umlaut, plain);
        if (!fits && plain)
            plain->clear(); // the line is compared as text: its plain fold too
        break;
    case Fold::Plain:
        fits = foldBytesInto(text, this->text, foldedBytesTable().plain);
        break;
    }
    if (!fits) {
        others.append(line); // searched as text, and empty here
        otherTexts.append(fold == Fold::Case     ? text.toString()
                          : fold == Fold::Search ? searchFold(text)
                                                 : plainFold(text));
    }
    this->text.append('\0');
    return umlaut;
}

void GuestSearchIndex::Bytes::addEmptyLine() {
    starts.append(text.size());
    text.append('\0');
}

void GuestSearchIndex::Bytes::addFolded(QByteArrayView folded) {
    starts.append(text.size());
    text.append(folded);
    text.append('\0');
}

void GuestSearchIndex::Bytes::append(const Bytes& part) {
    const qsizetype shift = text.size();
    text.append(part.text);
    starts.reserve(starts.size() + part.starts.size());
    for (const qsizetype start : part.starts)
        starts.append(start + shift);
    others.append(part.others);
    otherTexts.append(part.otherTexts);
}

QList<qsizetype> GuestSearchIndex::Bytes::linesWith(const QByteArray& word, bool wordFits,
                                                    const QString& wordText) const {
    QList<qsizetype> lines;
    if (wordFits) {
        const char* const base = text.constData();
        const char* const end = base + text.size();
        const char* from = base;
        while (const char* hit = findIn(from, end, word)) {
            // The line holding the hit: the last start at or before it.
            const auto next = std::upper_bound(starts.cbegin(), starts.cend(), hit - base);
            const qsizetype line = (next - starts.cbegin()) - 1;
            lines.append(line);
            from = base + starts.at(line + 1);
        }
    }
    // Lines with characters beyond the code page are compared as text.
    QList<qsizetype> other;
    for (qsizetype i = 0; i < others.size(); ++i) {
        if (otherTexts.at(i).contains(wordText, Qt::CaseInsensitive))
            other.append(others.at(i));
    }
    if (other.isEmpty())
        return lines;
    QList<qsizetype> merged;
    merged.reserve(lines.size() + other.size());
    std::merge(lines.cbegin(), lines.cend(), other.cbegin(), other.cend(), std::back_inserter(merged));
    return merged;
}

bool GuestSearchIndex::Bytes::lineHas(qsizetype line, const QByteArray& word, bool wordFits,
                                      const QString& wordText) const {
    const auto other = std::lower_bound(others.cbegin(), others.cend(), line);
    if (other != others.cend() && *other == line)
        return otherTexts.at(other - others.cbegin()).contains(wordText, Qt::CaseInsensitive);
    if (!wordFits)
        return false;
    const char* const base = text.constData();
    return findIn(base + starts.at(line), base + starts.at(line + 1) - 1, word) != nullptr;
}

GuestSearchIndex::Lines GuestSearchIndex::indexLines(const GuestList& guests, qsizetype from, qsizetype to,
                                                     const std::atomic<bool>* cancelled) {
    Lines lines;
    qsizetype total = 0;
    for (qsizetype i = from; i < to; ++i)
        total += guests.at(i).line().size() + 1;
    lines.typed.text.reserve(total);
    lines.typed.starts.reserve(to - from + 1);
    lines.folded.text.reserve(total + total / 16);
    lines.folded.starts.reserve(to - from + 1);
    lines.plain.starts.reserve(to - from + 1);
    QByteArray plain;
    for (qsizetype i = from; i < to; ++i) {
        if (cancelled && (i & 1023) == 0 && cancelled->load(std::memory_order_relaxed))
            return lines;
        const QString& line = guests.at(i).line();
        lines.typed.addLine(i, line, Fold::Case);
        // Only a line with ä ö ü folds otherwise with them as a o u: the plain view
        // holds those lines and an empty line for every other.
        if (!lines.folded.addLine(i, line, Fold::Search, &plain))
            lines.plain.addEmptyLine();
        else if (!plain.isEmpty())
            lines.plain.addFolded(plain);
        else
            lines.plain.addLine(i, line, Fold::Plain);
    }
    return lines;
}

GuestSearchIndex::GuestSearchIndex(const GuestList& guests)
    : GuestSearchIndex(guests, std::atomic<bool>(false)) {}

GuestSearchIndex::GuestSearchIndex(const GuestList& guests, const std::atomic<bool>& cancelled)
    : m_guests(guests) {
    const qsizetype n = guests.size();
    if (n < kMinLinesForTwoThreads) {
        Lines all = indexLines(guests, 0, n, &cancelled);
        m_typed = std::move(all.typed);
        m_folded = std::move(all.folded);
        m_plain = std::move(all.plain);
    } else {
        // Two halves side by side, joined in order.
        const qsizetype half = n / 2;
        Lines second;
        std::thread worker([&] { second = indexLines(guests, half, n, &cancelled); });
        Lines first = indexLines(guests, 0, half, &cancelled);
        worker.join();
        m_typed = std::move(first.typed);
        m_folded = std::move(first.folded);
        m_plain = std::move(first.plain);
        m_typed.append(second.typed);
        m_folded.append(second.folded);
        m_plain.append(second.plain);
    }
    m_typed.starts.append(m_typed.text.size());
    m_folded.starts.append(m_folded.text.size());
    m_plain.starts.append(m_plain.text.size());
}

void GuestSearchIndex::Bytes::splice(qsizetype from, qsizetype oldTo, const Bytes& middle,
                                     qsizetype lineShift) {
    const qsizetype cutFrom = starts.at(from);
    const qsizetype cutTo = starts.at(oldTo);
    const qsizetype byteShift = middle.text.size() - (cutTo - cutFrom);

    // In place: a save changes a line or two, and a copy of the whole text of a large
    // branch would cost more than the rest of the save.
    text.replace(cutFrom, cutTo - cutFrom, middle.text);

    const qsizetype oldLines = oldTo - from;
    const qsizetype newLines = middle.starts.size();
    Q_ASSERT(newLines - oldLines == lineShift);
    if (newLines > oldLines)
        starts.insert(from + oldLines, newLines - oldLines, 0);
    else if (newLines < oldLines)
        starts.remove(from + newLines, oldLines - newLines);
    qsizetype* const start = starts.data();
    for (qsizetype i = 0; i < newLines; ++i)
        start[from + i] = middle.starts.at(i) + cutFrom;
    if (byteShift != 0) {
        for (qsizetype i = from + newLines; i < starts.size(); ++i)
            start[i] += byteShift;
    }

    QList<qsizetype> newOthers;
    QList<QString> newTexts;
    for (qsizetype i = 0; i < others.size() && others.at(i) < from; ++i) {
        newOthers.append(others.at(i));
        newTexts.append(otherTexts.at(i));
    }
    newOthers.append(middle.others);
    newTexts.append(middle.otherTexts);
    for (qsizetype i = 0; i < others.size(); ++i) {
        if (others.at(i) >= oldTo) {
            newOthers.append(others.at(i) + lineShift);
            newTexts.append(otherTexts.at(i));
        }
    }
    others = std::move(newOthers);
    otherTexts = std::move(newTexts);
}

void GuestSearchIndex::update(const GuestList& guests) {
    if (guests.isSharedWith(m_guests) && guests.size() == m_guests.size())
        return;
    const qsizetype oldCount = m_guests.size();
    const qsizetype newCount = guests.size();
    // The lines before and after the change are still indexed right.
    qsizetype head = 0;
    while (head < oldCount && head < newCount && sameLine(m_guests.at(head), guests.at(head)))
        ++head;
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head &&
           sameLine(m_guests.at(oldCount - 1 - tail), guests.at(newCount - 1 - tail)))
        ++tail;
    if (m_typed.starts.size() != oldCount + 1 || newCount - head - tail > kMaxSplicedLines) {
        *this = GuestSearchIndex(guests);
        return;
    }
    const Lines middle = indexLines(guests, head, newCount - tail);
    m_typed.splice(head, oldCount - tail, middle.typed, newCount - oldCount);
    m_folded.splice(head, oldCount - tail, middle.folded, newCount - oldCount);
    m_plain.splice(head, oldCount - tail, middle.plain, newCount - oldCount);
    m_guests = guests;
}

void PendingSearchIndex::start(const GuestList& guests) {
    if (m_build.valid())
        abandon().wait();
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    try {
        m_build = std::async(std::launch::async, [guests, cancelled = m_cancelled] {
            return GuestSearchIndex(guests, *cancelled);
        });
    } catch (const std::system_error&) {
        // No thread to be had: built when it is taken.
        std::promise<GuestSearchIndex> built;
        built.set_value(GuestSearchIndex(guests));
        m_build = built.get_future();
    }
}

GuestSearchIndex PendingSearchIndex::take() {
    return m_build.valid() ? m_build.get() : GuestSearchIndex();
}

std::future<GuestSearchIndex> PendingSearchIndex::abandon() {
    if (m_cancelled)
        m_cancelled->store(true);
    return std::move(m_build);
}

QList<qsizetype> GuestSearchIndex::find(const QStringList& words, bool firstMatchOnly) const {
    // Each word as typed (case-folded) and folded; empty words are in every line.
    struct Word {
        QString typed;
        QByteArray typedBytes;
        bool typedFits = true;
        QString folded;
        QByteArray foldedBytes;
        bool foldedFits = true;
        // A word without ä ö ü is also looked for in the lines that hold them, with
        // them as a o u: "muller" finds Müller as "mueller" finds it.
        bool plainToo = false;
    };
    QList<Word> list;
    for (const QString& text : words) {
        if (text.isEmpty())
            continue;
        Word w;
        w.typed = text;
        w.typedFits = foldInto(text, w.typedBytes); // no line of single-byte letters holds it otherwise
        w.folded = searchFold(text);
        w.foldedFits = foldInto(w.folded, w.foldedBytes);
        // A match in the plain view that spans no dropped "e" is a match in the
        // folded view as well; spanning one takes the a, o or u before it.
        w.plainToo =
            w.folded == plainFold(text) && std::any_of(w.folded.cbegin(), w.folded.cend(), [](QChar c) {
                return c == u'a' || c == u'o' || c == u'u' || c == u'A' || c == u'O' || c == u'U';
            });
        list.append(std::move(w));
    }
    // The longest word is usually the rarest: it picks the lines to look at.
    std::sort(list.begin(), list.end(),
              [](const Word& a, const Word& b) { return a.typed.size() > b.typed.size(); });

    QList<qsizetype> candidates;
    if (list.isEmpty()) {
        candidates.reserve(m_guests.size());
        for (qsizetype i = 0; i < m_guests.size(); ++i)
            candidates.append(i);
    } else {
        const Word& first = list.front();
        const QList<qsizetype> typed = m_typed.linesWith(first.typedBytes, first.typedFits, first.typed);
        const QList<qsizetype> folded = m_folded.linesWith(first.foldedBytes, first.foldedFits, first.folded);
        std::set_union(typed.cbegin(), typed.cend(), folded.cbegin(), folded.cend(),
                       std::back_inserter(candidates));
        if (first.plainToo) {
            const QList<qsizetype> plain =
                m_plain.linesWith(first.foldedBytes, first.foldedFits, first.folded);
            if (!plain.isEmpty()) {
                QList<qsizetype> joined;
                joined.reserve(candidates.size() + plain.size());
                std::set_union(candidates.cbegin(), candidates.cend(), plain.cbegin(), plain.cend(),
                               std::back_inserter(joined));
                candidates = std::move(joined);
            }
        }
    }

    QList<qsizetype> found;
    for (const qsizetype line : std::as_const(candidates)) {
        if (m_guests.at(line).isNull())
            continue;
        bool all = true;
        for (qsizetype w = 1; w < list.size() && all; ++w) {
            const Word& word = list.at(w);
            all = m_typed.lineHas(line, word.typedBytes, word.typedFits, word.typed) ||
                  m_folded.lineHas(line, word.foldedBytes, word.foldedFits, word.folded) ||
                  (word.plainToo && m_plain.lineHas(line, word.foldedBytes, word.foldedFits, word.folded));
        }
        if (all) {
            found.append(line);
            if (firstMatchOnly)
                break;
        }
    }
    return found;
}

// ---- Outcome ---------------------------------------------------------------------------

GuestSearchResult searchGuests(const GuestSearchIndex& index, QStringView searchText, bool firstMatchOnly) {
    GuestSearchResult result;
    result.searchText = searchText.toString();
    result.fieldText = result.searchText;
    if (searchText.isEmpty() || searchText == kSearchPrompt)
        return result;

    const TrimmedSearchText trimmed = trimSearchText(searchText);
    result.searchText = trimmed.text;
    result.searchTextChanged = trimmed.changed;

    const QList<qsizetype> hits = index.find(searchWords(trimmed.text), firstMatchOnly);
    result.matches.reserve(hits.size());
    for (const qsizetype i : hits)
        result.matches.append(index.guests().at(i));

    if (result.matches.size() >= 2) {
        result.outcome = SearchOutcome::Several;
        result.fieldText = trimmed.text + u' ';
        result.status = severalGuestsFoundText(result.matches.size());
        // The same entries as a branch load lists (display text over 10 characters).
        result.resultRows = buildGuestViewLists(result.matches, QDate()).results;
    } else if (result.matches.size() == 1) {
        result.outcome = SearchOutcome::Single;
        result.fieldText = kSearchPrompt;
        result.status = kGuestFound;
    } else {
        result.outcome = SearchOutcome::None;
        result.fieldText = kSearchPrompt; // the form reset shows the prompt
        result.status = kNoGuestFound;
    }
    return result;
}

bool isBranchHit(const GuestSearchResult& result) {
    return result.outcome == SearchOutcome::Single ||
           (result.outcome == SearchOutcome::Several && !result.resultRows.isEmpty());
}

// ---- Loading the single match -------------------------------------------------------------

QString registeredSinceText(QStringView status) {
    if (status.size() >= 11 && status[10] == u';')
        return status.first(10).toString();
    return status.first(std::min<qsizetype>(status.size(), 16)).toString();
}

int documentPosition(QStringView document) {
    static const QString kinds[] = {QStringLiteral("Personalausweis"), QStringLiteral("Reisepass"),
                                    QString::fromUtf8("Führerschein"), QStringLiteral("Einreisedokument")};
    for (int i = 0; i < 4; ++i) {
        if (document == kinds[i])
            return i + 1;
    }
    return -1;
}

LoadedGuest loadGuest(const DecodedGuest& decoded, int accountDigit) {
    const GuestRecord fields = decoded.record();

    LoadedGuest guest;
    guest.documentPosition = documentPosition(fields[FieldDocument]);
    guest.showChipDelete = fields[FieldChipCard].size() > 2;

    // The stored index number is the escaped text; the list line has ü ö ä ß back
    // as letters, so they are escaped again before the key is made.
    const QByteArray index = toCp1252(escapeTokens(fields[FieldIndex]));
    guest.serverKey = encodeFieldCodes(Scramble_Field(FieldIndex, index, accountDigit));

    guest.record = fields;
    Unescape_Fields(guest.record);
    guest.record[FieldHouseNumber].remove(QLatin1StringView("xy"));

    // The reason as typed: its stored blanks ("123") are blanks again before the
    // tokens are turned into letters, so no token is read across a blank.
    if (fields[FieldBlockReason].size() > 2)
        guest.reasonBox = blockentry::shownReason(fields[FieldBlockReason]);

    guest.registeredSince = registeredSinceText(guest.record[FieldStatus]);
    return guest;
}

std::optional<GuestPictures> guestPictureFiles(const QString& folder, QStringView index) {
    if (index.isEmpty() || index.contains(u'/') || index.contains(u'\\') || index.contains(u':') ||
        index == QLatin1StringView("..") || index == QLatin1StringView("."))
        return std::nullopt;
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(u'/') && !base.endsWith(u'\\'))
        base += u'/';
    base += index;
    return GuestPictures{base + QStringLiteral(".jpg"), base + QStringLiteral("VIZ.jpg")};
}

QRect idScanArea(const QRect& pictureArea) {
    const int width = int(qint64(pictureArea.width()) * 3240 / 5640);
    const int left = pictureArea.left() + (pictureArea.width() - width) / 2;
    return QRect(left, pictureArea.top(), width, pictureArea.height());
}

} // namespace korvalo
