#include "dataserver/service.h"

#include "dataserver/file_ops.h"
#include "dataserver/query.h"
#include "dataserver/scripts.h"

#include <httplib.h>

#include <mutex>

namespace korvalo::dataserver {

namespace {

constexpr std::string_view kScriptPrefix = "/korvalo/DATA/";
constexpr std::string_view kScriptSuffix = ".cgi";

const char* reasonOf(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 414:
        return "URI Too Long";
    default:
        return status >= 500 ? "Server Error" : "Error";
    }
}

HttpReply notFound() {
    return HttpReply{404, "text/html", errorPage(404)};
}

std::string contentTypeOf(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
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

HttpReply serveFile(Storage& storage, std::string_view rawPath) {
    // Stored names carry "%20" for a blank, as the scripts store them; a file put
    // there by hand with a real blank is found too.
    std::optional<std::filesystem::path> file = storage.resolveServedFile(decodeQuery(rawPath));
    if (!file && rawPath.find("%20") != std::string_view::npos)
        file = storage.resolveServedFile(decodeFully(rawPath));
    if (!file)
        return notFound();
    std::optional<std::string> content = readRegularFile(*file);
    if (!content)
        return notFound();
    return HttpReply{200, contentTypeOf(*file), std::move(*content)};
}

// A GET whose request line the HTTP library refused only because its query holds
// a "?" (the library reads the headers only after a good request line).
bool isQueryWithQuestionMark(int status, const std::string& method, std::string_view target, bool noHeaders) {
    if (status != 400 || !noHeaders || (method != "GET" && method != "HEAD"))
        return false;
    const Target t = splitTarget(target);
    return t.hasQuery && t.query.find('?') != std::string_view::npos && !t.path.empty() &&
           t.path.front() == '/';
}

} // namespace

std::string errorPage(int status) {
    const std::string title = std::to_string(status) + " " + reasonOf(status);
    // Tags in small letters, as common web servers write them: a client has to go
    // by the status, not by "<HTML>".
    return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1></body></html>\n";
}

HttpReply handleGet(Storage& storage, std::string_view target) {
    const Target t = splitTarget(target);
    const std::string path = decodeQuery(t.path);
    if (path.starts_with(kScriptPrefix) && path.ends_with(kScriptSuffix)) {
        const std::string_view script = std::string_view(path).substr(kScriptPrefix.size());
        if (script.find('/') != std::string_view::npos)
            return notFound();
        std::optional<ScriptReply> reply = runScript(storage, script, decodeQuery(t.query));
        if (!reply)
            return notFound();
        return HttpReply{reply->status, "text/plain", std::move(reply->body)};
    }
    return serveFile(storage, t.path);
}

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

void installService(httplib::Server& server, Storage& storage, std::FILE* log) {
    server.set_pre_routing_handler([&storage](const httplib::Request& req, httplib::Response& res) {
        if (req.method != "GET" && req.method != "HEAD") {
            res.status = 405;
            res.set_content(errorPage(405), "text/html");
            return httplib::Server::HandlerResponse::Handled;
        }
        HttpReply reply = handleGet(storage, req.target);
        res.status = reply.status;
        res.body = std::move(reply.body);
        res.set_header("Content-Type", reply.contentType);
        return httplib::Server::HandlerResponse::Handled;
    });
    // Requests that never reach the handler (malformed, too long) get the same page.
    server.set_error_handler([&storage](const httplib::Request& req, httplib::Response& res) {
        if (isQueryWithQuestionMark(res.status, req.method, req.target, req.headers.empty())) {
            // The HTTP library refuses a second "?" in the target although a query may
            // hold it raw; such a request is answered here. Its header lines were not
            // read, so the connection ends with this reply.
            HttpReply reply = handleGet(storage, req.target);
            res.status = reply.status;
            res.body = std::move(reply.body);
            res.set_header("Content-Type", reply.contentType);
            res.set_header("Connection", "close");
            return;
        }
        if (res.body.empty())
            res.set_content(errorPage(res.status), "text/html");
    });
    auto logMutex = std::make_shared<std::mutex>();
    server.set_logger([log, logMutex](const httplib::Request& req, const httplib::Response& res) {
        const std::string line = accessLogLine(req.method, req.target, res.status, res.body.size()) + "\n";
        const std::lock_guard<std::mutex> lock(*logMutex);
        std::fwrite(line.data(), 1, line.size(), log);
        std::fflush(log);
    });
}

} // namespace korvalo::dataserver
