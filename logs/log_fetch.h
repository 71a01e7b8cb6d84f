#pragma once

#include "io/account_config.h"
#include "io/data_server.h"
#include "io/local_folders.h"
#include "logs/log_rules.h"

#include <QString>

namespace korvalo {

// Fetch_log and Read_log: the log of one branch and month from the data server into
// log.ini, and its lines read back from there.
struct LogFetch {
    enum class Outcome {
        Lines,       // the month has log lines
        NoLines,     // the file was read but holds no log line: "Sorry, keine Daten vorhanden."
        NoData,      // the server answered with a page holding "HTML" or an error status
        Unreachable, // the request did not complete
    };
    Outcome outcome = Outcome::NoLines;
    LogLines lines;
};

// The address of the log file of a branch and month.
QByteArray logAddress(const AccountConfig& account, const LogPeriod& period, QStringView branchKey);

// Deletes log.ini, asks the server for the month's log, stores a reply that carries
// data with Save_Reply and reads its log lines from log.ini.
LogFetch fetchLog(DataServer& server, const AccountConfig& account, const LocalFolders& folders,
                  const LogPeriod& period, QStringView branchKey);

// Read_log: the log lines of a stored log file (none when it cannot be read).
LogLines readLogFile(const QString& file);

} // namespace korvalo
