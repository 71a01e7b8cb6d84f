#include "logs/log_fetch.h"

#include "core/reply_rules.h"
#include "core/server_address.h"

#include <QDir>
#include <QFile>

namespace korvalo {

QByteArray logAddress(const AccountConfig& account, const LogPeriod& period, QStringView branchKey) {
    return ServerAddress(account.base).accountFile(account.folder, logFilePath(period, branchKey));
}

LogFetch fetchLog(DataServer& server, const AccountConfig& account, const LocalFolders& folders,
                  const LogPeriod& period, QStringView branchKey) {
    LogFetch fetch;
    const QString file = folders.logIni();
    QFile::remove(file);
    makePrivateFolder(folders.root());
    // Straight into log.ini: a busy branch's month runs to tens of megabytes, more than
    // a text reply may hold. A line with markup is the log's own matter: it is skipped.
    Reply reply;
    const bool stored =
        server.Save_Data(logAddress(account, period, branchKey), file, reply, DataServer::Markup::Allowed);
    if (!reply.completed || reply.status >= 500) {
        fetch.outcome = LogFetch::Outcome::Unreachable;
        return fetch;
    }
    if (!stored) {
        fetch.outcome = LogFetch::Outcome::NoData;
        return fetch;
    }
    QFile in(file);
    QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    if (bytes.contains("HTML")) { // the log's own rule for a reply that is no log
        in.remove();
        fetch.outcome = LogFetch::Outcome::NoData;
        return fetch;
    }
    fetch.lines = LogLines::fromFileBytes(std::move(bytes));
    fetch.outcome = fetch.lines.isEmpty() ? LogFetch::Outcome::NoLines : LogFetch::Outcome::Lines;
    return fetch;
}

LogLines readLogFile(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return LogLines::fromFileBytes(in.readAll());
}

} // namespace korvalo
