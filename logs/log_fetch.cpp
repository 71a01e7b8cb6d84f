#include "logs/log_fetch.h"

#include "core/address.h"
#include "core/reply_rules.h"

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
    const Reply reply = server.Get_Text(logAddress(account, period, branchKey));
    if (!reply.completed) {
        fetch.outcome = LogFetch::Outcome::Unreachable;
        return fetch;
    }
    if (reply::isErrorText(reply)) {
        fetch.outcome = LogFetch::Outcome::NoData;
        return fetch;
    }
    makePrivateFolder(folders.root());
    Save_Reply(reply.text, file);
    fetch.lines = readLogFile(file);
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
