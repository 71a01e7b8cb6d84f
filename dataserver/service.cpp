/*
 * Turns HTTP requests into responses for the data server: files under /korvalo/ with at most one
 * byte range, GET-only scripts under /korvalo/DATA/, and the /auth check, all behind optional HTTP
 * Basic credentials from a UserTable. The server calls quick() first. It answers files, refusals
 * and cached credential results at once, and returns nothing for scripts and for credentials whose
 * hash must still be checked; those go on through checkCredentials() and handle(). Error pages
 * come from errorPage with capital or small tags. Access log lines are added to a shared buffer
 * under m_logMutex, and the m_flusher thread writes them in batches.
 */
#include "dataserver/service.h"

#include "dataserver/query.h"
#include "dataserver/scripts.h"
#include "dataserver/users.h"

#include <charconv>

namespace korvalo::dataserver {

namespace {

// A decoded path must start with this prefix and end with kScriptSuffix to count as a script:
// "/korvalo/DATA/addclientF.cgi" does, while "/korvalo/DATA/list.txt" is served as a file.
constexpr std::string_view kScriptPrefix = "/korvalo/DATA/";
constexpr std::string_view kScriptSuffix = ".cgi";
// Answers 200 with an empty body to a request whose credentials pass: the check a
// front server (nginx auth_request) makes before it serves a file itself.
constexpr std::string_view kAuthCheckPath = "/auth";
// Files up to this size go out with their header in one write; larger ones are
// streamed with sendfile.
constexpr std::uint64_t kInlineFileBytes = 16 * 1024;

// The extension runs from the last dot of the whole path and is lowercased, so "a/PHOTO.JPG" gives
// image/jpeg. A path without a dot, or whose last dot sits in a folder name ("v1.2/readme" gives
// ".2/readme"), falls through to application/octet-stream.
std::string contentTypeOf(std::string_view file) {
    const std::size_t dot = file.rfind('.');
    std::string ext(dot == std::string_view::npos ? std::string_view() : file.substr(dot));
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    if (ext == ".ini" || ext == ".txt" || ext == ".log")
        return "text/plain";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".html" || ext == ".htm")
        return "text/html";
    return "application/octet-stream";
}

// Callers pass the decoded path, so the check applies to the name that the script lookup and the
// file lookup will see.
bool isScriptPath(std::string_view path) {
    return path.starts_with(kScriptPrefix) && path.ends_with(kScriptSuffix);
}

// Only a whole run of decimal digits is a number. For an unsigned value from_chars takes no sign,
// "12x" fails the end check, a value above UINT64_MAX fails with result_out_of_range, and empty
// text is refused.
std::optional<std::uint64_t> number(std::string_view s) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

} // namespace

// Codes without a case get a phrase by class: 418 gives "Error" and 599 gives "Server Error".
const char* reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 414:
        return "URI Too Long";
    case 416:
        return "Range Not Satisfiable";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return status >= 500 ? "Server Error" : "Error";
    }
}

// The title goes into both <title> and <h1>, so status 404 gives "404 Not Found" twice, with tag
// case chosen by letters.
std::string errorPage(int status, PageLetters letters) {
    const std::string title = std::to_string(status) + " " + reasonPhrase(status);
    if (letters == PageLetters::Small)
        return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1></body></html>\n";
    return "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD><BODY><H1>" + title + "</H1></BODY></HTML>\n";
}

// The path is decoded before the prefix check, and the query is decoded on its own. The script
// name keeps its suffix: "/korvalo/DATA/addclientF.cgi?x=1" passes "addclientF.cgi" and the
// decoded "x=1". A slash left in the name, or a name runScript does not know, gets the HTML 404
// page; a script's own reply goes out as text/plain with its own status.
std::optional<HttpReply> runScriptTarget(Storage& storage, std::string_view target, PageLetters letters) {
    const Target t = splitTarget(target);
    const std::string path = decodeQuery(t.path);
    if (!isScriptPath(path))
        return std::nullopt;
    const std::string_view script = std::string_view(path).substr(kScriptPrefix.size());
    if (script.find('/') != std::string_view::npos)
        return HttpReply{404, "text/html", errorPage(404, letters)};
    std::optional<ScriptReply> reply = runScript(storage, script, decodeQuery(t.query));
    if (!reply)
        return HttpReply{404, "text/html", errorPage(404, letters)};
    return HttpReply{reply->status, "text/plain", std::move(reply->body)};
}

