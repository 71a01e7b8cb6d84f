#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <span>

namespace korvalo {

// A letter that search texts carry as its storage token: the letter the token
// decodes to for display, and the token.
struct SpecialChar {
    char16_t character;
    QLatin1StringView token;
};

// The 151 letters of the storage token table that guest lines keep as tokens: every
// row of StorageTokenTable() but the four German ones (list lines hold ü ö ä ß as
// letters) and the rows whose letter an earlier row already decodes to (gg5, ss7),
// in table order. Built from that table, so the two can never disagree.
std::span<const SpecialChar> SpecialCharTable();

// Where a search text comes from.
enum class SourceKind {
    SearchField,    // the text typed into suchfeld
    ResultEntry,    // a chosen entry of Ergebnisse: display text, 40 blanks, index
    BlockListEntry, // a chosen entry of sperrlist: the display text alone
};

// The search text for a source: for a result entry every run of 40 blanks, taken
// from the left without overlap, becomes one blank (display text, blank, index);
// then every letter of SpecialCharTable() becomes its token. Letters outside the
// table (also the capitals of most of its letters, and é, Ä and the like) stay.
QString Escape_SearchText(QStringView source, SourceKind kind);

// The plain-letter form of a text for the OASIS job: Ä Ö Ü ä ö ü ß become Ae Oe Ue
// ae oe ue ss, then every letter of SpecialCharTable() becomes the first letter of
// its token (ş -> s, ǽ -> a, Ə -> e, Þ -> b).
QString Fold_Text(QStringView text);

} // namespace korvalo
