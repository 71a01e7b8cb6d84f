#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace korvalo::update {

// An update package, as the server offers it under <tag>.exe:
//
//   header     "KVUPDATE", format version (2 bytes, little endian), tag length
//              (1 byte), tag (printable ASCII), length of the archive (8 bytes,
//              little endian)
//   archive    a tar archive of the files to stage, plain file names only
//   signature  Ed25519, 64 bytes, over the header and the archive
//
// A package is used only when its signature checks out against the account's
// public update key and it names the tag it was fetched for.

inline constexpr quint16 kFormatVersion = 1;
inline constexpr qsizetype kPublicKeyBytes = 32;
inline constexpr qsizetype kSecretKeyBytes = 64;
inline constexpr qsizetype kSignatureBytes = 64;
inline constexpr qsizetype kMaxTagLength = 15;
// Packages beyond this size are refused before they are read.
inline constexpr qint64 kMaxPackageBytes = qint64(512) * 1024 * 1024;
inline constexpr int kMaxFiles = 1000;

// Program files by their base names; on Windows with ".exe".
QString executableName(QStringView baseName);
QString runnerFileName();   // korvalo_update
QString launcherFileName(); // korvalo_svr
QString consoleFileName();  // korvalo2_svr
QString oasisSetupFileName();

struct KeyPair {
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
};
KeyPair generateKeyPair();
// Keys as text: lower-case hexadecimal (also the form of account.ini [update] key).
QString keyText(const QByteArray& key);
// Reads a key of the expected length from text; blanks and a line end around it
// are allowed. Nothing when the text is no such key.
std::optional<QByteArray> parseKey(QStringView text, qsizetype bytes);

// A tag names a local file and part of an address: 1 to 15 printable ASCII
// characters, no path separator, no "..", none of < > : " | ? *.
bool isSafeTag(QStringView tag);

// Whether tag names an older version than running. Tags of one form (the same text
// around the same number of digit runs, as M421UP and M422UP) are ordered by their
// numbers, left to right, each as a whole number (M4100UP comes after M499UP);
// tags of different forms, or without digits, cannot be ordered and are not older.
bool isOlderTag(QStringView tag, QStringView running);

struct StagedFile {
    QString name;
    QByteArray content;
    bool executable = false;
};

// A file name inside a package: one plain name, no folder, no "." or "..", no
// control character, nothing a file system would read as a path. Empty when fine,
// else why not.
QString checkFileName(QStringView name);

// The tar archive of the files (names checked, no duplicates).
std::optional<QByteArray> makeArchive(const QList<StagedFile>& files, QString* error);
// Header and signature put in front of an archive.
std::optional<QByteArray> signArchive(const QString& tag, const QByteArray& archive,
                                      const QByteArray& secretKey, QString* error);
// makeArchive + signArchive.
std::optional<QByteArray> packUpdate(const QString& tag, const QList<StagedFile>& files,
                                     const QByteArray& secretKey, QString* error);

struct PackageContent {
    bool ok = false;
    QString error; // German, for the user; empty when ok
    QString tag;
    QList<StagedFile> files;
};

// The one check of a package, used by the console and by korvalo_tool: the
// header, the signature against publicKey, the tag (when expectedTag is not empty)
// and every entry of the archive (regular files with plain names only, the update
// runner among them, together no larger unpacked than the archive itself). Nothing
// of it is trusted before the signature is checked.
PackageContent readUpdatePackage(const QByteArray& package, const QByteArray& publicKey,
                                 QStringView expectedTag = {});

// Reads a package file (refused beyond kMaxPackageBytes) and checks it.
PackageContent readUpdatePackageFile(const QString& file, const QByteArray& publicKey,
                                     QStringView expectedTag = {});

// Writes the files into folder (each through a temporary file and a rename, the
// executable ones with their executable bit). On a failure the files written so
// far are removed again and the error names the file.
bool stageFiles(const QList<StagedFile>& files, const QString& folder, QString* error);

} // namespace korvalo::update
