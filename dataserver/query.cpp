/*
 * Percent-decodes query text and splits targets and queries into parts. Both decoders share one
 * loop and differ only in whether "%20" is kept. The split helpers return views into the caller's
 * text, which must outlive the result.
 */
#include "dataserver/query.h"

namespace korvalo::dataserver {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string decode(std::string_view raw, bool keepBlankEscape) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // An escape needs two characters after the '%', so a '%' among the last two characters is
        // copied as it is; "a%4" stays "a%4".
        if (c == '%' && i + 2 < raw.size()) {
            const int hi = hexValue(raw[i + 1]);
            const int lo = hexValue(raw[i + 2]);
            if (hi >= 0 && lo >= 0) {
                const int value = hi * 16 + lo;
                if (value == 0x20 && keepBlankEscape)
                    out += "%20";
                else
                    out += static_cast<char>(value);
                // This skips the two hex digits, so "%41" yields 'A' and the loop goes on after
                // the '1'.
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

std::string decodeQuery(std::string_view raw) {
    return decode(raw, true);
}

std::string decodeFully(std::string_view raw) {
    return decode(raw, false);
}

Target splitTarget(std::string_view target) {
    Target t;
    // The text is split at the first '?'. Any later '?' belongs to the query, and hasQuery tells
    // "/a?" apart from "/a".
    const std::size_t q = target.find('?');
    if (q == std::string_view::npos) {
        t.path = target;
    } else {
        t.path = target.substr(0, q);
        t.query = target.substr(q + 1);
        t.hasQuery = true;
    }
    return t;
}

std::optional<ThreeParts> splitThree(std::string_view text, std::string_view separator) {
    const std::optional<TwoParts> a = splitTwo(text, separator);
    if (!a)
        return std::nullopt;
    // The second split runs on the rest only, so "a;b;c;d" gives "a", "b" and "c;d".
    const std::optional<TwoParts> b = splitTwo(a->rest, separator);
    if (!b)
        return std::nullopt;
    return ThreeParts{a->first, b->first, b->rest};
}

std::optional<TwoParts> splitTwo(std::string_view text, std::string_view separator) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos)
        return std::nullopt;
    return TwoParts{text.substr(0, at), text.substr(at + separator.size())};
}

} // namespace korvalo::dataserver
