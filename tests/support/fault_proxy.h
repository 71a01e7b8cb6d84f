#pragma once

// An HTTP proxy on loopback between the code under test and the reference server that
// fails as real networks do: it passes a request on and then puts a server failure
// or a web page in place of the reply (the server has acted, its answer is lost), or
// answers in the server's place, or breaks the connection after the server acted.
// It runs on a thread of its own and handles one connection at a time.

#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace korvalo::test {

class FaultProxy {
public:
    enum class Fault {
        AfterServer, // the request reaches the server; the client gets status and body
        Instead,     // the request never reaches the server; the client gets status and body
        DropAfter,   // the request reaches the server; the connection breaks, no reply
    };

    // upstream: the server's base address, "http://127.0.0.1:PORT/".
    explicit FaultProxy(const QByteArray& upstream);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    bool isListening() const { return m_listen >= 0; }
    // "http://127.0.0.1:PORT/": the address the client under test uses.
    QByteArray base() const;

    // The next `times` requests whose target contains match (every one for -1) meet
    // the fault. Rules are tried in the order they were added; a request that meets
    // none passes unchanged.
    void add(const QByteArray& match, Fault fault, int status = 0, const QByteArray& body = {},
             const QByteArray& contentType = "text/html", int times = 1);
    void clear();
    // Requests whose target contains match that met a fault so far.
    int faulted(const QByteArray& match) const;
    // The request lines received so far ("GET /x?y HTTP/1.1").
    QList<QByteArray> requestLines() const;

    // A captive-portal login page in small letters, as hotel and train networks send.
    static QByteArray portalPage();

private:
    struct Rule {
        QByteArray match;
        Fault fault;
        int status;
        QByteArray body;
        QByteArray contentType;
        int times;
    };
    void run();
    void serve(int client);
    QByteArray forward(const QByteArray& head) const;

    int m_listen = -1;
    int m_port = 0;
    QByteArray m_upstreamHost;
    int m_upstreamPort = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QList<Rule> m_rules;
    QList<QByteArray> m_lines;
    QList<QByteArray> m_faulted;
    std::thread m_thread;
};

} // namespace korvalo::test
