#include "dataserver/validation.h"

namespace korvalo::dataserver {

namespace {

constexpr std::size_t kMaxNameBytes = 200;

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAsciiAlnum(char c) {
    return isAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Printable in Windows-1252: no C0 control byte and no DEL; bytes from 0x80 on are
// letters and signs of the code page.
bool isPrintableByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && b != 0x7F;
}

} // namespace

bool isBranchKey(std::string_view text) {
    if (text.size() != 5)
        return false;
    for (char c : text) {
        if (!isAsciiAlnum(c))
            return false;
    }
    return true;
}

bool isCodeField(std::string_view text) {
    bool expectDigit = true; // at the start and after every "-"
    for (char c : text) {
        if (isAsciiDigit(c)) {
            expectDigit = false;
        } else if (c == '-' && !expectDigit) {
            expectDigit = true;
        } else {
            return false;
        }
    }
    // Empty, or ending in a digit.
    return text.empty() || !expectDigit;
}

bool isRecordLine(std::string_view text) {
    if (text.empty())
        return false;
    int fields = 0;
    for (;;) {
        const std::size_t at = text.find("---");
        if (!isCodeField(text.substr(0, at)))
            return false;
        ++fields;
        if (at == std::string_view::npos)
            break;
        text.remove_prefix(at + 3);
    }
    return fields >= 16;
}

bool isIndexCode(std::string_view text) {
    return !text.empty() && isCodeField(text);
}

bool isMessageName(std::string_view text) {
    // "<" and ">" would split the "<br>" listing of the messages.
    return isSafeSegment(text) && text.find("..") == std::string_view::npos &&
           text.find_first_of("<>") == std::string_view::npos;
}

bool isSingleLine(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool isSafeSegment(std::string_view text) {
    if (text.empty() || text.size() > kMaxNameBytes || text.front() == '.')
        return false;
    for (char c : text) {
        if (!isPrintableByte(c) || c == '/' || c == '\\')
            return false;
    }
    return true;
}

} // namespace korvalo::dataserver
