#pragma once

#include <QString>

#include <optional>
#include <span>

namespace korvalo::picker {

// The special-character picker uniZ: letters a German keyboard cannot type, each one
// a Windows-1252 letter or a letter of the storage token table.

inline const QString kCaption = QStringLiteral("KORVALO");
// TC before the first letter is chosen.
inline const QString kInitialCode = QStringLiteral("TCODE");

// One button ZeichenU(index) and the letter it shows.
struct PickerLetter {
    int index;
    char16_t letter;
};

// The 174 buttons in index order (1 to 178; 44, 65, 98 and 137 are not used).
std::span<const PickerLetter> ZeichenU();
// The letter of button index; nothing for an index without a button.
std::optional<char16_t> letterAt(int index);
// What TC shows after button index was clicked: the letter's code as a decimal number.
QString codeText(int index);

// Where a chosen letter goes. poshelper holds the record field that last had the
// focus (1 to 15), 0 for the search field; it starts at 0 and cUni2 sets it to 0.
constexpr int kSearchFieldTarget = 0;
struct Target {
    enum class Kind { SearchField, RecordField, None };
    Kind kind = Kind::None;
    int field = 0; // the record field for Kind::RecordField
};
Target targetOf(int poshelper);

// The target's text with the letter appended; the cursor goes to its end.
QString appendLetter(const QString& text, char16_t letter);

} // namespace korvalo::picker
