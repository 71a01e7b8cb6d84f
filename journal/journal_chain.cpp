/*
 * Checks the month files of the journal as a hash chain, in which each line names the hash of the
 * line before it. checkMonth reads the lines through parseLine and stops at the first unreadable,
 * edited or misplaced one, recording where it is. prev is carried from call to call, so
 * consecutive months check as one chain. lastHash and entriesOf read the same lines for appending
 * and listing, and skip unreadable ones. message turns a result into German text for the operator.
 */
#include "journal/journal_chain.h"

namespace korvalo::journal {

namespace {

// Content "a\nb\n" splits into "a", "b" and "" and yields two lines. Empty content yields no
// lines. A last line without "\n" is kept.
QList<QByteArray> linesOf(const QByteArray& content) {
    QList<QByteArray> lines = content.split('\n');
    // The last line ends with "\n", so the split leaves an empty piece after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString ChainCheck::message() const {
    if (ok())
        return QStringLiteral("Änderungsprotokoll in Ordnung: %1 Einträge geprüft.").arg(linesChecked);
    // File and line are always named. The entry's id and time are added only when the line could
    // be parsed.
    QString where = QStringLiteral("%1, Zeile %2").arg(file).arg(line);
    if (!entryId.isEmpty())
        where += QStringLiteral(" (Eintrag %1 vom %2)")
                     .arg(entryId, time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    switch (problem) {
    case Problem::Unreadable:
        return where +
               QStringLiteral(": Die Zeile ist kein lesbarer Eintrag (abgeschnitten oder verändert).");
    case Problem::Edited:
        return where + QStringLiteral(": Der Eintrag wurde verändert (die Prüfsumme stimmt nicht).");
    case Problem::Broken:
        return where + QStringLiteral(": Die Kette ist unterbrochen: ein Eintrag davor fehlt, wurde "
                                      "verändert oder die Reihenfolge wurde geändert.");
    case Problem::None:
        break;
    }
    return where;
}

ChainCheck checkMonth(const QString& fileName, const QByteArray& content, QByteArray& prev) {
    ChainCheck check;
    const QList<QByteArray> lines = linesOf(content);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const ParsedLine parsed = parseLine(lines.at(n));
        // The location is set before each check, so a failure reports the line that failed.
        check.file = fileName;
        check.line = int(n + 1);
        if (!parsed.entry) {
            check.problem = Problem::Unreadable;
            return check;
        }
        check.entryId = parsed.entry->id;
        check.time = parsed.entry->time;
        if (!parsed.hashOk) {
            check.problem = Problem::Edited;
            return check;
        }
        // The first line is compared with the prev the caller passed in, and each later line with
        // the hash of the line before it.
        if (parsed.entry->prev != prev) {
            check.problem = Problem::Broken;
            return check;
        }
        // prev moves on only after a line passes, so after a failure it holds the hash of the last
        // intact line.
        prev = parsed.entry->hash;
        ++check.linesChecked;
    }
    // On success the location is cleared and only linesChecked, this file's intact lines, remains
    // for message().
    check.file.clear();
    check.line = 0;
    check.entryId.clear();
    check.time = {};
    return check;
}

std::optional<QByteArray> lastHash(const QByteArray& content) {
    const QList<QByteArray> lines = linesOf(content);
    // Searching from the end, a cut or garbled last line is skipped and the last readable line's
    // hash is returned.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const ParsedLine parsed = parseLine(*it);
        if (parsed.entry)
            return parsed.entry->hash;
    }
    return std::nullopt;
}

QList<Entry> entriesOf(const QByteArray& content) {
    QList<Entry> entries;
    for (const QByteArray& line : linesOf(content)) {
        ParsedLine parsed = parseLine(line);
        if (parsed.entry)
            entries.append(std::move(*parsed.entry));
    }
    return entries;
}

} // namespace korvalo::journal
