#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvalo::dataserver {

// Decodes the query text of a request: every %XX escape becomes its byte, except
// "%20", which stays as the three characters "%20" so that stored texts carry
// "%20" for each blank, which is how the console reads them back. Anything that
// is no valid escape stays as it is; "+" is no blank here.
std::string decodeQuery(std::string_view raw);

// Decodes every %XX escape, "%20" included.
std::string decodeFully(std::string_view raw);

// The parts of a request target: path before "?", the raw text after it.
struct Target {
    std::string_view path;
    std::string_view query;
    bool hasQuery = false;
};
Target splitTarget(std::string_view target);

// Splits text at the first and the second separator into three parts; the third
// part is the whole rest, separators included. Nothing when there are fewer than
// two separators.
struct ThreeParts {
    std::string_view first;
    std::string_view second;
    std::string_view rest;
};
std::optional<ThreeParts> splitThree(std::string_view text, std::string_view separator);

// Splits text at the first separator; nothing when there is none.
struct TwoParts {
    std::string_view first;
    std::string_view rest;
};
std::optional<TwoParts> splitTwo(std::string_view text, std::string_view separator);

} // namespace korvalo::dataserver
