#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

namespace korvalo {

// Single values of the local profile files (INI). Files are Windows-1252 with CR LF.
// Neither call reports failure: a read of a missing or unreadable file yields the
// default, a failed write leaves the file as it was.
namespace ProfileStore {

constexpr qsizetype kMaxValueLength = 1023;

// The stored value, cut at the first NUL and to 1023 characters; default when the
// file, section or key does not exist.
QString Read_Profile(const QString& file, const QString& section, const QString& key, const QString& def);

// Stores value, creating file, section and key as needed. The file is replaced
// through a temporary file, so a crash never leaves half a file.
void Write_Profile(const QString& file, const QString& section, const QString& key, const QString& value);

} // namespace ProfileStore

// Who may read a file the console writes. Everything the console keeps in its
// local data folder holds guest data, settings or secrets: owner only (0600), also
// when an older file of the name was readable by others. Shared: a file made for
// others (an update package to publish) keeps the mode of the file it replaces, or
// the usual one.
enum class FileAccess { OwnerOnly, Shared };

// Makes an open file (a QSaveFile's or a temporary one) readable and writable by
// its owner only; a QSaveFile hands the mode on to the file it becomes.
bool makeOwnerOnly(QFileDevice& file);

// Writes bytes as the whole content of file through a temporary file and a rename.
bool writeFileAtomically(const QString& file, const QByteArray& bytes,
                         FileAccess access = FileAccess::OwnerOnly);

} // namespace korvalo
