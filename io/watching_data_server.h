#pragma once

#include "io/data_server.h"

namespace korvalo {

// Passes every request on and counts those that did not complete, so a window can
// tell whether what it shows was just fetched or comes from its local copies.
class WatchingDataServer final : public DataServer {
public:
    explicit WatchingDataServer(DataServer& inner) : m_inner(inner) {}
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

} // namespace korvalo
