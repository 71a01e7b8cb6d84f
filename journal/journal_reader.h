#pragma once

#include "io/local_folders.h"
#include "journal/journal_chain.h"
#include "journal/journal_entry.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvalo::journal {

// The journal folder of a local data folder: <root>journal.
QString journalFolder(const LocalFolders& folders);
// folder/YYYY-MM.jsonl
QString monthFile(const QString& folder, const QString& month);
// The months that have a file in folder ("2026-11", "2026-12", ...), oldest first.
QStringList months(const QString& folder);
// The hash the next line of month must name: that of the last line of month (when
// includingMonth) or of the latest month before it that has one; firstPrev() when there
// is none.
QByteArray lastHashBefore(const QString& folder, const QString& month, bool includingMonth);

// The lines of one month, entries and completions in file order. Unreadable lines are
// left out; error (German) names a file that could not be read.
QList<Entry> readMonth(const QString& folder, const QString& month, QString* error = nullptr);

// The entries of the days from to to (both included, by the entry's own local date),
// each with its completion (also one written in the following month), in the order
// they were written.
QList<Record> readPeriod(const QString& folder, const QDate& from, const QDate& to, QString* error = nullptr);

// Checks the chain over every month file of folder, oldest first: each line must be
// readable, match its hash and name the line before it (the first line of a month the
// last one of the month before). Returns the first line that breaks it. A folder
// without a journal is intact.
ChainCheck verify(const QString& folder);

} // namespace korvalo::journal
