/*
 * Serves HTTP GET and HEAD requests for a RequestHandler on a set of io_contexts, each run by one
 * thread, with blocking work sent to two thread pools. The accept loop hands each new socket to
 * the next context in turn, and a mutex-guarded registry holds the Connection objects. When the
 * registry is full, the connection that has been idle or reading its header the longest is pushed
 * out. Each Connection reads a header with Beast and checks it, then gets a reply from the handler
 * in one of three ways: a quick answer, a credential check on its own pool, or a worker task. It
 * writes the reply head with the body or with sendfile, then waits for the next request or closes.
 * listen opens the acceptor, start begins accepting, and stop closes everything and joins the
 * threads.
 */
#include "dataserver/http_server.h"

#include "dataserver/service.h"

// Boost's headers warn in sanitizer builds (a false "maybe uninitialized" inside
// Beast's parser, a fence TSan cannot see); the warnings are theirs, not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#if defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#pragma GCC diagnostic pop

#include <sys/sendfile.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace korvalo::dataserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Largest piece handed to one sendfile call; the deadline restarts after each.
constexpr std::size_t kSendfileChunk = 1 << 20;

using RequestHeader = http::request_parser<http::empty_body>::value_type;

// The header lines besides the request line, each counted as "Name: value" CR LF.
std::size_t headerLineBytes(const RequestHeader& message) {
    // Example: a header "Host: a" adds 4 + 2 + 1 + 2 = 9 bytes, counting the name, the colon and
    // space, the value, and CR LF.
    std::size_t bytes = 0;
    for (const auto& field : message)
        bytes += field.name_string().size() + 2 + field.value().size() + 2;
    return bytes;
}

// True when a Transfer-Encoding header names a coding other than chunked.
bool hasUnknownTransferCoding(const RequestHeader& message) {
    // Repeated Transfer-Encoding headers are each checked, and each value is split at commas with
    // surrounding spaces and tabs trimmed.
    const auto [first, last] = message.equal_range(http::field::transfer_encoding);
    for (auto it = first; it != last; ++it) {
        const beast::string_view value = it->value();
        std::string_view rest(value.data(), value.size());
        // Example: "gzip, chunked" yields "gzip" first and returns true, while " chunked " trims
        // to "chunked" and returns false. An empty value, or one with a trailing comma, yields an
        // empty coding, which also returns true.
        for (;;) {
            const std::size_t comma = rest.find(',');
            std::string_view coding = rest.substr(0, comma);
            while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t'))
                coding.remove_prefix(1);
            while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t'))
                coding.remove_suffix(1);
            if (!beast::iequals(beast::string_view(coding.data(), coding.size()), "chunked"))
                return true;
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }
    return false;
}

// Runs blocking tasks (scripts) on a fixed set of threads.
class WorkerPool {
public:
    // At least one thread is started even when threads is 0, so posted tasks can always run.
    WorkerPool(unsigned threads, std::size_t maxQueued) : m_maxQueued(maxQueued) {
        for (unsigned i = 0; i < std::max(1u, threads); ++i)
            m_threads.emplace_back([this] { run(); });
    }
    ~WorkerPool() { stop(); }

    // False when the queue is full or the pool stopped; the task is then dropped.
    bool post(std::function<void()> task) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // The limit counts only tasks that wait, not those already running; a maxQueued of 0
            // refuses every post.
            if (m_stopping || m_tasks.size() >= m_maxQueued)
                return false;
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
        return true;
    }

    // Runs what is queued (or drops it), then ends the threads.
    void stop(bool runQueued = true) {
        // With runQueued false, the swapped-out tasks are destroyed when stop returns, after the
        // threads have been joined.
        std::deque<std::function<void()>> dropped;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            if (!runQueued)
                dropped.swap(m_tasks);
        }
        m_wake.notify_all();
        // Joining clears m_threads, so a second stop call, such as the one in the destructor,
        // finds nothing to join.
        for (std::thread& t : m_threads) {
            if (t.joinable())
                t.join();
        }
        m_threads.clear();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // A thread woken for stop keeps taking tasks until the queue is empty, so
                // stop(true) runs every queued task before its joins return.
                m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // The task runs without the lock, so other workers and posters are not held up by a
            // slow task.
            task();
        }
    }

    std::size_t m_maxQueued;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

