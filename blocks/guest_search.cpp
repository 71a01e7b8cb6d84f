#include "blocks/guest_search.h"

#include "blocks/block_entry.h"
#include "core/cp1252.h"
#include "records/guest_list.h"
#include "records/token_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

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

bool containsAll(QStringView line, const QStringList& words) {
    for (const QString& word : words) {
        if (!line.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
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

GuestSearchIndex::GuestSearchIndex(const GuestList& guests) : m_guests(guests) {
    qsizetype total = 0;
    for (const DecodedGuest& guest : guests)
        total += guest.line().size() + 1;
    m_folded.reserve(total);
    m_starts.reserve(guests.size() + 1);
    for (qsizetype i = 0; i < guests.size(); ++i) {
        m_starts.append(m_folded.size());
        if (!foldInto(guests.at(i).line(), m_folded))
            m_otherLines.append(i); // searched as text, and empty here
        m_folded.append('\0');
    }
    m_starts.append(m_folded.size());
}

QList<qsizetype> GuestSearchIndex::find(const QStringList& words, bool firstMatchOnly) const {
    QList<qsizetype> found;
    const qsizetype lineCount = m_guests.size();

    // Empty words are in every line; the longest word is usually the rarest, so it
    // is looked for first over the whole list.
    QList<QByteArray> folded;
    bool foldable = true;
    for (const QString& word : words) {
        if (word.isEmpty())
            continue;
        QByteArray bytes;
        if (!foldInto(word, bytes))
            foldable = false; // no line of single-byte letters can contain it
        folded.append(bytes);
    }
    std::sort(folded.begin(), folded.end(),
              [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });

    QList<qsizetype> fast;
    if (foldable) {
        const char* const base = m_folded.constData();
        if (folded.isEmpty()) {
            for (qsizetype i = 0; i < lineCount; ++i) {
                if (!m_guests.at(i).isNull() && m_starts.at(i + 1) - m_starts.at(i) > 1) {
                    fast.append(i);
                    if (firstMatchOnly)
                        break;
                }
            }
        } else {
            const QByteArray& first = folded.front();
            const char* const end = base + m_folded.size();
            const char* from = base;
            while (const char* hit = findIn(from, end, first)) {
                const qsizetype offset = hit - base;
                // The line holding the hit: the last start at or before it.
                const auto next = std::upper_bound(m_starts.cbegin(), m_starts.cend(), offset);
                const qsizetype line = (next - m_starts.cbegin()) - 1;
                const char* lineBegin = base + m_starts.at(line);
                const char* lineEnd = base + m_starts.at(line + 1) - 1;
                bool all = true;
                for (qsizetype w = 1; w < folded.size() && all; ++w)
                    all = findIn(lineBegin, lineEnd, folded.at(w)) != nullptr;
                if (all) {
                    fast.append(line);
                    if (firstMatchOnly)
                        break;
                }
                from = lineEnd + 1;
            }
        }
    }

    // Lines with characters beyond the code page are compared as text.
    QList<qsizetype> other;
    for (const qsizetype i : m_otherLines) {
        if (!m_guests.at(i).isNull() && containsAll(m_guests.at(i).line(), words)) {
            other.append(i);
            if (firstMatchOnly)
                break;
        }
    }

    if (other.isEmpty())
        found = std::move(fast);
    else {
        found.reserve(fast.size() + other.size());
        std::merge(fast.cbegin(), fast.cend(), other.cbegin(), other.cend(), std::back_inserter(found));
    }
    if (firstMatchOnly && found.size() > 1)
        found.resize(1);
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
        result.resultEntries = buildGuestViewLists(result.matches, QDate()).results;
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
           (result.outcome == SearchOutcome::Several && !result.resultEntries.isEmpty());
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
