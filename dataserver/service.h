#pragma once

#include "dataserver/storage.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace httplib {
class Server;
}

namespace korvalo::dataserver {

struct HttpReply {
    int status = 200;
    std::string contentType;
    std::string body;
};

// The small HTML page of every failed file request; it holds "<HTML>" in capitals,
// which is how the console recognises an error page.
std::string errorPage(int status);

// Answers a GET of the raw request target (path and query as sent): a script under
// /korvalo/DATA/, a file of the served tree, or the 404 page.
HttpReply handleGet(Storage& storage, std::string_view target);

// One access log line: method, path, status and body size. The query is never
// written (it carries passwords); bytes outside printable ASCII are escaped.
std::string accessLogLine(std::string_view method, std::string_view target, int status, std::size_t size);

// Routes every request of server to handleGet and writes the access log to log.
void installService(httplib::Server& server, Storage& storage, std::FILE* log);

} // namespace korvalo::dataserver
