#pragma once

// A tiny HTTP peer on loopback for what the reference server never does: answer
// with a chosen status, accept a connection and then stay silent, or trickle a
// reply's body byte by byte. It runs on its own thread (the client under test blocks the
// test's thread) and records every request line as it arrived.

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace korvalo::test {

// What the peers of the tests share: a listening socket on loopback (its port in
// port; -1 when none could be had), the accept loop that serves one connection at a
// time until stop, and reading a request's head up to its empty line (empty when the
// client went away or stop came first).
int listenOnLoopback(int& port);
void serveConnections(int listen, const std::atomic<bool>& stop,
                      const std::function<void(int client)>& serve);
QByteArray readRequestHead(int client, const std::atomic<bool>& stop);

class RawPeer {
public:
    enum class Mode {
        Answer,  // sends reply() and closes
        Silent,  // reads the request and never answers (until the peer ends)
        Trickle, // sends the head of reply() at once, its body one byte per trickleMs
        Endless, // sends the head of reply() at once, then its body over and over until
                 // the client closes the connection
        Late,    // sends reply() after trickleMs (a server that takes its time) and closes
    };

    explicit RawPeer(Mode mode, QByteArray reply = {}, int trickleMs = 0);
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool isListening() const { return m_listen >= 0; }
    // "http://127.0.0.1:PORT/"
    QByteArray base() const;
    // The request lines received so far ("GET /x?y HTTP/1.1").
    QList<QByteArray> requestLines() const;

    // A whole HTTP/1.1 reply with the status, body and type (Connection: close).
    static QByteArray httpReply(int status, const QByteArray& body, const QByteArray& type = "text/plain");

private:
    void run();
    void serve(int client);

    Mode m_mode;
    QByteArray m_reply;
    int m_trickleMs;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_lines;
    std::thread m_thread;
};

} // namespace korvalo::test