// Anything that cannot be read falls back to Whole, and so does a list with a comma. With size
// 1000: "bytes=200-499" gives Part 200..499, "bytes=-200" gives Part 800..999, "bytes=500-" gives
// Part 500..999, "bytes=1000-" gives Unsatisfiable, and "bytes=5-3" gives Whole.
ByteRange parseRange(std::string_view header, std::uint64_t size) {
    ByteRange whole;
    constexpr std::string_view unit = "bytes=";
    if (!header.starts_with(unit))
        return whole;
    std::string_view spec = header.substr(unit.size());
    while (!spec.empty() && spec.front() == ' ')
        spec.remove_prefix(1);
    while (!spec.empty() && spec.back() == ' ')
        spec.remove_suffix(1);
    const std::size_t dash = spec.find('-');
    if (spec.find(',') != std::string_view::npos || dash == std::string_view::npos)
        return whole;
    const std::string_view a = spec.substr(0, dash);
    const std::string_view b = spec.substr(dash + 1);
    ByteRange r;
    r.kind = ByteRange::Kind::Part;
    if (a.empty()) {
        // "-n": the last n bytes.
        const std::optional<std::uint64_t> n = number(b);
        if (!n)
            return whole;
        if (*n == 0 || size == 0)
            return ByteRange{ByteRange::Kind::Unsatisfiable};
        // A suffix longer than the file takes all of it: "-5000" on 1000 bytes gives 0..999.
        r.first = *n >= size ? 0 : size - *n;
        r.last = size - 1;
        return r;
    }
    const std::optional<std::uint64_t> first = number(a);
    // An open end "n-" becomes UINT64_MAX, and the min below clips it to size - 1.
    const std::optional<std::uint64_t> last =
        b.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : number(b);
    if (!first || !last || *last < *first)
        return whole;
    // A start at or past the end is refused with 416, so on an empty file every range with a start
    // is unsatisfiable.
    if (*first >= size)
        return ByteRange{ByteRange::Kind::Unsatisfiable};
    r.first = *first;
    r.last = std::min(*last, size - 1);
    return r;
}

// Only the path part of the target is logged. Method bytes outside 0x21..0x7E are dropped, and
// path bytes outside that range are written as %XX: a blank becomes "%20" and byte 0xC3 becomes
// "%C3". This keeps one request on one line of space-separated fields, with "-" standing for an
// empty method or path.
std::string accessLogLine(std::string_view method, std::string_view target, int status, std::size_t size) {
    static const char hex[] = "0123456789ABCDEF";
    const auto printable = [](unsigned char b) { return b > 0x20 && b < 0x7F; };
    std::string line;
    for (char c : method) {
        if (printable(static_cast<unsigned char>(c)))
            line += c;
    }
    if (line.empty())
        line += '-';
    line += ' ';
    const std::string_view path = splitTarget(target).path;
    if (path.empty())
        line += '-';
    for (char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if (printable(b)) {
            line += c;
        } else {
            line += '%';
            line += hex[b >> 4];
            line += hex[b & 0xF];
        }
    }
    line += ' ' + std::to_string(status) + ' ' + std::to_string(size);
    return line;
}

// m_flusher is declared last, so the mutex, condition, buffer and flag that flushLoop uses are all
// built before the thread starts.
DataService::DataService(Storage& storage, std::FILE* log, const UserTable* users, PageLetters letters)
    : m_storage(storage), m_log(log), m_users(users), m_letters(letters), m_flusher([this] { flushLoop(); }) {
}

HttpResponse DataService::pageResponse(int status) const {
    HttpResponse r;
    r.status = status;
    r.contentType = "text/html";
    r.body = errorPage(status, m_letters);
    return r;
}

// The flag is set under the mutex, so flushLoop cannot miss it between its check and its wait. The
// loop writes whatever is still buffered before it returns, so after join no logged line is left
// unwritten.
DataService::~DataService() {
    {
        const std::lock_guard<std::mutex> lock(m_logMutex);
        m_stopping = true;
    }
    m_logWake.notify_all();
    m_flusher.join();
}

// Wakes every 100 ms, or sooner when logged() or the destructor notifies; a spurious wake only
// costs an extra check. The buffer is swapped out and written with the lock released, so request
// threads calling logged() never wait on the disk.
void DataService::flushLoop() {
    std::unique_lock<std::mutex> lock(m_logMutex);
    for (;;) {
        m_logWake.wait_for(lock, std::chrono::milliseconds(100));
        if (!m_logBuffer.empty()) {
            std::string out;
            out.swap(m_logBuffer);
            lock.unlock();
            std::fwrite(out.data(), 1, out.size(), m_log);
            std::fflush(m_log);
            lock.lock();
        }
        // Stopping ends the loop only once nothing is buffered; a line added during the last write
        // is written on the next pass.
        if (m_stopping && m_logBuffer.empty())
            return;
    }
}

HttpResponse DataService::unauthorized() const {
    HttpResponse r = pageResponse(401);
    r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"korvalo\", charset=\"UTF-8\"");
    return r;
}

// True only when a user table exists and its cache cannot decide for this Authorization header, so
// the slow verify() has to run before handle().
bool DataService::needsCredentialCheck(const HttpRequest& request) {
    return m_users && m_users->checkCached(request.authorization) == UserTable::Check::Unknown;
}

// Nothing means the request may go on. Without a user table every request passes.
std::optional<HttpResponse> DataService::checkCredentials(const HttpRequest& request) {
    if (!m_users || m_users->verify(request.authorization))
        return std::nullopt;
    return unauthorized();
}

