#pragma once

// The HTTP/1.1 layer of the data server: Boost.Asio (epoll) for the sockets and
// timers, Boost.Beast for parsing requests. Only GET and HEAD without a body are
// served. Every connection has a deadline: the headers of a request must arrive
// within headerDeadline, a kept-alive connection may wait idle for idleTimeout,
// and a reply must make progress within sendTimeout. The number of connections
// is bounded; when it is reached, a new connection pushes out the connection that
// has been idle longest (then the one that has been sending its headers longest).
// Requests sent one after the other on a connection (pipelined) are answered in
// order. Files are streamed with sendfile, never held in memory.

#include "dataserver/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvalo::dataserver {

struct HttpRequest {
    std::string method; // "GET" or "HEAD"
    std::string target; // path and query as sent
    std::string range;  // the Range header, empty when there is none
    std::string ifRange;
    std::string authorization;
    // Set by the HTTP layer once the slow check of the credentials passed.
    bool credentialsChecked = false;
    bool head() const { return method == "HEAD"; }
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers; // further header lines
    std::string body;                                         // when there is no file
    // A file reply: length bytes of file from offset, sent with sendfile.
    UniqueFd file;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;

    std::uint64_t contentLength() const { return file.valid() ? length : body.size(); }
};

class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    // Answers at once on a network thread when that is cheap and never blocks
    // (a file read, credentials known to pass or to fail). Nothing means: the
    // credentials need the slow check (see needsCredentialCheck), else handle() on a
    // worker thread.
    virtual std::optional<HttpResponse> quick(const HttpRequest& request) = 0;
    // True when the request's credentials must pass the slow check (a password hash)
    // first. The checks run on threads of their own, so a flood of them never delays
    // requests whose credentials are known; after a passing check the request comes
    // to quick() again with credentialsChecked set.
    virtual bool needsCredentialCheck(const HttpRequest& request) {
        (void)request;
        return false;
    }
    // The slow check: nothing when the credentials pass, else the reply (401).
    virtual std::optional<HttpResponse> checkCredentials(const HttpRequest& request) {
        (void)request;
        return std::nullopt;
    }
    // Answers a request that may block (scripts that write and sync); its credentials
    // passed.
    virtual HttpResponse handle(const HttpRequest& request) = 0;
    // The reply to a request the HTTP layer refuses itself (400, 405, 414, 431, 501, 503).
    virtual HttpResponse refusal(int status) = 0;
    // Called once for every reply sent.
    virtual void logged(const std::string& method, const std::string& target, int status,
                        std::uint64_t size) = 0;
};

struct HttpServerSettings {
    std::string address = "127.0.0.1";
    int port = 8470; // 0 picks a free port
    int backlog = 1024;
    std::size_t maxConnections = 4096;
    std::chrono::milliseconds headerDeadline{10000};
    std::chrono::milliseconds idleTimeout{5000};
    std::chrono::milliseconds sendTimeout{30000};
    unsigned networkThreads = 2;
    unsigned workerThreads = 16;
    std::size_t maxQueuedTasks = 4096; // beyond it scripts are answered 503
    // Credential checks: each takes a core and 64 MiB for most of a second. Beyond the
    // queue they are answered 503 with Retry-After; a check whose client hung up while
    // it waited is dropped.
    unsigned credentialThreads = 2;
    std::size_t maxQueuedCredentialChecks = 8;
    int retryAfterSeconds = 2;
    std::size_t maxTargetBytes = 8192;
    std::size_t maxHeaderBytes = 16384; // all header lines besides the request line
};

class HttpServer {
public:
    HttpServer(HttpServerSettings settings, RequestHandler& handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; false with error set when that fails.
    bool listen(std::string& error);
    int port() const;
    // Starts the network and worker threads.
    void start();
    // Stops accepting, closes every connection, lets running scripts finish and
    // joins all threads.
    void stop();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace korvalo::dataserver
