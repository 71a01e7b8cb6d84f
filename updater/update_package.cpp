/*
 * Builds and reads signed update packages. Packing runs makeArchive (a tar archive of checked,
 * distinct file names) and then signArchive, which puts a header in front and a libsodium detached
 * signature over header and archive at the end. Reading runs the other way: readUpdatePackageFile
 * bounds the size and loads the bytes, readUpdatePackage checks the header layout, verifies the
 * signature, and only then checks the tag and hands the archive to readArchive, which checks every
 * entry. stageFiles then writes the accepted files into a folder. Every key, signing and verifying
 * call first goes through sodiumReady, which initializes libsodium once per process.
 */
#include "updater/update_package.h"

#include "io/local_folders.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QSaveFile>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <memory>
#include <utility>

namespace korvalo::update {

namespace {

constexpr char kMagic[] = "KVUPDATE";
// Length of kMagic without its terminating null. The fixed header below adds up to 19 bytes: 8
// magic, 2 version, 1 tag length and 8 archive length.
constexpr qsizetype kMagicBytes = 8;
// magic, version, tag length, tag, archive length
constexpr qsizetype kFixedHeaderBytes = kMagicBytes + 2 + 1 + 8;

// The static keeps the first result. sodium_init returns 1 when the library was already
// initialized, and that counts as ready too.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Lowest byte first: value 1 with bytes 2 appends 0x01 0x00. Bits beyond the given width are
// dropped.
void appendLittleEndian(QByteArray& out, quint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// Inverse of appendLittleEndian: it walks from the last byte down, so 0x01 0x00 gives 1. The
// caller must make sure that many bytes are readable at data.
quint64 readLittleEndian(const char* data, int bytes) {
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(data[i]);
    return value;
}

// The tag length fits in one byte only because signArchive passes only tags that isSafeTag limits
// to 15 characters.
QByteArray header(const QByteArray& tag, quint64 archiveBytes) {
    QByteArray out(kMagic, kMagicBytes);
    appendLittleEndian(out, kFormatVersion, 2);
    out.append(char(tag.size()));
    out.append(tag);
    appendLittleEndian(out, archiveBytes, 8);
    return out;
}

// Leaves ok false and tag and files empty; only error is filled.
PackageContent refused(const QString& why) {
    PackageContent c;
    c.error = why;
    return c;
}

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

// libarchive write callback: appends each block to the QByteArray given as client data and reports
// every byte as written.
la_ssize_t appendToBuffer(archive*, void* target, const void* data, size_t bytes) {
    static_cast<QByteArray*>(target)->append(static_cast<const char*>(data), qsizetype(bytes));
    return la_ssize_t(bytes);
}

// Reads the entries of a tar archive; refuses anything but regular files with
// plain names.
PackageContent readArchive(const QByteArray& tar) {
    ArchivePtr reader(archive_read_new(), archive_read_free);
    if (!reader)
        return refused(QStringLiteral("Das Archiv kann nicht gelesen werden."));
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_memory(reader.get(), tar.constData(), size_t(tar.size())) != ARCHIVE_OK)
        return refused(QStringLiteral("Das Paket enthält kein lesbares Archiv."));

    PackageContent content;
    // Names are compared lower-cased, so Run.exe and run.exe count as duplicates.
    QSet<QString> seen;
    // Running sum of the declared sizes of the entries accepted so far, checked against the
    // archive size below.
    qint64 unpacked = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK)
            return refused(QStringLiteral("Das Archiv im Paket ist beschädigt."));
        // Prefers the UTF-8 name and falls back to the raw one. An entry with neither gets an
        // empty name, which checkFileName refuses.
        const char* rawName = archive_entry_pathname_utf8(entry);
        if (!rawName)
            rawName = archive_entry_pathname(entry);
        const QString name = rawName ? QString::fromUtf8(rawName) : QString();
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry))
            return refused(QStringLiteral("Das Paket enthält einen Verweis (%1).").arg(name));
        if (archive_entry_filetype(entry) != AE_IFREG)
            return refused(QStringLiteral("Das Paket enthält etwas anderes als Dateien (%1).").arg(name));
        if (const QString why = checkFileName(name); !why.isEmpty())
            return refused(why);
        if (seen.contains(name.toLower()))
            return refused(QStringLiteral("Die Datei %1 steht mehrfach im Paket.").arg(name));
        seen.insert(name.toLower());
        // Checked after the name checks and before appending, so with kMaxFiles 1000 the 1001st
        // entry is refused.
        if (content.files.size() >= kMaxFiles)
            return refused(QStringLiteral("Das Paket enthält zu viele Dateien."));

        // A negative declared size is treated as damage instead of reaching the resize below.
        const la_int64_t size = archive_entry_size(entry);
        if (size < 0)
            return refused(QStringLiteral("Das Archiv im Paket ist beschädigt."));
        // A tar archive holds every byte of its files, so together they are never
        // larger than the archive; only holes of sparse entries (unpacked as zeros)
        // could make them so. Refused before the entry is read.
        if (size > tar.size() - unpacked)
            return refused(QStringLiteral("Die Dateien im Paket wären ausgepackt größer als das Paket selbst "
                                          "(%1 Bytes); es wird nicht ausgepackt.")
                               .arg(tar.size()));
        unpacked += size;
        StagedFile file;
        file.name = name;
        // Any execute bit makes the file executable: 0644 gives false, 0700 gives true.
        file.executable = (archive_entry_perm(entry) & 0111) != 0;
        // Allocated from the declared size, which the check above has already bounded by the
        // archive's own length.
        file.content.resize(qsizetype(size));
        qsizetype done = 0;
        // archive_read_data may return fewer bytes than asked for, hence the loop. A result of
        // zero before the declared size is reached means the data ended early.
        while (done < file.content.size()) {
            const la_ssize_t n = archive_read_data(reader.get(), file.content.data() + done,
                                                   size_t(file.content.size() - done));
            if (n <= 0)
                return refused(QStringLiteral("Das Archiv im Paket ist beschädigt."));
            done += n;
        }
        content.files.append(std::move(file));
    }
    // A package without the update runner under its platform name (korvalo_update.exe on Windows)
    // is refused, even when every entry passed.
    const QString runner = runnerFileName();
    bool hasRunner = false;
    for (const StagedFile& f : std::as_const(content.files))
        hasRunner = hasRunner || f.name == runner;
    if (!hasRunner)
        return refused(QStringLiteral("Das Paket enthält kein %1.").arg(runner));
    content.ok = true;
    return content;
}

} // namespace

