/*
 * Serves scripted HTTP replies on a loopback port for tests. listenOnLoopback binds a port the
 * kernel picks, serveConnections accepts one client at a time on the peer's own thread, and
 * readRequestHead gathers a request up to its empty line. RawPeer starts that thread only when the
 * socket opened; serve() records each request line under m_mutex, which requestLines() also takes,
 * then answers as m_mode says. The waits poll or sleep in short steps so the loops notice m_stop,
 * which the destructor sets before it joins the thread.
 */
#include "testkit/raw_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace korvalo::test {

int listenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname then reads the chosen one back into
    // port.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

void serveConnections(int listen, const std::atomic<bool>& stop,
                      const std::function<void(int client)>& serve) {
    // The 50 ms poll lets the loop notice stop while no client arrives; accept runs only when poll
    // reports a pending connection.
    while (!stop) {
        pollfd p{listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept(listen, nullptr, nullptr);
        if (client < 0)
            continue;
        serve(client);
        ::close(client);
    }
}

QByteArray readRequestHead(int client, const std::atomic<bool>& stop) {
    QByteArray head;
    char buf[4096];
    // A head that arrives over several recv calls is joined until the empty line appears; a closed
    // or failed socket, or stop before the head is complete, gives an empty result.
    while (!stop && !head.contains("\r\n\r\n")) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0)
            return {};
        head.append(buf, n);
    }
    return head.contains("\r\n\r\n") ? head : QByteArray();
}

RawPeer::RawPeer(Mode mode, QByteArray reply, int trickleMs)
    : m_mode(mode), m_reply(std::move(reply)), m_trickleMs(trickleMs) {
    m_listen = listenOnLoopback(m_port);
    if (m_listen >= 0)
        m_thread = std::thread([this] { run(); });
}

RawPeer::~RawPeer() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

QByteArray RawPeer::base() const {
    return "http://127.0.0.1:" + QByteArray::number(m_port) + '/';
}

QList<QByteArray> RawPeer::requestLines() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

QByteArray RawPeer::httpReply(int status, const QByteArray& body, const QByteArray& type) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void RawPeer::run() {
    serveConnections(m_listen, m_stop, [this](int client) { serve(client); });
}

void RawPeer::serve(int client) {
    const QByteArray head = readRequestHead(client, m_stop);
    if (head.isEmpty())
        return;
    char buf[4096];
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Only the request line is kept, e.g. "GET /x?y HTTP/1.1" taken from a head of several
        // lines.
        m_lines << head.left(head.indexOf("\r\n"));
    }
    switch (m_mode) {
    case Mode::Answer:
        ::send(client, m_reply.constData(), size_t(m_reply.size()), MSG_NOSIGNAL);
        break;
    case Mode::Silent:
        // Holds the connection open until the client gives up or the peer ends.
        while (!m_stop) {
            pollfd p{client, POLLIN, 0};
            // recv returning 0 or less means the client closed or failed, which ends the silence
            // before stop does.
            if (::poll(&p, 1, 50) > 0 && ::recv(client, buf, sizeof buf, 0) <= 0)
                return;
        }
        break;
    case Mode::Late: {
        // The delay is waited out in 10 ms sleeps so stop still cuts it short, and then no reply
        // is sent at all.
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_trickleMs);
        while (!m_stop && std::chrono::steady_clock::now() < due)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!m_stop)
            ::send(client, m_reply.constData(), size_t(m_reply.size()), MSG_NOSIGNAL);
        break;
    }
    case Mode::Trickle: {
        // The head at once, as servers send it; then the body byte by byte.
        const qsizetype bodyAt = m_reply.indexOf("\r\n\r\n") + 4;
        ::send(client, m_reply.constData(), size_t(bodyAt), MSG_NOSIGNAL);
        // The body starts four bytes past the head's end, e.g. at 38 when "\r\n\r\n" begins at 34;
        // each body byte follows after m_trickleMs, and a failed send ends the trickle.
        for (char c : m_reply.mid(bodyAt)) {
            if (m_stop || ::send(client, &c, 1, MSG_NOSIGNAL) != 1)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(m_trickleMs));
        }
        break;
    }
    case Mode::Endless: {
        const qsizetype bodyAt = m_reply.indexOf("\r\n\r\n") + 4;
        ::send(client, m_reply.constData(), size_t(bodyAt), MSG_NOSIGNAL);
        const QByteArray body = m_reply.mid(bodyAt);
        // The whole body is sent again and again until a send fails once the client closes;
        // MSG_NOSIGNAL turns that broken pipe into an error instead of a SIGPIPE.
        while (!m_stop && ::send(client, body.constData(), size_t(body.size()), MSG_NOSIGNAL) > 0) {
        }
        break;
    }
    }
}

} // namespace korvalo::test
