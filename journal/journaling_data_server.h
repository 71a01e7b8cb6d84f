#pragma once

#include "io/data_server.h"

#include <atomic>

namespace korvalo::journal {

class Writer;

// Passes every request to the data server behind it and records the writes of the
// settings and the messages in the journal: the upload of a branch's settings
// (addfilialini.cgi), of main.ini (mainini.cgi), a message sent (addmess.cgi) and a
// message deleted (delmess.cgi). Each is begun before its request and completed with
// its outcome. Guest writes are recorded by the record store itself, with their
// block status. Without a journal set it only passes the requests on.
class JournalingDataServer final : public DataServer {
public:
    explicit JournalingDataServer(DataServer& inner) : m_inner(inner) {}

    void setJournal(Writer* journal) { m_journal = journal; }

    Reply Get_Text(const QByteArray& address) override;
    bool Download_File(const QByteArray& address, const QString& file) override {
        return m_inner.Download_File(address, file);
    }
    bool Save_Data(const QByteArray& address, const QString& file, Reply& reply,
                   Markup markup = Markup::IsPage) override {
        return m_inner.Save_Data(address, file, reply, markup);
    }

private:
    DataServer& m_inner;
    std::atomic<Writer*> m_journal = nullptr;
};

} // namespace korvalo::journal