// Adds .exe only on Windows builds; elsewhere the base name comes back unchanged.
QString executableName(QStringView baseName) {
#ifdef Q_OS_WIN
    return baseName.toString() + QStringLiteral(".exe");
#else
    return baseName.toString();
#endif
}

QString runnerFileName() {
    return executableName(u"korvalo_update");
}
QString launcherFileName() {
    return executableName(u"korvalo_svr");
}
QString consoleFileName() {
    return executableName(u"korvalo2_svr");
}
QString oasisSetupFileName() {
    return executableName(u"oasis_setup");
}

// When libsodium cannot be initialized, both keys stay empty.
KeyPair generateKeyPair() {
    KeyPair pair;
    if (!sodiumReady())
        return pair;
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char*>(pair.secretKey.data()));
    return pair;
}

// toHex writes two lower-case digits per byte, so a 32-byte public key becomes 64 characters.
QString keyText(const QByteArray& key) {
    return QString::fromLatin1(key.toHex());
}

// After trimming, exactly two hex digits per byte are accepted, in either case. For bytes 32 that
// means 64 digits. Any other length or character gives nullopt before fromHex could skip it.
std::optional<QByteArray> parseKey(QStringView text, qsizetype bytes) {
    const QString trimmed = text.trimmed().toString();
    if (trimmed.size() != bytes * 2)
        return std::nullopt;
    for (QChar c : trimmed) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    return QByteArray::fromHex(trimmed.toLatin1());
}

