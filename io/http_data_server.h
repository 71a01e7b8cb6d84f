#pragma once

#include "io/data_server.h"
#include "io/wait_job.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace korvalo {

// Time limits of one request. A request is given up when the connection is not
// made within connectTimeoutMs, when no byte has arrived for idleSeconds, or after
// totalTimeoutMs; a download that keeps making progress runs to its end within that
// cap.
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

} // namespace korvalo
