/*
 * Generates and reads the key files for update packages in a folder. writeKeyPair refuses when
 * either file already exists, writes the secret key first through createNew and the public key
 * second, and removes the secret key again if the public one cannot be written, so no half pair is
 * left behind. readKeyFile reads the start of a key file and hands its text to update::parseKey
 * with the expected byte count.
 */
#include "tools/update_keys.h"

#include "updater/update_package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace korvalo::tool {

namespace {

// Creates file with the given mode from the start (no moment with wider rights);
// refuses an existing file.
bool createNew(const QString& file, const QByteArray& bytes, int mode) {
    const QByteArray path = QFile::encodeName(file);
    // O_EXCL makes open fail if the file exists, even one that appeared after writeKeyPair's
    // existence check; the mode is set at creation and is still narrowed by the process umask.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd < 0)
        return false;
    // A short write counts as a failure, and fsync makes the key reach the disk before success is
    // reported.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !synced) {
        // A file that was created but not fully written is deleted, so a later run does not refuse
        // because of it.
        QFile::remove(file);
        return false;
    }
    return true;
}

} // namespace

QString publicKeyFile(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("update.pub"));
}

QString secretKeyFile(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("update.key"));
}

QString writeKeyPair(const QString& folder) {
    if (!QDir().mkpath(folder))
        return QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden.").arg(folder);
    const QString pub = publicKeyFile(folder);
    const QString key = secretKeyFile(folder);
    for (const QString& file : {pub, key}) {
        if (QFileInfo::exists(file))
            return QStringLiteral("%1 gibt es schon; ein Schlüssel wird nie überschrieben.").arg(file);
    }
    const update::KeyPair pair = update::generateKeyPair();
    // A secret key of any other length is taken as a failed generation, and nothing is written.
    if (pair.secretKey.size() != update::kSecretKeyBytes)
        return QStringLiteral("Es konnte kein Schlüsselpaar erzeugt werden.");
    if (!createNew(key, update::keyText(pair.secretKey).toLatin1() + '\n', 0600))
        return QStringLiteral("%1 kann nicht geschrieben werden.").arg(key);
    // The public key is written only after the secret key succeeded.
    if (!createNew(pub, update::keyText(pair.publicKey).toLatin1() + '\n', 0644)) {
        QFile::remove(key);
        return QStringLiteral("%1 kann nicht geschrieben werden.").arg(pub);
    }
    return {};
}

std::optional<QByteArray> readKeyFile(const QString& file, qsizetype bytes, QString* error) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 kann nicht gelesen werden.").arg(file);
        return std::nullopt;
    }
    // Only the first 4096 bytes reach parseKey; the whole text, newline included, is passed on.
    const std::optional<QByteArray> key = update::parseKey(QString::fromLatin1(in.read(4096)), bytes);
    if (!key)
        *error = QStringLiteral("%1 enthält keinen Schlüssel dieser Art (%2 Bytes hexadezimal).")
                     .arg(file)
                     .arg(bytes);
    return key;
}

} // namespace korvalo::tool
