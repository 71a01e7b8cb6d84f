#pragma once

#include "records/codec.h"

#include <QByteArrayView>
#include <QDate>
#include <QStringList>

#include <utility>
#include <vector>

namespace korvalo {

// The raw lines of the working copy's bytes: lines of 10 characters or fewer are
// skipped, reading stops at the first line with "<", "%20" becomes a blank, and
// identical lines are kept once. The result is sorted (listTextLess).
QStringList readRawLines(QByteArrayView fileBytes);

// The order of the guest list: by list line (listTextLess).
bool guestLess(const DecodedGuest& a, const DecodedGuest& b);
void sortGuests(GuestList& guests);
// Adds a guest to a sorted guest list, after guests that sort alike.
void insertSorted(GuestList& guests, DecodedGuest guest);

// The guest of every decodable raw line, sorted: the guest list of the branch.
// Lines that are no record are skipped and counted.
struct DecodedGuests {
    GuestList guests;
    int skipped = 0;
};
DecodedGuests decodeGuestList(const QStringList& rawLines, int accountDigit);

// readRawLines and decodeGuestList in one pass over the bytes of the working copy,
// for a caller that needs no raw lines: the same guests as
// decodeGuestList(readRawLines(fileBytes), accountDigit), without turning every raw
// line into text first.
DecodedGuests readGuestFile(QByteArrayView fileBytes, int accountDigit);

// Two 64-bit hashes of bytes under different seeds, which stand for the bytes where
// keeping the bytes themselves would cost too much memory (128 bits: two different
// texts of a lifetime of guest files do not share them). Nonzero seeds let Qt use its
// fast hash where the processor has one.
using ContentKey = std::pair<std::size_t, std::size_t>;
ContentKey contentKey(QByteArrayView bytes);

// readGuestFile on a file given in parts as it is read, so that it never is in
// memory as a whole: the same guests as readGuestFile on all the parts joined.
class GuestFileReader {
public:
    explicit GuestFileReader(int accountDigit);
    // The next bytes of the file, any number of them.
    void add(QByteArrayView bytes);
    // The end of the file: the guests, sorted.
    DecodedGuests finish();

private:
    using LineKey = ContentKey;
    void takeLines(QByteArrayView lines);
    // Notes key; false when it was noted before.
    bool firstTime(const LineKey& key);

    int m_digit;
    QByteArray m_pending;   // the start of a line whose end has not come yet
    bool m_stopped = false; // a line with "<": the rest of the file is an error page
    // The keys of the lines taken so far: open addressing, at most half full; the
    // zero key marks an empty slot (and is noted apart).
    std::vector<LineKey> m_seen;
    qsizetype m_seenCount = 0;
    bool m_seenEmptyKey = false;
    DecodedGuests m_decoded;
};

// Display text of a guest: family name, first names, birth date, town joined by
// single blanks, tokens decoded; a field that is just "xy" (the editor's empty
// placeholder) counts as empty, "xy" inside a field ("Roxy") stays.
QString displayText(const GuestRecord& record);
QString displayText(const DecodedGuest& guest);

// ResultEntry: display text, 40 blanks, index number.
QString resultEntry(const QString& display, const QString& index);
// The index number a result entry carries, and its display text.
QString resultEntryIndex(QStringView entry);
QString resultEntryDisplay(QStringView entry);

// The rows of Ergebnisse over a guest list: one row per guest whose display text is
// longer than 10 characters, in the order of their result entries. A row's entry is
// made when it is asked for, so a list of 100,000 guests holds no prepared texts.
class GuestResultRows {
public:
    qsizetype size() const { return qsizetype(m_order.size()); }
    bool isEmpty() const { return m_order.empty(); }
    const DecodedGuest& guest(qsizetype row) const { return m_guests.at(m_order[size_t(row)]); }
    // resultEntry of the row's guest.
    QString entry(qsizetype row) const;
    // Every entry in row order.
    QStringList entries() const;

private:
    friend class GuestRowsBuilder;
    GuestList m_guests; // shared with the list the rows were made from
    std::vector<quint32> m_order;
};

// Ergebnisse and sperrlist of a branch: the result rows, and the display texts of the
// result rows whose guest has a block in force today. The block list is sorted.
struct GuestViewLists {
    GuestResultRows results;
    QStringList blocked;
};
GuestViewLists buildGuestViewLists(const GuestList& guests, const QDate& today);
// Parts of it for callers that need no more: the block list alone, and whether the
// result list has any entry.
QStringList blockedDisplayTexts(const GuestList& guests, const QDate& today);
bool hasResultEntries(const GuestList& guests);

} // namespace korvalo
