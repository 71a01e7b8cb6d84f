#pragma once

// Keys, packages and stand-in programs for the update tests.

#include "updater/update_package.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <functional>

namespace korvalo::test {

// A shell script that appends its name to "started" in its own folder.
inline QByteArray recordingScript(const QByteArray& name) {
    return "#!/bin/sh\necho " + name + " >> \"$(dirname \"$0\")/started\"\n";
}

inline QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& file, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                         QFileDevice::ExeOther);
    return true;
}

// A program of build/bin ($KORVALO_BIN_DIR).
inline QString builtProgram(const QString& name) {
    QString dir = qEnvironmentVariable("KORVALO_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    return QDir(dir).filePath(name);
}

// One entry of a hand-made archive: a file, or with setup whatever a forger puts in.
struct RawEntry {
    QByteArray name;
    QByteArray content;
    std::function<void(archive_entry*)> setup = {};
};

// A tar archive written entry by entry, without the checks of makeArchive.
inline QByteArray rawArchive(const QList<RawEntry>& entries) {
    QByteArray out;
    archive* writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    archive_write_set_bytes_in_last_block(writer, 1);
    archive_write_open2(
        writer, &out, nullptr,
        [](archive*, void* target, const void* data, size_t bytes) -> la_ssize_t {
            static_cast<QByteArray*>(target)->append(static_cast<const char*>(data), qsizetype(bytes));
            return la_ssize_t(bytes);
        },
        nullptr, nullptr);
    for (const RawEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0755);
        archive_entry_set_size(entry, e.content.size());
        if (e.setup)
            e.setup(entry);
        archive_write_header(writer, entry);
        if (archive_entry_filetype(entry) == AE_IFREG && !e.content.isEmpty())
            archive_write_data(writer, e.content.constData(), size_t(e.content.size()));
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

inline RawEntry symlinkEntry(const QByteArray& name, const char* target) {
    return {name, {}, [target](archive_entry* e) {
                archive_entry_set_filetype(e, AE_IFLNK);
                archive_entry_set_size(e, 0);
                archive_entry_set_symlink(e, target);
            }};
}

inline RawEntry hardlinkEntry(const QByteArray& name, const char* target) {
    return {name, {}, [target](archive_entry* e) {
                archive_entry_set_size(e, 0);
                archive_entry_set_hardlink(e, target);
            }};
}

inline RawEntry typedEntry(const QByteArray& name, unsigned type) {
    return {name, {}, [type](archive_entry* e) {
                archive_entry_set_filetype(e, type);
                archive_entry_set_size(e, 0);
            }};
}

// A file of size bytes stored as one byte and a hole: a few hundred bytes in the
// archive, however large it unpacks.
inline RawEntry sparseEntry(const QByteArray& name, qint64 size) {
    return {name, QByteArray("x"), [size](archive_entry* e) {
                archive_entry_set_size(e, size);
                archive_entry_sparse_add_entry(e, 0, 1);
            }};
}

// The update runner, a plain file of padding bytes that makes the archive about
// that large, and count sparse files of that size each: every entry fits in the
// archive, all of them together unpack to count + 1 times its size.
inline QList<RawEntry> sparseBomb(const QByteArray& runner, qint64 padding, int count) {
    QList<RawEntry> entries{{runner, "runner"}, {"padding.bin", QByteArray(padding, '\0')}};
    for (int i = 0; i < count; ++i)
        entries.append(sparseEntry("leer" + QByteArray::number(i) + ".bin", padding));
    return entries;
}

} // namespace korvalo::test
