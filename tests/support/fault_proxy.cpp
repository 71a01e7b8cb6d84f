/*
 * Runs a loopback HTTP proxy for tests that relays each request to an upstream server, or fakes or
 * withholds the answer when the request line matches a registered rule. A background thread
 * accepts connections and hands each one to serve, which reads the request head, logs its first
 * line and takes the first usable rule. Tests add and clear rules while that thread consumes them,
 * so the rules, the request log and the faulted log are all guarded by m_mutex. Without a rule, or
 * for every fault but Instead, the request goes upstream on its own connection.
 */
#include "tests/support/fault_proxy.h"

#include "testkit/raw_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvalo::test {

namespace {

void sendAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // A send may write only part of the buffer, so the loop resumes at the offset;
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and any error just ends sending.
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

// Reads until the peer closes, or until nothing has come for timeoutMs.
QByteArray readToEnd(int fd, int timeoutMs) {
    QByteArray all;
    char buf[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // A timeout or poll error returns what has arrived, so a peer that never closes ends the
        // read after timeoutMs of silence.
        if (::poll(&p, 1, timeoutMs) <= 0)
            return all;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return all;
        all.append(buf, n);
    }
}

} // namespace

FaultProxy::FaultProxy(const QByteArray& upstream) {
    // "http://HOST:PORT/"
    const QByteArray hostPort = upstream.mid(upstream.indexOf("://") + 3).chopped(1);
    m_upstreamHost = hostPort.left(hostPort.lastIndexOf(':'));
    m_upstreamPort = hostPort.mid(hostPort.lastIndexOf(':') + 1).toInt();
    m_listen = listenOnLoopback(m_port);
    // The serving thread starts only when the listening socket opened.
    if (m_listen >= 0)
        m_thread = std::thread([this] { run(); });
}

FaultProxy::~FaultProxy() {
    // The flag is set before the join so the serve loop can notice it, and the socket closes only
    // after the thread has stopped using it.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

QByteArray FaultProxy::base() const {
    return "http://127.0.0.1:" + QByteArray::number(m_port) + '/';
}

// times counts how many requests the rule still faults: serve skips a rule at 0 and never
// decrements a negative count, so a negative value faults without limit.
void FaultProxy::add(const QByteArray& match, Fault fault, int status, const QByteArray& body,
                     const QByteArray& contentType, int times) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_rules << Rule{match, fault, status, body, contentType, times};
}

void FaultProxy::clear() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.clear();
}

int FaultProxy::faulted(const QByteArray& match) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const QByteArray& line : m_faulted)
        n += line.contains(match) ? 1 : 0;
    return n;
}

QList<QByteArray> FaultProxy::requestLines() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

QByteArray FaultProxy::portalPage() {
    return "<!doctype html>\n<html><head><title>WLAN</title></head>\n"
           "<body><p>Bitte im WLAN anmelden.</p><form><input name=\"code\"></form></body></html>\n";
}

void FaultProxy::run() {
    serveConnections(m_listen, m_stop, [this](int client) { serve(client); });
}

QByteArray FaultProxy::forward(const QByteArray& head) const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return {};
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(m_upstreamPort));
    ::inet_pton(AF_INET, m_upstreamHost.constData(), &addr.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return {};
    }
    // The same request, on a connection that ends with the reply.
    QByteArray request;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.toLower().startsWith("connection:"))
            continue;
        request += trimmed + "\r\n";
    }
    // Every Connection header is replaced by close, so upstream ends the connection after its
    // reply and readToEnd returns at once instead of waiting out its 30 s.
    request += "Connection: close\r\n\r\n";
    sendAll(fd, request);
    QByteArray reply = readToEnd(fd, 30000);
    ::close(fd);
    return reply;
}

void FaultProxy::serve(int client) {
    const QByteArray head = readRequestHead(client, m_stop);
    if (head.isEmpty())
        return;
    const QByteArray requestLine = head.left(head.indexOf("\r\n"));
    std::optional<Rule> rule;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lines << requestLine;
        // Rules are tried in the order they were added; the first live rule whose match occurs in
        // the request line wins.
        for (Rule& r : m_rules) {
            if (r.times == 0 || !requestLine.contains(r.match))
                continue;
            if (r.times > 0)
                --r.times;
            rule = r;
            m_faulted << requestLine;
            break;
        }
    }
    if (!rule) {
        // The upstream reply is relayed byte for byte; if upstream cannot be reached the client
        // gets nothing and the connection just ends.
        sendAll(client, forward(head.left(head.indexOf("\r\n\r\n"))));
        return;
    }
    // Instead answers without contacting upstream; the other kinds still send the request upstream
    // and throw its reply away.
    if (rule->fault != Fault::Instead)
        forward(head.left(head.indexOf("\r\n\r\n")));
    if (rule->fault == Fault::DropAfter)
        return;
    // The canned reply carries the rule's status, content type and body, with a Content-Length
    // taken from the body.
    sendAll(client, "HTTP/1.1 " + QByteArray::number(rule->status) + " Status\r\nContent-Type: " +
                        rule->contentType + "\r\nContent-Length: " + QByteArray::number(rule->body.size()) +
                        "\r\nConnection: close\r\n\r\n" + rule->body);
}

} // namespace korvalo::test
