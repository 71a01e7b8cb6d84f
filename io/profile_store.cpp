/*
 * Reads and writes single values of INI files held as Windows-1252 text. Read_Profile loads the
 * whole file, finds the value with ini::lookup and trims it. Write_Profile loads the same text,
 * rebuilds it with ini::withValue and hands the bytes to writeFileAtomically, which by default
 * makes the file owner-only. writeFileAtomically and makeOwnerOnly also serve other writers.
 */
#include "io/profile_store.h"

#include "core/cp1252.h"
#include "core/ini_text.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>

namespace korvalo {

namespace {

// ok tells the caller whether the file could be opened, so a missing or unreadable file can be
// told apart from an empty one. The bytes are decoded from Windows-1252.
QString readText(const QString& file, bool* ok) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    *ok = true;
    return fromCp1252(f.readAll());
}

} // namespace

bool makeOwnerOnly(QFileDevice& file) {
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool writeFileAtomically(const QString& file, const QByteArray& bytes, FileAccess access) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // A file system without modes (FAT, a share) cannot take it: written all the same.
    if (access == FileAccess::OwnerOnly)
        makeOwnerOnly(out);
    // On a short write the QSaveFile is dropped rather than committed, so the target keeps its old
    // content.
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

QString ProfileStore::Read_Profile(const QString& file, const QString& section, const QString& key,
                                   const QString& def) {
    bool ok = false;
    const QString content = readText(file, &ok);
    if (!ok)
        return def;
    std::optional<QString> value = ini::lookup(content, section, key);
    if (!value)
        return def;
    QString v = std::move(*value);
    // A value "ab", NUL, "cd" comes back as "ab". A 2000-character value is then cut to its first
    // 1023.
    if (const qsizetype nul = v.indexOf(QChar(0)); nul >= 0)
        v.truncate(nul);
    if (v.size() > kMaxValueLength)
        v.truncate(kMaxValueLength);
    return v;
}

void ProfileStore::Write_Profile(const QString& file, const QString& section, const QString& key,
                                 const QString& value) {
    bool ok = false;
    const QString content = readText(file, &ok);
    // A missing file reads as empty text, so the write creates a file holding only this section
    // and key. An existing file that cannot be read is not written, because doing so would replace
    // all its other values.
    if (!ok && QFile::exists(file))
        return; // exists but unreadable: leave it alone
    writeFileAtomically(file, toCp1252(ini::withValue(content, section, key, value)));
}

} // namespace korvalo
