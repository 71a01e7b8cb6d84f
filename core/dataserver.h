#pragma once

#include <QByteArray>
#include <QString>

namespace korvalo {

// Reply of one GET: the body read as Windows-1252, whatever the HTTP status, and
// whether the request completed at all (no connection, time-out or refusal: false
// and an empty text).
struct Reply {
    QString text;
    bool completed = false;
};

// Access to the data server: one synchronous GET at a time on the calling thread.
class DataServer {
public:
    virtual ~DataServer() = default;
    virtual Reply Get_Text(const QByteArray& address) = 0;
    // Fetches address byte for byte into file (replaced only when the download
    // completed with status 200); reports success.
    virtual bool Download_File(const QByteArray& address, const QString& file) = 0;
};

struct HttpSettings {
    int connectTimeoutMs = 5000;
    int totalTimeoutMs = 30000;
    // HTTP Basic credentials for a server that asks for them; none when user is empty.
    // Credentials written into the base address ("http://user:password@host/") work too.
    QString user = {};
    QString password = {};
    // Certificates to trust for https besides the system's (a private certificate authority).
    QString caFile = {};
};

// libcurl client; https accepted, proxy taken from the environment.
class HttpDataServer final : public DataServer {
public:
    explicit HttpDataServer(HttpSettings settings = {});
    ~HttpDataServer() override;
    HttpDataServer(const HttpDataServer&) = delete;
    HttpDataServer& operator=(const HttpDataServer&) = delete;

    Reply Get_Text(const QByteArray& address) override;
    bool Download_File(const QByteArray& address, const QString& file) override;

private:
    void* m_curl = nullptr;
    HttpSettings m_settings;
};

// Writes reply as the whole content of file followed by CR LF, in Windows-1252,
// replacing any earlier file (through a temporary file and a rename).
bool Save_Reply(const QString& reply, const QString& file);

} // namespace korvalo
