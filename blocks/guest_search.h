#pragma once

#include "records/codec.h"
#include "records/guest_list.h"
#include "records/search_texts.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <future>
#include <memory>
#include <optional>

namespace korvalo {

// ---- Texts of the search --------------------------------------------------------

inline const QString kNoGuestFound = QStringLiteral("Kein Datensatz gefunden !");
inline const QString kGuestFound = QStringLiteral("Datensatz gefunden.");
QString severalGuestsFoundText(qsizetype count);

// ---- Matching -----------------------------------------------------------------------

// The search text without its trailing blanks, at most 11 of them (a twelfth blank
// and any further ones stay and give empty words).
struct TrimmedSearchText {
    QString text;
    bool changed = false;

    bool operator==(const TrimmedSearchText&) const = default;
};
TrimmedSearchText trimSearchText(QStringView text);

// The words of a search text, split at every single blank: two blanks in a row give
// an empty word, which every line contains.
QStringList searchWords(QStringView text);

// A text as the search compares it beside its letters: tokens as their letters, then
// ä ö ü as ae oe ue, ß as ss, the letters of the token table as the first letter of
// their token (ş as s), every other accent off (á as a), all small. "novak" finds
// Novák, "simsek" Şimşek, "strasse" Straße, "mueller" Müller.
QString searchFold(QStringView text);

// The guest list of the loaded branch prepared for searching: built once per branch
// load (and again whenever the guest list is reloaded), then searched any number of
// times. A line matches when it contains every word anywhere in the line (all 16
// fields and the separators), each word either as typed without regard to letter
// case, or folded (searchFold) in the folded line; a word without ä ö ü also in
// the line folded with ä ö ü as a o u ("muller" finds Müller, as "mueller" does).
// An empty line never matches.
class GuestSearchIndex {
public:
    GuestSearchIndex() = default;
    explicit GuestSearchIndex(const GuestList& guests);
    // The same, given up as soon as cancelled turns true (the index is then of no use).
    GuestSearchIndex(const GuestList& guests, const std::atomic<bool>& cancelled);

    // The index of a changed guest list, from this one: the lines that changed (an
    // added, removed or replaced guest) are indexed and spliced in, the others kept.
    // Many changes, or an index of other lines, are indexed anew.
    void update(const GuestList& guests);

    const GuestList& guests() const { return m_guests; }
    qsizetype size() const { return m_guests.size(); }

    // Positions of the matching lines in guest-list order; with firstMatchOnly at
    // most the first of them.
    QList<qsizetype> find(const QStringList& words, bool firstMatchOnly) const;

private:
    // Every line in one byte per character (Windows-1252, which holds every letter a
    // decoded line can carry); lines separated by a NUL byte, which no search word
    // contains, so no match spans two lines.
    enum class Fold {
        Case,   // case-folded as typed
        Search, // searchFold
        Plain,  // searchFold with ä ö ü as a o u
    };
    struct Bytes {
        QByteArray text;
        QList<qsizetype> starts;   // start of line i in text; one more entry: the end
        QList<qsizetype> others;   // lines with a character outside that code page
        QList<QString> otherTexts; // those lines as compared
        // Adds line number line, its text folded; true when it holds ä ö or ü (told
        // for Fold::Search only, which also writes the plain fold into plain when
        // given, or empties it for a line compared as text).
        bool addLine(qsizetype line, QStringView text, Fold fold, QByteArray* plain = nullptr);
        // A line already folded.
        void addFolded(QByteArrayView folded);
        // A line without text (a line the view does not need).
        void addEmptyLine();
        // The lines of a part that follows these (line numbers already counted on).
        void append(const Bytes& part);
        // Lines from to oldTo (excluded) replaced by those of middle, whose line numbers
        // count from from on; lineShift: lines added by it (negative: removed).
        void splice(qsizetype from, qsizetype oldTo, const Bytes& middle, qsizetype lineShift);
        // The lines holding word (as this view compares it), in line order.
        QList<qsizetype> linesWith(const QByteArray& word, bool wordFits, const QString& wordText) const;
        bool lineHas(qsizetype line, const QByteArray& word, bool wordFits, const QString& wordText) const;
    };

