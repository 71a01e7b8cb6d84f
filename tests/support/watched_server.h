#pragma once

// A data server client for tests that watches the requests of the code under test.

#include "io/data_server.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>

namespace korvalo::test {

// Passes every request on, counts them by script, and runs a step of the test right
// after the next delete request (such as making the server refuse the upload, or
// stopping it).
class WatchedServer final : public DataServer {
public:
    explicit WatchedServer(DataServer& inner) : m_inner(inner) {}

    Reply Get_Text(const QByteArray& address) override {
        requests << address;
        if (refuseUploads && address.contains("/addclientF.cgi?"))
            return Reply{QStringLiteral("ERROR storage failure"), true, 200};
        if (takeOnce(neverArrives, address))
            return Reply{}; // the connection broke before the server saw the request
        const bool loseReply = takeOnce(replyLost, address);
        Reply reply = m_inner.Get_Text(address);
        if (loseReply)
            return Reply{}; // the server acted; its answer never came back
        if (address.contains("/delclientF.cgi?") && afterDelete) {
            const std::function<void()> step = std::move(afterDelete);
            afterDelete = nullptr;
            step();
        }
        return reply;
    }
    bool Download_File(const QByteArray& address, const QString& file) override {
        requests << address;
        return m_inner.Download_File(address, file);
    }
    bool Save_Data(const QByteArray& address, const QString& file, Reply& reply,
                   Markup markup = Markup::IsPage) override {
        requests << address;
        if (takeOnce(neverArrives, address)) {
            reply = {};
            return false;
        }
        if (takeOnce(replyLost, address)) {
            // The server sent it, the connection broke before the end: nothing stored.
            const QString scratch = file + QStringLiteral(".lost");
            m_inner.Save_Data(address, scratch, reply, markup);
            QFile::remove(scratch);
            reply = {};
            return false;
        }
        return m_inner.Save_Data(address, file, reply, markup);
    }
    int count(const char* script) const {
        int n = 0;
        for (const QByteArray& address : requests)
            n += address.contains(QByteArray("/") + script + '?') ? 1 : 0;
        return n;
    }

    QList<QByteArray> requests;
    std::function<void()> afterDelete;
    // The next request to this script ("delclientF.cgi") does not complete: it never
    // reaches the server, or the server carries it out and the reply is lost.
    QByteArray neverArrives;
    QByteArray replyLost;
    // Record uploads get the server's refusal.
    bool refuseUploads = false;

private:
    static bool takeOnce(QByteArray& script, const QByteArray& address) {
        if (script.isEmpty() || !address.contains("/" + script + "?"))
            return false;
        script.clear();
        return true;
    }

    DataServer& m_inner;
};

} // namespace korvalo::test
