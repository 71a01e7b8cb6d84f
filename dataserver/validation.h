#pragma once

#include <string_view>

namespace korvalo::dataserver {

// Exactly 5 ASCII letters or digits.
bool isBranchKey(std::string_view text);

// One code text field: empty, or decimal numbers joined by single "-".
bool isCodeField(std::string_view text);

// A guest record line: at least 16 code text fields joined by "---", so only
// digits and "-" (and therefore no line break).
bool isRecordLine(std::string_view text);

// The encoded index number that addresses a record: one non-empty code text field.
bool isIndexCode(std::string_view text);

// A message name: 1 to 200 bytes, printable (no control byte, no NUL), without "/",
// "\", "..", "<" and ">" and not starting with "." (such a file would stay hidden).
bool isMessageName(std::string_view text);

// A value stored as one line: no CR, no LF, no NUL.
bool isSingleLine(std::string_view text);

// A folder name usable as one path segment: 1 to 200 bytes, printable, without
// "/", "\", and not starting with ".".
bool isSafeSegment(std::string_view text);

} // namespace korvalo::dataserver