// Also refuses ".." anywhere inside a tag, as in a..b. A tag that passes is printable ASCII only,
// so toLatin1 and fromLatin1 keep it unchanged.
bool isSafeTag(QStringView tag) {
    if (tag.isEmpty() || tag.size() > kMaxTagLength || tag.contains(u".."))
        return false;
    for (QChar c : tag) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
        if (QStringView(u"/\\<>:\"|?*").contains(c))
            return false;
    }
    return true;
}

namespace {

// The runs of digits of a tag and the text between them.
struct TagParts {
    // Always one element longer than numbers: the text before each digit run, then the text after
    // the last one.
    QStringList text;
    // Views into the tag given to tagParts; they stay valid only while that string lives.
    QList<QStringView> numbers;
};

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// M421UP gives text [M, UP] and numbers [421]; 1a2 gives text ["", a, ""] and numbers [1, 2]. A
// tag without digits gives one text element and no numbers.
TagParts tagParts(QStringView tag) {
    TagParts parts;
    QString text;
    qsizetype i = 0;
    while (i < tag.size()) {
        if (!isAsciiDigit(tag.at(i))) {
            text += tag.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < tag.size() && isAsciiDigit(tag.at(end)))
            ++end;
        parts.text.append(std::exchange(text, QString()));
        parts.numbers.append(tag.sliced(i, end - i));
        i = end;
    }
    parts.text.append(text);
    return parts;
}

// Compares digit runs as whole numbers of any length without converting them. Leading zeros are
// stripped down to one digit, then the longer run is larger (100 over 99) and runs of equal length
// compare digit by digit, so 007 equals 7.
int compareNumbers(QStringView a, QStringView b) {
    while (a.size() > 1 && a.front() == u'0')
        a = a.sliced(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.sliced(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

bool isOlderTag(QStringView tag, QStringView running) {
    const TagParts offered = tagParts(tag);
    const TagParts own = tagParts(running);
    // Equal text lists also mean the same count of digit runs, which keeps own.numbers.at(i) below
    // in range.
    if (offered.numbers.isEmpty() || offered.text != own.text)
        return false;
    // The first run that differs decides: M421UP against M422UP gives true, and M4100UP against
    // M499UP gives false. Equal tags fall through to false.
    for (qsizetype i = 0; i < offered.numbers.size(); ++i) {
        if (const int c = compareNumbers(offered.numbers.at(i), own.numbers.at(i)); c != 0)
            return c < 0;
    }
    return false;
}

// The checks run in this order, so ../x is reported for its ".." rather than as a folder. C:x
// counts as absolute because of its drive colon.
QString checkFileName(QStringView name) {
    const QString shown = name.toString();
    if (name.isEmpty())
        return QStringLiteral("Das Paket enthält eine Datei ohne Namen.");
    if (name.startsWith(u'/') || name.startsWith(u'\\') || (name.size() > 1 && name.at(1) == u':'))
        return QStringLiteral("Das Paket enthält einen absoluten Pfad (%1).").arg(shown);
    if (name == u"." || name == u".." || name.contains(u"../") || name.contains(u"..\\"))
        return QStringLiteral("Das Paket enthält einen Pfad mit \"..\" (%1).").arg(shown);
    if (name.contains(u'/') || name.contains(u'\\'))
        return QStringLiteral("Das Paket enthält einen Ordner (%1).").arg(shown);
    // Control characters, DEL and the characters Windows forbids in names are refused; non-ASCII
    // letters pass.
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"<>:\"|?*").contains(c))
            return QStringLiteral("Das Paket enthält einen unzulässigen Dateinamen (%1).").arg(shown);
    }
    return {};
}

// All names and duplicates are checked before anything is written. error must point somewhere,
// since every failure path writes to it.
std::optional<QByteArray> makeArchive(const QList<StagedFile>& files, QString* error) {
    QSet<QString> seen;
    for (const StagedFile& f : files) {
        if (const QString why = checkFileName(f.name); !why.isEmpty()) {
            *error = why;
            return std::nullopt;
        }
        if (seen.contains(f.name.toLower())) {
            *error = QStringLiteral("Die Datei %1 steht mehrfach im Paket.").arg(f.name);
            return std::nullopt;
        }
        seen.insert(f.name.toLower());
    }
    QByteArray out;
    ArchivePtr writer(archive_write_new(), archive_write_free);
    // Restricted pax writes plain ustar headers unless an entry needs extensions. One byte in the
    // last block keeps the output from being padded to a full block.
    if (!writer || archive_write_set_format_pax_restricted(writer.get()) != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(writer.get(), 1) != ARCHIVE_OK ||
        archive_write_open2(writer.get(), &out, nullptr, appendToBuffer, nullptr, nullptr) != ARCHIVE_OK) {
        *error = QStringLiteral("Das Archiv kann nicht angelegt werden.");
        return std::nullopt;
    }
    for (const StagedFile& f : files) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                       archive_entry_free);
        const QByteArray name = f.name.toUtf8();
        archive_entry_set_pathname_utf8(entry.get(), name.constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), f.executable ? 0755 : 0644);
        archive_entry_set_size(entry.get(), f.content.size());
        // A fixed time makes the entry headers independent of when the package is built.
        archive_entry_set_mtime(entry.get(), 0, 0);
        // Empty files get only a header; archive_write_data is skipped for them.
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK ||
            (!f.content.isEmpty() &&
             archive_write_data(writer.get(), f.content.constData(), size_t(f.content.size())) !=
                 la_ssize_t(f.content.size()))) {
            *error = QStringLiteral("Die Datei %1 kann nicht ins Archiv geschrieben werden.").arg(f.name);
            return std::nullopt;
        }
    }
    // Closing writes the tar end marker; without it the archive would be incomplete.
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        *error = QStringLiteral("Das Archiv kann nicht abgeschlossen werden.");
        return std::nullopt;
    }
    return out;
}

