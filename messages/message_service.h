#pragma once

#include "core/server_address.h"
#include "io/account_config.h"
#include "io/data_server.h"
#include "messages/message_rules.h"

#include <QString>

namespace korvalo {

// The message requests of the data server: the listing of unread messages, one
// message's text, deleting and sending.
class MessageService {
public:
    MessageService(DataServer& server, const AccountConfig& account);

    // The unread messages; failed: the listing request did not complete (unreachable)
    // or came back with an error status, and the lists are empty.
    struct Listing {
        MessageLists lists;
        bool unreachable = false;
        bool refused = false;
    };
    Listing List_Messages();

    // The stored text of a message; empty when it could not be read.
    QString Read_Message(const QString& name);

    // Deletes a message of the head office. False when the request did not complete
    // or came back with an error status; the reply's text does not matter (the
    // listing afterwards shows what the server holds).
    bool Delete_Message(const QString& name);

    enum class SendResult {
        Stored,  // the server answered exactly "OK"
        Refused, // it answered something else
        NoReply, // the request did not complete; the message may or may not be stored
        TooLong, // not sent: the request would be longer than a server must accept
    };
    // Sends the query of addmess.cgi (messageSendQuery).
    SendResult Send_Message(const QString& query);
    // Why the last send was refused, as the operator reads it: the server's text, or
    // its status when the reply was an error page.
    const QString& lastRefusal() const { return m_lastRefusal; }
    // True when the server holds a message of that name (or the name with "_2", "_3",
    // ... the server gives a later message of a taken name) with exactly that text.
    bool holdsMessage(const QString& name, const QString& storedText);
    // True when the query fits into a request the server must accept.
    bool fitsServer(const QString& query) const;

private:
    static QString refusalText(const Reply& reply);

    DataServer& m_server;
    AccountConfig m_account;
    ServerAddress m_address;
    QString m_lastRefusal;
};

} // namespace korvalo
