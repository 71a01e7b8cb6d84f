#pragma once

#include "core/reply_rules.h"

#include <QByteArray>
#include <QString>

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

// Writes reply as the whole content of file followed by CR LF, in Windows-1252,
// replacing any earlier file (through a temporary file and a rename).
bool Save_Reply(const QString& reply, const QString& file);

} // namespace korvalo
