#pragma once

#include <QByteArray>

#include <memory>

namespace korvalo::test {

struct HttpReply {
    int status = 0; // 0 when the request could not be made (no connection, time-out)
    QByteArray body;
    QByteArray contentType;
};

// A minimal HTTP GET client for tests. The address is sent exactly as given: no
// escaping, no removal of "." or ".." segments, no proxy. One client keeps its
// connection open between requests; use one client per thread.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpReply get(const QByteArray& url);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

// One GET on a fresh client.
HttpReply httpGet(const QByteArray& url);

} // namespace korvalo::test
