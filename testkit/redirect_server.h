#pragma once

// A data server seam that sends the requests of one base address to another server
// while it is armed: a console opened against the reference server asks a RawPeer
// for what follows.

#include "io/data_server.h"

#include <QByteArray>

namespace korvalo::test {

class RedirectingDataServer final : public DataServer {
public:
    explicit RedirectingDataServer(DataServer& inner) : m_inner(inner) {}

    // Addresses that begin with from go to to instead; an empty to disarms.
    void redirect(const QByteArray& from, const QByteArray& to) {
        m_from = from;
        m_to = to;
    }

    Reply Get_Text(const QByteArray& address) override { return m_inner.Get_Text(target(address)); }
    bool Download_File(const QByteArray& address, const QString& file) override {
        return m_inner.Download_File(target(address), file);
    }
    bool Save_Data(const QByteArray& address, const QString& file, Reply& reply,
                   Markup markup = Markup::IsPage) override {
        return m_inner.Save_Data(target(address), file, reply, markup);
    }

private:
    QByteArray target(const QByteArray& address) const {
        if (m_to.isEmpty() || !address.startsWith(m_from))
            return address;
        return m_to + address.mid(m_from.size());
    }

    DataServer& m_inner;
    QByteArray m_from;
    QByteArray m_to;
};

} // namespace korvalo::test
