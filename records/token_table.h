#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <span>

namespace korvalo {

// The storage token table: letters that records keep as ASCII tokens (two or three
// small letters and a digit). The rows are in the order the escape applies them;
// where a letter is listed in two rows, the earlier row takes it.
struct StorageToken {
    const char* token;
    char16_t decoded;                    // the letter a token turns back into
    std::array<char16_t, 2> encodedFrom; // 0 where a row has only one letter
};

std::span<const StorageToken> StorageTokenTable();

// The first four rows (ü ö ä ß) are restored in list lines already; display texts
// decode the others.
constexpr int kGermanTokenCount = 4;

// Replaces every letter of the table by its token (first row wins).
QString escapeTokens(QStringView text);

// Replaces tokens by their letters: all rows, or all rows but the first four.
enum class TokenRows { All, NonGerman };
QString decodeTokens(QStringView text, TokenRows rows);

// Whether a text may hold a token at all: a small letter followed by a digit 1 to 9
// (a quick test before decoding).
inline bool mayHoldToken(QStringView text) {
    for (qsizetype i = 1; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'1' && c <= u'9' && text[i - 1].unicode() >= u'a' && text[i - 1].unicode() <= u'z')
            return true;
    }
    return false;
}

// Display texts: every token but the four German ones turned into its letter.
inline QString Decode_Tokens(QStringView text) {
    return decodeTokens(text, TokenRows::NonGerman);
}

} // namespace korvalo
