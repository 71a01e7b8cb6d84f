#pragma once

#include "dataserver/storage.h"

#include <optional>
#include <string>
#include <string_view>

namespace korvalo::dataserver {

// The reply of a script: always text/plain. Refused input answers with a text
// that starts with "ERROR" and changes nothing.
struct ScriptReply {
    int status = 200;
    std::string body;
};

// Runs the script of that name (such as "addclientF.cgi") on the decoded query
// text (see decodeQuery). Nothing when there is no script of that name.
std::optional<ScriptReply> runScript(Storage& storage, std::string_view script, std::string_view query);

} // namespace korvalo::dataserver
