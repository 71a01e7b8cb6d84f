#pragma once

#include "journal/journal_entry.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace korvalo::journal {

// What makes a line break the chain.
enum class Problem {
    None,
    Unreadable, // no journal entry: cut short, garbled, not JSON
    Edited,     // the line's bytes no longer match its hash
    Broken,     // prev names another line: a line before was removed, or lines were moved
};

// The result of a check: the first line that breaks the chain, if any.
struct ChainCheck {
    Problem problem = Problem::None;
    QString file;         // the month file's name ("2026-12.jsonl")
    int line = 0;         // from 1
    QString entryId;      // the entry's id when the line could be read
    QDateTime time;       // its time
    int linesChecked = 0; // lines found intact, over all files checked

    bool ok() const { return problem == Problem::None; }
    // German, for the operator: which entry, and what is wrong with it.
    QString message() const;
};

// Checks the lines of one month file against the chain. prev is the hash the first
// line must name; on success it becomes the hash of the file's last line. An empty
// file is intact. Stops at the first line that breaks the chain.
ChainCheck checkMonth(const QString& fileName, const QByteArray& content, QByteArray& prev);

// The hash of the last line of a month file's content; nothing when it has no line
// that can be read as an entry.
std::optional<QByteArray> lastHash(const QByteArray& content);

// The lines of a month file that are entries, in file order; unreadable lines are left
// out.
QList<Entry> entriesOf(const QByteArray& content);

} // namespace korvalo::journal