std::optional<HttpResponse> DataService::quick(const HttpRequest& request) {
    // Credentials are checked before /auth and before any file, so both are answered only for
    // users that pass. A request already passed by checkCredentials skips this.
    if (m_users && !request.credentialsChecked) {
        switch (m_users->checkCached(request.authorization)) {
        case UserTable::Check::Allowed:
            break;
        case UserTable::Check::Denied:
            return unauthorized();
        case UserTable::Check::Unknown:
            return std::nullopt; // the password hash is checked on a credential thread
        }
    }
    const Target t = splitTarget(request.target);
    // Compared on the raw path, and with an empty HttpResponse: status 200 and no body.
    if (t.path == kAuthCheckPath)
        return HttpResponse{}; // the credentials passed
    // Scripts never run here: GET goes on to handle(), and HEAD is refused with 405 and an Allow
    // header.
    if (isScriptPath(decodeQuery(t.path))) {
        if (request.head()) {
            // A script changes things; only GET runs it.
            HttpResponse r = pageResponse(405);
            r.headers.emplace_back("Allow", "GET");
            return r;
        }
        return std::nullopt;
    }
    return serveFile(request, t.path);
}

HttpResponse DataService::handle(const HttpRequest& request) {
    // quick() found these credentials passed a moment ago (verify() answers from its
    // memory then); that memory is bounded and may have forgotten them since.
    if (m_users && !request.credentialsChecked && !m_users->verify(request.authorization))
        return unauthorized();
    const Target t = splitTarget(request.target);
    if (t.path == kAuthCheckPath)
        return HttpResponse{};
    // Files reach handle() too, e.g. after a slow credential check; they take the same serveFile
    // path as in quick().
    if (!isScriptPath(decodeQuery(t.path)))
        return serveFile(request, t.path);
    if (request.head()) {
        HttpResponse r = pageResponse(405);
        r.headers.emplace_back("Allow", "GET");
        return r;
    }
    std::optional<HttpReply> reply = runScriptTarget(m_storage, request.target, m_letters);
    HttpResponse r;
    r.status = reply->status;
    r.contentType = reply->contentType;
    r.body = std::move(reply->body);
    return r;
}

HttpResponse DataService::serveFile(const HttpRequest& request, std::string_view rawPath) {
    // Stored names carry "%20" for a blank, as the scripts store them; a file put
    // there by hand with a real blank is found too.
    std::optional<Storage::ServedFile> file = m_storage.openServedFile(decodeQuery(rawPath));
    // The second lookup runs only when the raw path holds "%20", so a path without that escape is
    // looked up once.
    if (!file && rawPath.find("%20") != std::string_view::npos)
        file = m_storage.openServedFile(decodeFully(rawPath));
    if (!file)
        return pageResponse(404);

    HttpResponse r;
    r.contentType = contentTypeOf(file->path);
    r.headers.emplace_back("Accept-Ranges", "bytes");
    std::uint64_t offset = 0;
    std::uint64_t length = file->size;
    // With an If-Range header the validator is not compared, and the whole file goes out with 200.
    if (!request.range.empty() && request.ifRange.empty()) {
        const ByteRange range = parseRange(request.range, file->size);
        if (range.kind == ByteRange::Kind::Unsatisfiable) {
            HttpResponse refused = pageResponse(416);
            refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(file->size));
            return refused;
        }
        if (range.kind == ByteRange::Kind::Part) {
            r.status = 206;
            offset = range.first;
            // For Part 800..999 of 1000 bytes, length is 999 - 800 + 1 = 200, and the header reads
            // "bytes 800-999/1000".
            length = range.last - range.first + 1;
            r.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                        std::to_string(range.last) + "/" +
                                                        std::to_string(file->size));
        }
    }
    // Small GET bodies are read here with pread at offset + got, which leaves the descriptor's
    // position alone and repeats after short reads. If a read fails or hits the end early (the
    // file shrank), the partial body is dropped and the file is streamed instead.
    if (length <= kInlineFileBytes && !request.head()) {
        r.body.resize(length);
        std::size_t got = 0;
        while (got < length) {
            const ssize_t n =
                ::pread(file->fd.get(), r.body.data() + got, length - got, static_cast<off_t>(offset + got));
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (got == length)
            return r;
        r.body.clear();
    }
    // For a large file or a HEAD request, no bytes are read here: the descriptor, offset and
    // length move into the response for the server to send or to report.
    r.file = std::move(file->fd);
    r.offset = offset;
    r.length = length;
    return r;
}

HttpResponse DataService::refusal(int status) {
    return pageResponse(status);
}

// The line is built before the mutex is taken, so only the append to the buffer is serialised.
// Above 256 KiB the flusher is woken early rather than waiting out its 100 ms.
void DataService::logged(const std::string& method, const std::string& target, int status,
                         std::uint64_t size) {
    const std::string line = accessLogLine(method, target, status, size) + "\n";
    const std::lock_guard<std::mutex> lock(m_logMutex);
    m_logBuffer += line;
    if (m_logBuffer.size() > 256 * 1024)
        m_logWake.notify_one();
}

} // namespace korvalo::dataserver
