#pragma once

#include "core/clock.h"
#include "journal/journal_entry.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>

namespace korvalo::journal {

// Appends to the change journal: a folder of month files "YYYY-MM.jsonl" (UTF-8, one
// entry a line, each chained to the one before by its hash; see docs/JOURNAL.md).
// The folder is made owner-only (0700), the files 0600. Every line goes out with one
// write() on a file opened with O_APPEND and is on disk (fdatasync) before the call
// returns. Safe to call from several threads.
//
// The journal never stops a write: a line that cannot be written is reported (false,
// and the failure handler once for the writer's life) and the caller goes on.
class Writer {
public:
    // clock gives the time of each line; userName is the computer's user name.
    Writer(QString folder, const Clock& clock, QString userName);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    const QString& folder() const { return m_folder; }

    // The access level of the run, given to every entry that has none.
    void setAccessLevel(const QString& level);
    // Called once, at the first line that could not be written, with a German message
    // (on the thread of that write, outside the writer's lock).
    void setFailureHandler(std::function<void(const QString& message)> handler);

    // Records a write before it is sent. id, time, user, prev and hash are set here;
    // an outcome other than Pending makes the entry complete as it stands. Returns the
    // entry's id, also when the line could not be written (then *written is false), so
    // that the caller completes it all the same.
    QString begin(Entry entry, bool* written = nullptr);
    // Appends the completion of the entry begun with id. False when the line could not
    // be written, or id was not begun by this writer.
    bool complete(const QString& id, Outcome outcome, const QString& text = {});

    // False after a line could not be written, until one could again.
    bool healthy() const;
    // German: why the last line could not be written; empty while healthy.
    QString lastError() const;

private:
    bool append(Entry& entry); // under m_lock
    bool openMonth(const QString& month);
    void closeFile();
    void fail(const QString& message);

    const QString m_folder;
    const Clock& m_clock;
    const QString m_user;

    mutable QMutex m_lock;
    QString m_level;
    std::function<void(const QString&)> m_onFailure;
    bool m_failureReported = false;
    QString m_lastError;
    int m_fd = -1;
    QString m_month; // of the file open at m_fd
    QByteArray m_prev;
    QHash<QString, Entry> m_begun; // entries begun and not completed, by id
};

} // namespace korvalo::journal
