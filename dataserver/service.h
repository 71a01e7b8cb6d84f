#pragma once

#include "dataserver/http_server.h"
#include "dataserver/storage.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace korvalo::dataserver {

class UserTable;

struct HttpReply {
    int status = 200;
    std::string contentType;
    std::string body;
};

// How the tags of the error pages are written. Peers of the contract (the branch
// software, older consoles) know a missing file by "<HTML>" in the reply, so the
// server writes capitals; small letters, as many web servers and proxies write them,
// only for tests of clients that must cope with such servers too.
enum class PageLetters { Capital, Small };

// The small HTML page of every failed request ("<HTML>..."); the status (400 or above)
// tells the same.
std::string errorPage(int status, PageLetters letters = PageLetters::Capital);
// The reason phrase of an HTTP status ("Not Found").
const char* reasonPhrase(int status);

// Answers a GET of the raw request target (path and query as sent) with a script
// under /korvalo/DATA/, or nothing when it names no script.
std::optional<HttpReply> runScriptTarget(Storage& storage, std::string_view target,
                                         PageLetters letters = PageLetters::Capital);

// One access log line: method, path, status and body size. The query is never
// written (it carries passwords); bytes outside printable ASCII are escaped.
std::string accessLogLine(std::string_view method, std::string_view target, int status, std::size_t size);

// The byte range a Range header asks of a file of size bytes. Only one range of
// the "bytes" unit is served; several ranges, an If-Range or a header that cannot
// be read mean the whole file.
struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t last = 0; // inclusive
};
ByteRange parseRange(std::string_view header, std::uint64_t size);

// The data server's answers to HTTP requests: files of the served tree (streamed,
// one byte range at most), the scripts, the access log and, with a user table,
// HTTP Basic authentication of every request.
class DataService final : public RequestHandler {
public:
    DataService(Storage& storage, std::FILE* log, const UserTable* users = nullptr,
                PageLetters letters = PageLetters::Capital);
    ~DataService() override;
    DataService(const DataService&) = delete;
    DataService& operator=(const DataService&) = delete;

    std::optional<HttpResponse> quick(const HttpRequest& request) override;
    bool needsCredentialCheck(const HttpRequest& request) override;
    std::optional<HttpResponse> checkCredentials(const HttpRequest& request) override;
    HttpResponse handle(const HttpRequest& request) override;
    HttpResponse refusal(int status) override;
    void logged(const std::string& method, const std::string& target, int status,
                std::uint64_t size) override;

private:
    HttpResponse answer(const HttpRequest& request);
    HttpResponse serveFile(const HttpRequest& request, std::string_view rawPath);
    HttpResponse pageResponse(int status) const;
    HttpResponse unauthorized() const;

    Storage& m_storage;
    std::FILE* m_log;
    const UserTable* m_users;
    PageLetters m_letters;
    void flushLoop();

    // Log lines are collected and written at least every 100 ms, not one write each.
    std::mutex m_logMutex;
    std::condition_variable m_logWake;
    std::string m_logBuffer;
    bool m_stopping = false;
    std::thread m_flusher;
};

} // namespace korvalo::dataserver
