/*
 * Shared helpers for the journal tests. They provide fixed hall times at a one-hour offset, a
 * filled block entry that tests vary by guest name and branch label, and whole-file reads and
 * writes that report failure as an empty array or false.
 */
#pragma once

#include "core/clock.h"
#include "journal/journal_entry.h"
#include "journal/journal_writer.h"

#include <QDateTime>
#include <QFile>

namespace korvalo::test {

// A time in the hall's winter time (UTC+1).
inline QDateTime hallTime(int year, int month, int day, int h, int m, int s) {
    return QDateTime(QDate(year, month, day), QTime(h, m, s), Qt::OffsetFromUTC, 3600);
}

// Every other field set here is the same for every call, so two entries built here differ only in
// the guest's name and label; fields not set keep their defaults for the caller or writer to fill.
inline journal::Entry blockEntry(const QString& guestName,
                                 const QString& branchLabel = QStringLiteral("Halle Süd")) {
    journal::Entry e;
    e.accessLevel = QStringLiteral("Vollzugriff");
    e.branchKey = QStringLiteral("AB12C");
    e.branchLabel = branchLabel;
    e.guestIndex = QStringLiteral("MUEL19800601X7");
    e.guestName = guestName;
    e.action = journal::Action::BlockEntry;
    e.after = {QStringLiteral("Selbstsperre"), QDate(2027, 12, 15), QStringLiteral("Wunsch des Gastes")};
    return e;
}

// A missing or unreadable file gives an empty array, the same as an empty file.
inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only if the file opened and every byte went out; a short write counts as failure.
inline bool putBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace korvalo::test