class Connection;

} // namespace

// Shared state of the server. The registry, nextId and stopped are guarded by registryMutex
// because the accept thread and every connection thread touch them.
struct HttpServer::Impl {
    // Each io_context gets a concurrency hint of 1, matching the single thread start gives it. The
    // acceptor lives on the first context, so the accept handlers and nextContext are used only on
    // that thread.
    Impl(HttpServerSettings s, RequestHandler& h) : settings(std::move(s)), handler(h) {
        const unsigned n = std::max(1u, settings.networkThreads);
        for (unsigned i = 0; i < n; ++i)
            contexts.push_back(std::make_unique<asio::io_context>(1));
        acceptor = std::make_unique<tcp::acceptor>(*contexts.front());
    }

    void accept();
    void registerConnection(const std::shared_ptr<Connection>& connection);
    void unregisterConnection(std::uint64_t id);

    HttpServerSettings settings;
    RequestHandler& handler;
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    // The work guards keep run() from returning while a context has no pending operations. stop
    // clears them so the threads can end.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::vector<std::thread> threads;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<WorkerPool> workers;
    std::unique_ptr<WorkerPool> credentialChecks;
    std::size_t nextContext = 0;
    int boundPort = 0;

    std::mutex registryMutex;
    std::unordered_map<std::uint64_t, std::shared_ptr<Connection>> registry;
    std::uint64_t nextId = 0;
    bool stopped = false;
};

namespace {

// One client socket. All of its members except the atomics are used only on the socket's executor;
// other threads reach it through closeLater or posted lambdas. Pending handlers hold a shared_ptr,
// so the object lives until the last of them completes after close.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // What a connection does now; the ones that wait for the client may be pushed
    // out when the server is full.
    enum class State { Idle, ReadingHeader, Busy };

    // The flat_buffer's maximum is target plus header limits plus 1024 bytes. A read that needs
    // more fails with buffer_overflow, which onHeader treats like the header limit.
    Connection(HttpServer::Impl& server, tcp::socket socket, std::uint64_t id)
        : m_server(server), m_socket(std::move(socket)), m_timer(m_socket.get_executor()),
          m_buffer(server.settings.maxTargetBytes + server.settings.maxHeaderBytes + 1024), m_id(id) {
        setState(State::Idle);
    }

    std::uint64_t id() const { return m_id; }
    tcp::socket::executor_type executor() { return m_socket.get_executor(); }
    // These atomics are read by registerConnection on the accept thread to choose a connection to
    // push out. Relaxed order is enough there, because a stale value only changes which connection
    // is chosen.
    State state() const { return m_state.load(std::memory_order_relaxed); }
    Clock::rep stateSince() const { return m_since.load(std::memory_order_relaxed); }

    void start() {
        beast::error_code ignored;
        m_socket.set_option(tcp::no_delay(true), ignored);
        // The first request must be complete within the header deadline from connect.
        arm(m_server.settings.headerDeadline);
        waitForRequest();
    }

    // Closes from any thread.
    void closeLater() {
        asio::post(m_socket.get_executor(), [self = shared_from_this()] { self->close(); });
    }

