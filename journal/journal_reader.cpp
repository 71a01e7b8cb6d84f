/*
 * Reads the month files of a journal folder. months lists the "YYYY-MM.jsonl" files in name order,
 * which is also chronological, and readMonth parses one file into lines through entriesOf.
 * readPeriod reads the months around a period and attaches completions with pairRecords.
 * lastHashBefore finds the hash a new line must continue from, and verify walks every month
 * through checkMonth, starting the first month from firstPrev.
 */
#include "journal/journal_reader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace korvalo::journal {

namespace {

const QString kSuffix = QStringLiteral(".jsonl");

// error is set only when the open fails. A nullopt tells the caller to skip or report the file.
std::optional<QByteArray> contentOf(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1 kann nicht gelesen werden: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

QString journalFolder(const LocalFolders& folders) {
    return folders.file(u"journal");
}

QString monthFile(const QString& folder, const QString& month) {
    return QDir(folder).filePath(month + kSuffix);
}

QStringList months(const QString& folder) {
    // The pattern ignores other .jsonl files, such as month 00 or 13, or a name without a
    // four-digit year.
    static const QRegularExpression name(QStringLiteral("^\\d{4}-(0[1-9]|1[0-2])\\.jsonl$"));
    QStringList found;
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (name.match(file).hasMatch())
            found.append(file.chopped(kSuffix.size()));
    }
    return found;
}

QByteArray lastHashBefore(const QString& folder, const QString& month, bool includingMonth) {
    const QStringList all = months(folder);
    // Walks back from the newest month, so the first file that yields a last hash is the nearest
    // one. Unreadable files and files without a hash are skipped.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (*it > month || (*it == month && !includingMonth))
            continue;
        const std::optional<QByteArray> content = contentOf(monthFile(folder, *it), nullptr);
        if (!content)
            continue;
        if (const std::optional<QByteArray> hash = lastHash(*content))
            return *hash;
    }
    return firstPrev();
}

QList<Entry> readMonth(const QString& folder, const QString& month, QString* error) {
    const QString path = monthFile(folder, month);
    if (!QFile::exists(path))
        return {};
    const std::optional<QByteArray> content = contentOf(path, error);
    return content ? entriesOf(*content) : QList<Entry>();
}

QList<Record> readPeriod(const QString& folder, const QDate& from, const QDate& to, QString* error) {
    if (!from.isValid() || !to.isValid() || to < from)
        return {};
    // Completions of the last days may stand in the next month's file.
    const QString first = monthName(from);
    // Example: a period ending in December also reads the following January's file, so a
    // completion written there still pairs with its December entry.
    const QString last = monthName(to.addMonths(1));
    QList<Entry> lines;
    for (const QString& month : months(folder)) {
        // Plain string comparison orders months correctly because the names are zero-padded
        // "YYYY-MM".
        if (month >= first && month <= last)
            lines += readMonth(folder, month, error);
    }
    QList<Record> records = pairRecords(lines);
    // Filters after pairing, so entries from the extra month drop out while the completions they
    // hold are already attached to earlier entries.
    records.removeIf([&](const Record& r) {
        const QDate day = r.entry.time.date();
        return day < from || day > to;
    });
    return records;
}

ChainCheck verify(const QString& folder) {
    QByteArray prev = firstPrev();
    int checked = 0;
    for (const QString& month : months(folder)) {
        const QString name = month + kSuffix;
        QString error;
        const std::optional<QByteArray> content = contentOf(monthFile(folder, month), &error);
        ChainCheck check;
        if (!content) {
            check.problem = Problem::Unreadable;
            check.file = name;
            // A file that cannot be opened is reported at its first line.
            check.line = 1;
        } else {
            check = checkMonth(name, *content, prev);
        }
        // Turns linesChecked into a running total over all months checked so far, not only this
        // file.
        checked += check.linesChecked;
        check.linesChecked = checked;
        if (!check.ok())
            return check;
    }
    ChainCheck intact;
    intact.linesChecked = checked;
    return intact;
}

} // namespace korvalo::journal