    // Lines from to to (excluded) of guests, with their line numbers, without the
    // closing end entry of starts.
    struct Lines {
        Bytes typed;
        Bytes folded;
        Bytes plain;
    };
    static Lines indexLines(const GuestList& guests, qsizetype from, qsizetype to,
                            const std::atomic<bool>* cancelled = nullptr);

    GuestList m_guests;
    Bytes m_typed;  // case-folded
    Bytes m_folded; // searchFold
    Bytes m_plain;  // ä ö ü as a o u, for the lines that hold them (the others empty)
};

enum class SearchOutcome {
    NotRun,  // prompt or empty search text: nothing happens
    Several, // two or more matches: the result list
    Single,  // one match: load it
    None,    // no match: reset the form
};

// The index of a guest list built on a thread of its own while the operator types
// the first search; take() waits for it when it is not ready yet.
class PendingSearchIndex {
public:
    // A build still running is given up.
    void start(const GuestList& guests);
    bool isPending() const { return m_build.valid(); }
    GuestSearchIndex take();
    // Gives the build up (the guests went away): what is left to wait for, which the
    // caller can let go elsewhere.
    std::future<GuestSearchIndex> abandon();

private:
    std::future<GuestSearchIndex> m_build;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

// What a search shows. The window refreshes the branch's data before it
// (GuestDataService::refreshCache), and the index is rebuilt when that reloaded the
// guest list.
struct GuestSearchResult {
    SearchOutcome outcome = SearchOutcome::NotRun;
    QString searchText; // the search field after the blanks were trimmed
    bool searchTextChanged = false;
    QString fieldText;          // the search field afterwards (text plus a blank, or the prompt)
    GuestList matches;          // suchenergebnis, in guest-list order
    QString status;             // meldung
    GuestResultRows resultRows; // Ergebnisse for several matches (display texts over 10 characters)
};

// The matching and outcome of Run_GuestSearch.
GuestSearchResult searchGuests(const GuestSearchIndex& index, QStringView searchText, bool firstMatchOnly);

// A branch counts as a hit of the all-branch search when the search listed entries
// or loaded one guest.
bool isBranchHit(const GuestSearchResult& result);

// ---- Loading the single match ----------------------------------------------------------

// What the window shows of a matching line.
struct LoadedGuest {
    GuestRecord record;          // datarecord 0 to 15: tokens turned into letters, "xy" emptied
    int documentPosition = -1;   // position in Dokument (1 to 4), -1: leave the selector as it is
    QString reasonBox;           // Sperrgrund
    bool showChipDelete = false; // chip_save(1)
    QString serverKey;           // field 0 scrambled and written as codes: addresses the stored record
    QString registeredSince;     // regseit
};

LoadedGuest loadGuest(const DecodedGuest& guest, int accountDigit);

// The registration date the window shows: characters 1 to 10 of the status field when
// the 11th is ";", else characters 1 to 16.
QString registeredSinceText(QStringView status);

// Position of a document kind in the Dokument selector: 1 to 4, -1 for any other text.
int documentPosition(QStringView document);

// The guest pictures: folder + "/" + index + ".jpg" and + "VIZ.jpg". Nothing for an
// index that could name a file outside the folder (a path separator, "..", a drive).
struct GuestPictures {
    QString photo;
    QString idScan;
};
std::optional<GuestPictures> guestPictureFiles(const QString& folder, QStringView index);

// The narrower area the ID scan is shown in: width 3240/5640 of the picture area,
// centred on its vertical axis, same top and height.
QRect idScanArea(const QRect& pictureArea);

} // namespace korvalo