// Returns header, archive and a 64-byte detached signature over the first two, the layout that
// readUpdatePackage takes apart.
std::optional<QByteArray> signArchive(const QString& tag, const QByteArray& archive,
                                      const QByteArray& secretKey, QString* error) {
    if (!isSafeTag(tag)) {
        *error = QStringLiteral("\"%1\" ist kein zulässiges Kennzeichen (1 bis 15 druckbare ASCII-Zeichen, "
                                "ohne / \\ .. < > : \" | ? *).")
                     .arg(tag);
        return std::nullopt;
    }
    // The size check also catches the empty key left by a failed generateKeyPair.
    if (secretKey.size() != kSecretKeyBytes || !sodiumReady()) {
        *error = QStringLiteral("Der geheime Schlüssel ist ungültig.");
        return std::nullopt;
    }
    const QByteArray head = header(tag.toLatin1(), quint64(archive.size()));
    const QByteArray message = head + archive;
    QByteArray signature(kSignatureBytes, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         static_cast<unsigned long long>(message.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return head + archive + signature;
}

// error receives the message of whichever step failed.
std::optional<QByteArray> packUpdate(const QString& tag, const QList<StagedFile>& files,
                                     const QByteArray& secretKey, QString* error) {
    const std::optional<QByteArray> archive = makeArchive(files, error);
    if (!archive)
        return std::nullopt;
    return signArchive(tag, *archive, secretKey, error);
}

PackageContent readUpdatePackage(const QByteArray& package, const QByteArray& publicKey,
                                 QStringView expectedTag) {
    if (publicKey.size() != kPublicKeyBytes || !sodiumReady())
        return refused(QStringLiteral("Kein gültiger öffentlicher Update-Schlüssel."));
    // The minimum is a header with an empty tag plus the signature, 19 + 64 = 83 bytes. That also
    // makes the version and tag length bytes readable.
    if (package.size() < kFixedHeaderBytes + kSignatureBytes || !package.startsWith(QByteArray(kMagic)))
        return refused(QStringLiteral("Die Datei ist kein signiertes Update-Paket."));
    const quint64 version = readLittleEndian(package.constData() + kMagicBytes, 2);
    if (version != kFormatVersion)
        return refused(QStringLiteral("Das Paket hat ein unbekanntes Format (Version %1).").arg(version));
    // The tag length byte sits at offset 10, and the tag follows at offset 11.
    const qsizetype tagBytes = quint8(package.at(kMagicBytes + 2));
    const qsizetype headerBytes = kFixedHeaderBytes + tagBytes;
    // For a six-character tag such as M421UP the header is 25 bytes, so at least 89 bytes are
    // needed before the archive length at offsets 17 to 24 can be read.
    if (package.size() < headerBytes + kSignatureBytes)
        return refused(QStringLiteral("Das Paket ist unvollständig."));
    const quint64 archiveBytes = readLittleEndian(package.constData() + kMagicBytes + 3 + tagBytes, 8);
    // The declared length must equal exactly what lies between header and signature, so bytes cut
    // or appended anywhere are refused before verification.
    if (archiveBytes != quint64(package.size() - headerBytes - kSignatureBytes))
        return refused(QStringLiteral("Das Paket ist unvollständig oder verlängert."));

    // The signed message is everything before the signature.
    const qsizetype messageBytes = package.size() - kSignatureBytes;
    // The signature is the last 64 bytes. Everything before it, version and tag included, is
    // covered by the verification.
    const auto* signature = reinterpret_cast<const unsigned char*>(package.constData() + messageBytes);
    if (crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(package.constData()),
                                    static_cast<unsigned long long>(messageBytes),
                                    reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
        return refused(QStringLiteral("Die Signatur des Pakets ist ungültig (verändert oder mit einem "
                                      "anderen Schlüssel signiert)."));

    // From here on the content comes from the holder of the update key.
    const QString tag = QString::fromLatin1(package.constData() + kMagicBytes + 3, tagBytes);
    // Checked again, because this tag comes from the package bytes rather than from signArchive.
    if (!isSafeTag(tag))
        return refused(QStringLiteral("Das Paket trägt kein zulässiges Kennzeichen."));
    // An empty expectedTag skips this comparison.
    if (!expectedTag.isEmpty() && tag != expectedTag)
        return refused(
            QStringLiteral("Das Paket ist für %1, nicht für %2.").arg(tag, expectedTag.toString()));
    // fromRawData wraps the archive bytes without copying; readArchive copies each file's content
    // into its own QByteArray.
    PackageContent content =
        readArchive(QByteArray::fromRawData(package.constData() + headerBytes, qsizetype(archiveBytes)));
    // Set whether or not readArchive accepted the archive; ok and error come from readArchive.
    content.tag = tag;
    return content;
}

PackageContent readUpdatePackageFile(const QString& file, const QByteArray& publicKey,
                                     QStringView expectedTag) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(file));
    // Checked before readAll, so an oversized file is never loaded.
    if (in.size() > kMaxPackageBytes)
        return refused(QStringLiteral("Das Paket ist zu groß."));
    const QByteArray bytes = in.readAll();
    // A read shorter than the file size is reported as unreadable instead of being checked on
    // partial data.
    if (bytes.size() != in.size())
        return refused(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(file));
    return readUpdatePackage(bytes, publicKey, expectedTag);
}

// Each file goes through QSaveFile, so it appears under its name only once commit succeeds.
// Permissions are read for everyone and write for the owner, plus execute for everyone when the
// file is marked executable.
bool stageFiles(const QList<StagedFile>& files, const QString& folder, QString* error) {
    makePrivateFolder(folder);
    QStringList written;
    for (const StagedFile& f : files) {
        const QString path = QDir(folder).filePath(f.name);
        QSaveFile out(path);
        bool ok = out.open(QIODevice::WriteOnly) && out.write(f.content) == f.content.size();
        ok = ok && out.commit();
        if (ok) {
            QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadGroup | QFileDevice::ReadOther;
            if (f.executable)
                perms |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
            ok = QFile::setPermissions(path, perms);
        }
        // Removes the files written fully earlier in this call; the error names the full path of
        // the file that failed.
        if (!ok) {
            for (const QString& done : std::as_const(written))
                QFile::remove(done);
            *error = QStringLiteral("Die Datei %1 kann nicht abgelegt werden.").arg(path);
            return false;
        }
        // Recorded only after commit and permissions both succeeded.
        written.append(path);
    }
    return true;
}

} // namespace korvalo::update