    // m_closed makes close idempotent. Disarming makes a pending timer callback return without
    // action, and unregistering drops the registry's reference.
    void close() {
        if (m_closed)
            return;
        m_closed = true;
        disarm();
        m_timer.cancel();
        beast::error_code ignored;
        m_socket.shutdown(tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
        m_response.file.reset();
        m_server.unregisterConnection(m_id);
    }

private:
    void setState(State s) {
        m_state.store(s, std::memory_order_relaxed);
        m_since.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    }

    // Deadlines move with every request; the timer itself is set again only when a
    // deadline comes earlier than its expiry, so a busy connection costs no timer calls.
    void arm(std::chrono::milliseconds after) {
        m_deadline = Clock::now() + after;
        if (!m_timerPending || m_timerExpiry > m_deadline)
            startTimer(m_deadline);
    }

    // time_point::max() means no deadline, so a timer that fires then neither closes nor waits
    // again.
    void disarm() { m_deadline = Clock::time_point::max(); }

    void startTimer(Clock::time_point at) {
        // Each restart bumps the generation. The replaced wait completes either with
        // operation_aborted or with a stale generation, and both return early, so only the newest
        // wait acts.
        const std::uint64_t generation = ++m_generation;
        m_timerPending = true;
        m_timerExpiry = at;
        m_timer.expires_at(at);
        m_timer.async_wait([self = shared_from_this(), generation](const beast::error_code& ec) {
            if (ec || generation != self->m_generation)
                return;
            self->m_timerPending = false;
            if (self->m_closed || self->m_deadline == Clock::time_point::max())
                return;
            if (Clock::now() >= self->m_deadline)
                self->close();
            else
                self->startTimer(self->m_deadline);
        });
    }

    // Waits for the first byte of the next request without holding a read buffer.
    void waitForRequest() {
        setState(State::Idle);
        // Bytes left over from the previous read mean a pipelined request is already here, so
        // waiting for readability would stall.
        if (m_buffer.size() > 0) {
            readHeader();
            return;
        }
        m_socket.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const beast::error_code& ec) {
            if (ec || self->m_closed) {
                self->close();
                return;
            }
            // The first request keeps the deadline armed in start, counted from connect. Later
            // requests get a header deadline counted from their first byte, and until then the
            // idle deadline set in finish applies.
            if (!self->m_first)
                self->arm(self->m_server.settings.headerDeadline);
            self->readHeader();
        });
    }

    void readHeader() {
        setState(State::ReadingHeader);
        // A fresh parser per request, limited to target plus header limits plus 64 bytes in all.
        m_parser.emplace();
        m_parser->header_limit(static_cast<std::uint32_t>(m_server.settings.maxTargetBytes +
                                                          m_server.settings.maxHeaderBytes + 64));
        http::async_read_header(
            m_socket, m_buffer, *m_parser,
            [self = shared_from_this()](const beast::error_code& ec, std::size_t) { self->onHeader(ec); });
    }

    void onHeader(const beast::error_code& ec) {
        if (m_closed)
            return;
        // If the buffer holds a newline, the request line ended and the header lines are too long,
        // giving 431; with no newline the request line is too long, giving 414.
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
            // Still no line end: the request line itself is too long.
            const auto data = static_cast<const char*>(m_buffer.data().data());
            const bool lineDone = std::find(data, data + m_buffer.size(), '\n') != data + m_buffer.size();
            refuse(lineDone ? 431 : 414, "-", "-");
            return;
        }
        // Closing quietly covers hang-ups and connections that sent no bytes; any other parse
        // error on received bytes gets a 400.
        if (ec) {
            // The client went away, sent nothing, or sent no HTTP.
            if (ec == http::error::end_of_stream || ec == asio::error::eof ||
                ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
                m_buffer.size() == 0) {
                close();
            } else {
                refuse(400, "-", "-");
            }
            return;
        }
        const auto& message = m_parser->get();
        HttpRequest request;
        request.method = std::string(message.method_string());
        request.target = std::string(message.target());
        // Only GET and HEAD are served; every other method gets 405, with an Allow header added in
        // refuse.
        if (message.method() != http::verb::get && message.method() != http::verb::head) {
            refuse(405, request.method, request.target);
            return;
        }
        // A transfer coding other than chunked cannot be read: without knowing where
        // the body ends, its bytes would be taken for the next request.
        if (hasUnknownTransferCoding(message)) {
            refuse(501, request.method, request.target);
            return;
        }
        // No body is taken; a request that announces one ends the connection.
        if (!m_parser->is_done()) {
            refuse(400, request.method, request.target);
            return;
        }
        // The target and the header lines are checked against their own limits, since the parser
        // limit only caps their sum.
        if (request.target.size() > m_server.settings.maxTargetBytes) {
            refuse(414, request.method, request.target);
            return;
        }
        if (headerLineBytes(message) > m_server.settings.maxHeaderBytes) {
            refuse(431, request.method, request.target);
            return;
        }
        // keep_alive follows the Connection header and the HTTP version; m_http10 decides later
        // whether the reply must say keep-alive explicitly.
        m_keepAlive = message.keep_alive();
        m_http10 = message.version() < 11;
        request.range = std::string(message[http::field::range]);
        request.ifRange = std::string(message[http::field::if_range]);
        request.authorization = std::string(message[http::field::authorization]);
        // No deadline runs while the handler works; send arms the send timeout again.
        m_parser.reset();
        m_first = false;
        disarm();
        setState(State::Busy);
        dispatch(std::move(request));
    }

    // Answers at once, or hands the request to a credential check or a worker.
    void dispatch(HttpRequest request) {
        // A second dispatch after a passed credential check asks quick again, but skips the check
        // because credentialsChecked is set.
        std::optional<HttpResponse> answer = m_server.handler.quick(request);
        if (answer) {
            send(std::move(request), std::move(*answer));
            return;
        }
        if (!request.credentialsChecked && m_server.handler.needsCredentialCheck(request)) {
            checkCredentials(std::move(request));
            return;
        }
        // The request is held by a shared_ptr so the task lambda stays copyable, as std::function
        // in WorkerPool requires.
        auto shared = std::make_shared<HttpRequest>(std::move(request));
        // handle runs on a worker thread. The reply is posted back to the socket's executor and
        // dropped if the connection closed in the meantime.
        const bool queued = m_server.workers->post([self = shared_from_this(), shared] {
            HttpResponse response = self->m_server.handler.handle(*shared);
            asio::post(self->m_socket.get_executor(),
                       [self, shared, response = std::make_shared<HttpResponse>(std::move(response))] {
                           if (!self->m_closed)
                               self->send(std::move(*shared), std::move(*response));
                       });
        });
        if (!queued)
            sendBusy(*shared);
    }

    // The slow check runs on a credential thread; meanwhile the connection watches
    // whether its client hangs up, and a check whose client is gone is not made.
    void checkCredentials(HttpRequest request) {
        // The flag is reset for each check because a connection can have several checked requests
        // over its life.
        auto shared = std::make_shared<HttpRequest>(std::move(request));
        m_clientGone.store(false);
        const bool queued = m_server.credentialChecks->post([self = shared_from_this(), shared] {
            if (self->m_clientGone.load()) {
                asio::post(self->m_socket.get_executor(), [self] { self->close(); });
                return;
            }
            // An empty optional means the credentials passed. A value is the refusal to send
            // instead of dispatching.
            auto refused = std::make_shared<std::optional<HttpResponse>>(
                self->m_server.handler.checkCredentials(*shared));
            asio::post(self->m_socket.get_executor(), [self, shared, refused] {
                // stopWatching runs first so the pending hang-up wait is cancelled before the
                // connection writes or reads again.
                self->stopWatching();
                if (self->m_closed)
                    return;
                if (*refused) {
                    self->send(std::move(*shared), std::move(**refused));
                    return;
                }
                shared->credentialsChecked = true;
                self->dispatch(std::move(*shared));
            });
        });
        if (!queued) {
            sendBusy(*shared);
            return;
        }
        // Watching starts only once the check is queued; when the queue is full, the 503 path
        // writes right away instead.
        watchForHangUp();
    }

    // Readiness alone cannot tell data from end of stream, so one byte is peeked without consuming
    // it or blocking. A result of 0 means the client closed, EAGAIN means spurious readiness and
    // the wait starts again, and a byte means a pipelined request.
    void watchForHangUp() {
        m_watching = true;
        m_socket.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const beast::error_code& ec) {
            // operation_aborted comes from the cancel in stopWatching or from close.
            if (ec == asio::error::operation_aborted || !self->m_watching || self->m_closed)
                return;
            if (ec) {
                self->m_clientGone.store(true);
                return;
            }
            char byte = 0;
            const ssize_t n = ::recv(self->m_socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                self->m_clientGone.store(true); // the client closed or reset the connection
            else if (n < 0)
                self->watchForHangUp();
            // n > 0: the next request is already here (pipelined); the client is there.
        });
    }

    void stopWatching() {
        if (!m_watching)
            return;
        m_watching = false;
        beast::error_code ignored;
        m_socket.cancel(ignored);
    }

    // Too much to do: 503, try again a little later.
    void sendBusy(const HttpRequest& request) {
        // A 503 always closes the connection, so whatever the client sent after this request is
        // never read.
        m_keepAlive = false;
        HttpResponse response = m_server.handler.refusal(503);
        response.headers.emplace_back("Retry-After", std::to_string(m_server.settings.retryAfterSeconds));
        send(request, std::move(response));
    }

    // Answers a request the HTTP layer refuses and closes the connection after it.
    void refuse(int status, const std::string& method, const std::string& target) {
        // The parser may still hold a half-read request; dropping it and clearing keep-alive
        // ensures no later bytes are parsed.
        m_parser.reset();
        m_keepAlive = false;
        disarm();
        setState(State::Busy);
        HttpRequest request;
        request.method = method;
        request.target = target;
        HttpResponse response = m_server.handler.refusal(status);
        if (status == 405)
            response.headers.emplace_back("Allow", "GET, HEAD");
        send(std::move(request), std::move(response));
    }

    void send(HttpRequest request, HttpResponse response) {
        // m_response and m_head are members because the async write reads them until it completes.
        m_response = std::move(response);
        m_server.handler.logged(request.method, request.target, m_response.status,
                                m_response.contentLength());
        // A HEAD reply carries the same status line and headers, including Content-Length, but no
        // body bytes.
        const bool withBody = !request.head();

        m_head = "HTTP/1.1 " + std::to_string(m_response.status) + " " + reasonPhrase(m_response.status) +
                 "\r\nContent-Type: " + m_response.contentType +
                 "\r\nContent-Length: " + std::to_string(m_response.contentLength()) + "\r\n";
        for (const auto& [name, value] : m_response.headers)
            m_head += name + ": " + value + "\r\n";
        // HTTP/1.1 keeps the connection open by default, so only an HTTP/1.0 client needs an
        // explicit keep-alive.
        if (!m_keepAlive)
            m_head += "Connection: close\r\n";
        else if (m_http10)
            m_head += "Connection: keep-alive\r\n";
        m_head += "\r\n";

        arm(m_server.settings.sendTimeout);
        // Head and in-memory body go out in one gathered write; for HEAD the second buffer is
        // empty.
        std::array<asio::const_buffer, 2> buffers{
            asio::buffer(m_head), withBody ? asio::buffer(m_response.body) : asio::const_buffer()};
        asio::async_write(m_socket, buffers,
                          [self = shared_from_this(), withBody](const beast::error_code& ec, std::size_t) {
                              if (ec || self->m_closed) {
                                  self->close();
                                  return;
                              }
                              // A file body follows only after the head and any in-memory body
                              // have been written.
                              if (withBody && self->m_response.file.valid())
                                  self->sendFile();
                              else
                                  self->finish();
                          });
    }

    void sendFile() {
        // A non-blocking socket makes sendfile return EAGAIN instead of blocking this context's
        // thread, which serves other connections too.
        if (!m_socket.native_non_blocking()) {
            beast::error_code ignored;
            m_socket.native_non_blocking(true, ignored);
        }
        while (m_response.length > 0) {
            // sendfile advances the local copy of the offset, but the member is advanced by the
            // returned count, so both stay in step.
            auto offset = static_cast<off_t>(m_response.offset);
            const std::size_t piece =
                static_cast<std::size_t>(std::min<std::uint64_t>(m_response.length, kSendfileChunk));
            // Example: a 3 MiB range is sent in pieces of at most 1 MiB. Each piece that moves
            // bytes pushes the send deadline forward, so a slow but steady client is not cut off.
            const ssize_t n = ::sendfile(m_socket.native_handle(), m_response.file.get(), &offset, piece);
            if (n > 0) {
                m_response.offset += static_cast<std::uint64_t>(n);
                m_response.length -= static_cast<std::uint64_t>(n);
                arm(m_server.settings.sendTimeout);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // Once the socket can take more data, sendFile runs again and resumes from
            // m_response.offset.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                m_socket.async_wait(tcp::socket::wait_write,
                                    [self = shared_from_this()](const beast::error_code& ec) {
                                        if (ec || self->m_closed)
                                            self->close();
                                        else
                                            self->sendFile();
                                    });
                return;
            }
            // An error, or the file became shorter than announced: the reply
            // cannot be completed, so the connection must end.
            close();
            return;
        }
        finish();
    }

    void finish() {
        // Freeing the file and the body memory keeps an idle keep-alive connection from holding
        // the last reply.
        m_response.file.reset();
        m_response.body.clear();
        m_response.body.shrink_to_fit();
        if (!m_keepAlive) {
            disarm();
            beast::error_code ignored;
            // Half-closing tells the client the reply is complete. The read wait then ends when
            // the client closes or the 2 s deadline closes the socket.
            m_socket.shutdown(tcp::socket::shutdown_send, ignored);
            // Let the client read the reply before the socket goes.
            arm(std::chrono::milliseconds(2000));
            m_socket.async_wait(tcp::socket::wait_read,
                                [self = shared_from_this()](const beast::error_code&) { self->close(); });
            return;
        }
        // With pipelined bytes already buffered, the next request gets the shorter header deadline
        // instead of the idle timeout.
        if (m_buffer.size() == 0)
            arm(m_server.settings.idleTimeout);
        else
            arm(m_server.settings.headerDeadline); // the next request is already here
        waitForRequest();
    }

    HttpServer::Impl& m_server;
    tcp::socket m_socket;
    asio::steady_timer m_timer;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::empty_body>> m_parser;
    HttpResponse m_response;
    std::string m_head;
    std::uint64_t m_id;
    // Matched against the value captured by each timer wait so that stale waits return.
    std::uint64_t m_generation = 0;
    Clock::time_point m_deadline = Clock::time_point::max();
    // Valid only while m_timerPending is true.
    Clock::time_point m_timerExpiry;
    bool m_timerPending = false;
    std::atomic<State> m_state{State::Idle};
    std::atomic<Clock::rep> m_since{0};
    // True until the first request's header has been read; see waitForRequest.
    bool m_first = true;
    bool m_watching = false;               // for a hang-up while the credentials are checked
    std::atomic<bool> m_clientGone{false}; // read by the credential thread
    bool m_keepAlive = true;
    bool m_http10 = false;
    bool m_closed = false;
};

} // namespace

