/*
 * Runs the account's message requests on the data server: listing, reading, deleting and sending.
 * Each is one text request through Get_Text, to an address built from the account's base. Sending
 * first checks that the request target fits the server's limit, and keeps the text of a refusal.
 * holdsMessage looks through a fresh listing for a message with a given name and exactly the given
 * stored text.
 */
#include "messages/message_service.h"

#include "core/reply_rules.h"
#include "core/server_limits.h"

#include <QStringTokenizer>

namespace korvalo {

namespace {

// Path and query of an address as they travel.
qsizetype requestTargetBytes(const QByteArray& address) {
    const qsizetype scheme = address.indexOf("://");
    const qsizetype path = address.indexOf('/', scheme < 0 ? 0 : scheme + 3);
    return path < 0 ? 1 : address.size() - path;
}

} // namespace

MessageService::MessageService(DataServer& server, const AccountConfig& account)
    : m_server(server), m_account(account), m_address(account.base) {}

MessageService::Listing MessageService::List_Messages() {
    const Reply reply = m_server.Get_Text(m_address.script(u"readmess.cgi", m_account.id));
    Listing listing;
    // A request that never completed is kept apart from one the server answered with an error
    // status; both leave the lists empty.
    if (!reply.completed) {
        listing.unreachable = true;
        return listing;
    }
    if (reply::hasErrorStatus(reply)) {
        listing.refused = true;
        return listing;
    }
    listing.lists = readMessageListing(reply.text);
    return listing;
}

QString MessageService::Read_Message(const QString& name) {
    const Reply reply = m_server.Get_Text(
        m_address.accountFile(m_account.folder, QStringLiteral("mess/") + name + QStringLiteral(".ini")));
    return reply::isData(reply) ? reply.text : QString();
}

bool MessageService::Delete_Message(const QString& name) {
    return reply::isData(m_server.Get_Text(m_address.script(u"delmess.cgi", m_account.folder + u';' + name)));
}

bool MessageService::holdsMessage(const QString& name, const QString& storedText) {
    const Reply reply = m_server.Get_Text(m_address.script(u"readmess.cgi", m_account.id));
    // The listing separates its names with "<br>": only the status tells a failure.
    if (!reply::hasSuccessStatus(reply))
        return false;
    const QString listing = reply.text;
    const QString numbered = name + u'_';
    const QLatin1StringView br("<br>");
    for (QStringView item : QStringTokenizer(listing, br)) {
        if (!item.endsWith(QLatin1StringView(".ini")))
            continue;
        const QStringView entry = item.chopped(4);
        // Besides the name itself, it accepts the name + "_" + a number above 1: for "N", "N_2"
        // counts but "N_1" and "N_x" do not.
        bool ok = entry == name;
        if (!ok && entry.startsWith(numbered))
            ok = entry.sliced(numbered.size()).toInt(&ok) > 1 && ok;
        // Each candidate costs one more request for its file. Only an exact match of the whole
        // text counts, and the first match ends the search.
        if (ok && Read_Message(entry.toString()) == storedText)
            return true;
    }
    return false;
}

bool MessageService::fitsServer(const QString& query) const {
    return requestTargetBytes(m_address.script(u"addmess.cgi", query)) <= qsizetype(kMaxRequestTargetBytes);
}

MessageService::SendResult MessageService::Send_Message(const QString& query) {
    if (!fitsServer(query))
        return SendResult::TooLong;
    m_lastRefusal.clear();
    const Reply reply = m_server.Get_Text(m_address.script(u"addmess.cgi", query));
    if (!reply.completed)
        return SendResult::NoReply;
    // Only the exact reply "OK" without an error status counts as stored. "OK" with an error
    // status is a refusal too.
    if (reply::isExactOK(reply.text) && !reply::hasErrorStatus(reply))
        return SendResult::Stored;
    m_lastRefusal = refusalText(reply);
    return SendResult::Refused;
}

QString MessageService::refusalText(const Reply& reply) {
    // An error page is markup, no text for the operator: its status says enough.
    const QString text = reply.text.simplified();
    if (text.isEmpty() || reply::hasMarkup(text) || reply::isErrorText(text)) {
        return reply.status > 0 ? QStringLiteral("Der Server hat die Nachricht abgelehnt (HTTP-Status %1).")
                                      .arg(reply.status)
                                : QStringLiteral("Der Server hat die Nachricht abgelehnt.");
    }
    constexpr qsizetype kLongest = 200;
    // Readable refusal text is shown simplified and cut to 200 characters, with "…" marking the
    // cut.
    return text.size() > kLongest ? text.left(kLongest) + u'…' : text;
}

} // namespace korvalo
