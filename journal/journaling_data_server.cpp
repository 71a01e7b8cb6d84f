/*
 * Recognises, from a request's address, the four scripts that write settings or messages and wraps
 * each such request in a journal entry. The entry is begun before the inner server is asked and
 * completed after it answers, as Ok, Refused (with the reply's start) or Failed. Any other
 * address, or a request made with no journal set, goes straight to the inner server and leaves no
 * entry. The reply is returned as the inner server gave it in every case.
 */
#include "journal/journaling_data_server.h"

#include "journal/journal_writer.h"

#include <QUrl>

#include <optional>

namespace korvalo::journal {

namespace {

// What one journaled script write records: the action, the detail and branch key for its entry,
// and how its reply is judged.
struct ScriptWrite {
    Action action;
    QString detail;
    QString branchKey;
    bool exactOk; // success is the script's "OK"; else any reply that is data
};

// The write a script's address makes, if it is one of the settings and messages.
std::optional<ScriptWrite> scriptWrite(const QByteArray& address) {
    // The path is the part before the first '?' and the query the percent-decoded rest; with no
    // '?' the whole address is the path and the query is empty.
    const qsizetype question = address.indexOf('?');
    const QByteArray path = address.left(question < 0 ? address.size() : question);
    const QString query = question < 0 ? QString() : QUrl::fromPercentEncoding(address.mid(question + 1));
    // The query starts "folder;...": the branch key or the message's name follows.
    const QString afterFolder = query.section(u';', 1);
    if (path.endsWith("/addfilialini.cgi")) {
        QString key;
        // The key is the leading run of letters and digits only: "B12&x=1" gives "B12"; if the
        // first character is neither, the key is empty.
        for (const QChar c : afterFolder) {
            if (!c.isLetterOrNumber())
                break;
            key += c;
        }
        return ScriptWrite{Action::UploadBranchSettings, QStringLiteral("Filialeinstellungen"), key, true};
    }
    if (path.endsWith("/mainini.cgi"))
        return ScriptWrite{Action::UploadMainIni, QStringLiteral("main.ini"), QString(), true};
    if (path.endsWith("/addmess.cgi"))
        return ScriptWrite{Action::MessageSent, QStringLiteral("Nachricht"), QString(), true};
    // Deleting a message records the whole text after the folder as its detail, and success is any
    // data reply, not only "OK".
    if (path.endsWith("/delmess.cgi"))
        return ScriptWrite{Action::MessageDeleted, afterFolder, QString(), false};
    return std::nullopt;
}

} // namespace

Reply JournalingDataServer::Get_Text(const QByteArray& address) {
    Writer* journal = m_journal.load();
    // The address is parsed only when a journal is set.
    const std::optional<ScriptWrite> write = journal ? scriptWrite(address) : std::nullopt;
    if (!write)
        return m_inner.Get_Text(address);
    Entry entry;
    entry.action = write->action;
    entry.detail = write->detail;
    entry.branchKey = write->branchKey;
    // The entry is begun before the inner request, so the write is on record whatever the request
    // then does.
    const QString id = journal->begin(entry);
    const Reply reply = m_inner.Get_Text(address);
    // With exactOk only the exact "OK" counts as Done. Otherwise a data reply is Done, and any
    // other reply is judged with a predicate that accepts no text.
    const reply::WriteOutcome outcome =
        write->exactOk
            ? reply::writeOutcome(reply, reply::isExactOK)
            : (reply::isData(reply) ? reply::WriteOutcome::Done
                                    : reply::writeOutcome(reply, [](QStringView) { return false; }));
    switch (outcome) {
    case reply::WriteOutcome::Done:
        journal->complete(id, Outcome::Ok);
        break;
    case reply::WriteOutcome::Refused:
        // A refusal keeps at most the first 200 characters of the reply text.
        journal->complete(id, Outcome::Refused, reply.text.left(200));
        break;
    case reply::WriteOutcome::Failed:
        journal->complete(
            id, Outcome::Failed,
            QStringLiteral("Keine gültige Antwort des Servers; ob er gespeichert hat, ist nicht bekannt."));
        break;
    }
    return reply;
}

} // namespace korvalo::journal
