#pragma once

#include "core/reply_rules.h"
#include "core/waiting.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace korvalo {

// Access to the data server: one synchronous GET at a time on the calling thread.
class DataServer {
public:
    virtual ~DataServer() = default;
    virtual Reply Get_Text(const QByteArray& address) = 0;
    // Fetches address byte for byte into file (replaced only when the download
    // completed with status 200); reports success.
    virtual bool Download_File(const QByteArray& address, const QString& file) = 0;
    // Fetches address into file as Save_Reply stores a reply (the bytes followed by
    // CR LF), without turning a large reply into text. The file is replaced only when
    // the reply is data (by the rules of reply::isData over the whole reply; with
    // Markup::Allowed markup in the body is left to the reader's own line rule); true
    // then. reply tells how the request ended; its text is empty for stored data, else
    // the start of what came (at most 64 KB of an error page).
    enum class Markup { IsPage, Allowed };
    virtual bool Save_Data(const QByteArray& address, const QString& file, Reply& reply,
                           Markup markup = Markup::IsPage) = 0;
};

// Time limits of one request. A request is given up when the connection is not
// made within connectTimeoutMs, when no byte has arrived for idleSeconds, or after
// totalTimeoutMs; a download that keeps making progress runs to its end within that
// cap.
// Passes every request on and counts those that did not complete, so a window can
// tell whether what it shows was just fetched or comes from its local copies.
class ReachabilityWatch final : public DataServer {
public:
    explicit ReachabilityWatch(DataServer& inner) : m_inner(inner) {}
    Reply Get_Text(const QByteArray& address) override {
        Reply reply = m_inner.Get_Text(address);
        count(reply);
        return reply;
    }
    bool Download_File(const QByteArray& address, const QString& file) override {
        return m_inner.Download_File(address, file);
    }
    bool Save_Data(const QByteArray& address, const QString& file, Reply& reply,
                   Markup markup = Markup::IsPage) override {
        const bool stored = m_inner.Save_Data(address, file, reply, markup);
        count(reply);
        return stored;
    }
    int failures() const { return m_failures; }

private:
    // No answer, a failure of the server or a page in place of the reply; a missing
    // file is an answer.
    void count(const Reply& reply) {
        if (!reply.completed || (reply::isErrorPage(reply) && !reply::isMissingFile(reply)))
            ++m_failures;
    }

    DataServer& m_inner;
    int m_failures = 0;
};

struct HttpSettings {
    int connectTimeoutMs = 5000;
    int totalTimeoutMs = 10 * 60 * 1000;
    int idleSeconds = 10;
    // HTTP Basic credentials for a server that asks for them; none when user is empty.
    // Credentials written into the base address ("http://user:password@host/") work too.
    QString user = {};
    QString password = {};
    // Certificates to trust for https besides the system's (a private certificate authority).
    QString caFile = {};
    // The most a text reply may hold (the largest the server sends is a message
    // listing); a longer one is given up as not completed.
    qint64 maxTextBytes = 8 << 20;
    // The most a download into a file may hold (guest data of a branch, an update).
    qint64 maxFileBytes = qint64(1) << 30;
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
    bool Save_Data(const QByteArray& address, const QString& file, Reply& reply,
                   Markup markup = Markup::IsPage) override;

    // Called with true before every request and with false when it has ended, also
    // when it failed (the window layer shows the wait cursor meanwhile).
    void setBusyHook(std::function<void(bool busy)> hook) { m_busyHook = std::move(hook); }
    // While state is set, the requests report their progress there and end within
    // about 25 ms once it is cancelled (as requests that did not complete). Set and
    // cleared by the thread that makes the requests.
    void setTransferState(TransferState* state) { m_transfer = state; }

private:
    long perform(const QByteArray& address, size_t (*sink)(char*, size_t, size_t, void*), void* target,
                 bool* htmlType = nullptr);
    // curl_easy_perform, watched by m_transfer when it is set.
    int transfer(void* curl);

    void* m_curl = nullptr;
    void* m_multi = nullptr; // the requests watched by m_transfer run here
    TransferState* m_transfer = nullptr;
    HttpSettings m_settings;
    std::function<void(bool)> m_busyHook;
};

// Writes reply as the whole content of file followed by CR LF, in Windows-1252,
// replacing any earlier file (through a temporary file and a rename).
bool Save_Reply(const QString& reply, const QString& file);

} // namespace korvalo