void HttpServer::Impl::accept() {
    // Contexts are chosen round robin. The socket is created on the target context, so that
    // context's thread runs all of the connection's handlers.
    asio::io_context& target = *contexts[nextContext];
    nextContext = (nextContext + 1) % contexts.size();
    acceptor->async_accept(target, [this](const beast::error_code& ec, tcp::socket socket) {
        // Closing the acceptor in stop ends the loop; every other outcome leads to one more
        // async_accept.
        if (ec == asio::error::operation_aborted || !acceptor->is_open())
            return;
        if (!ec) {
            std::shared_ptr<Connection> connection;
            {
                const std::lock_guard<std::mutex> lock(registryMutex);
                // nextId is taken under registryMutex, which guards it along with the registry.
                connection = std::make_shared<Connection>(*this, std::move(socket), ++nextId);
            }
            registerConnection(connection);
        } else if (ec == asio::error::no_descriptors) {
            // Out of file descriptors: wait a moment instead of spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A 10 ms sleep on no_descriptors blocks this thread, which also serves the connections on
        // the first context.
        accept();
    });
}

// Example with a full registry: Idle A since 100 and Idle B since 50 push out B. With no Idle
// connection, the oldest ReadingHeader one goes, and Busy connections are never pushed out.
void HttpServer::Impl::registerConnection(const std::shared_ptr<Connection>& connection) {
    std::shared_ptr<Connection> pushedOut;
    {
        const std::lock_guard<std::mutex> lock(registryMutex);
        // After stop, a new connection is not registered; its last reference is the accept
        // handler's, and dropping it closes the socket.
        if (stopped)
            return;
        if (registry.size() >= settings.maxConnections) {
            // The one idle longest goes first, then the one sending its headers longest.
            for (const Connection::State wanted :
                 {Connection::State::Idle, Connection::State::ReadingHeader}) {
                for (const auto& [id, c] : registry) {
                    if (c->state() == wanted && (!pushedOut || c->stateSince() < pushedOut->stateSince()))
                        pushedOut = c;
                }
                if (pushedOut)
                    break;
            }
            if (!pushedOut)
                return; // every connection is busy: the new one is closed by its destructor
            // The pushed-out connection is erased at once so the count stays at the limit; its
            // close later finds it already gone.
            registry.erase(pushedOut->id());
        }
        registry.emplace(connection->id(), connection);
    }
    if (pushedOut)
        pushedOut->closeLater();
    // start is posted so it runs on the connection's own thread rather than the accept thread.
    asio::post(connection->executor(), [connection] { connection->start(); });
}

void HttpServer::Impl::unregisterConnection(std::uint64_t id) {
    const std::lock_guard<std::mutex> lock(registryMutex);
    registry.erase(id);
}

HttpServer::HttpServer(HttpServerSettings settings, RequestHandler& handler)
    : m_impl(std::make_unique<Impl>(std::move(settings), handler)) {}

HttpServer::~HttpServer() {
    stop();
}

// Only the first resolved endpoint is used. The port is passed as a numeric service, so no service
// name lookup takes place.
bool HttpServer::listen(std::string& error) {
    Impl& d = *m_impl;
    beast::error_code ec;
    tcp::resolver resolver(*d.contexts.front());
    const auto results = resolver.resolve(d.settings.address, std::to_string(d.settings.port),
                                          tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || results.empty()) {
        error = "cannot resolve " + d.settings.address;
        return false;
    }
    const tcp::endpoint endpoint = results.begin()->endpoint();
    d.acceptor->open(endpoint.protocol(), ec);
    if (!ec)
        d.acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        d.acceptor->bind(endpoint, ec);
    if (!ec)
        d.acceptor->listen(d.settings.backlog, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // Reading the port back from the socket gives the kernel-chosen port when the settings asked
    // for port 0.
    d.boundPort = d.acceptor->local_endpoint().port();
    return true;
}

int HttpServer::port() const {
    return m_impl->boundPort;
}

// The pools are created before any connection can dispatch. The guards are added before the
// threads run, so no run() call returns early.
void HttpServer::start() {
    Impl& d = *m_impl;
    d.workers = std::make_unique<WorkerPool>(d.settings.workerThreads, d.settings.maxQueuedTasks);
    d.credentialChecks =
        std::make_unique<WorkerPool>(d.settings.credentialThreads, d.settings.maxQueuedCredentialChecks);
    for (auto& context : d.contexts)
        d.guards.push_back(asio::make_work_guard(*context));
    asio::post(*d.contexts.front(), [&d] { d.accept(); });
    for (auto& context : d.contexts)
        d.threads.emplace_back([c = context.get()] { c->run(); });
}

void HttpServer::stop() {
    Impl& d = *m_impl;
    // No threads means start never ran or stop already finished, which makes stop safe to call
    // again from the destructor.
    if (d.threads.empty())
        return;
    // The acceptor is closed on its own thread, where the accept handlers run.
    asio::post(*d.contexts.front(), [&d] {
        beast::error_code ignored;
        d.acceptor->close(ignored);
    });
    std::vector<std::shared_ptr<Connection>> open;
    {
        const std::lock_guard<std::mutex> lock(d.registryMutex);
        // Setting stopped under the lock makes registerConnection refuse anything accepted from
        // now on, so the copy below holds every connection that stays open.
        d.stopped = true;
        for (const auto& [id, c] : d.registry)
            open.push_back(c);
    }
    // Scripts that already run finish their change; their replies may be lost.
    // Credential checks that wait are not made: nobody could use their answer.
    if (d.credentialChecks)
        d.credentialChecks->stop(false);
    if (d.workers)
        d.workers->stop();
    // These closes are posted after the workers have ended, so they queue behind any reply a
    // worker posted. Such a reply then starts writing and is cut off by the close.
    for (const auto& c : open)
        c->closeLater();
    // With every socket and timer closed the threads run out of work and end.
    d.guards.clear();
    for (std::thread& t : d.threads)
        t.join();
    d.threads.clear();
    {
        const std::lock_guard<std::mutex> lock(d.registryMutex);
        // Connections closed above have usually unregistered themselves already; clearing drops
        // any references that remain.
        d.registry.clear();
    }
}

} // namespace korvalo::dataserver
