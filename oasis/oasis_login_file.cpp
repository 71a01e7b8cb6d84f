/*
 * Reads and writes oadata.ini as Windows-1252 lines in the format of parseOasisLoginLine,
 * unsealing passwords on read with m_seal and sealing them on write. read builds its result
 * through insertOasisLogin, so it comes out sorted by line. write reuses a stored sealed text when
 * it still unseals to the current password, and replaces the file as a whole through QSaveFile.
 */
#include "oasis/oasis_login_file.h"

#include "core/cp1252.h"

#include <QFile>
#include <QSaveFile>

namespace korvalo {

OasisLoginFile::OasisLoginFile(QString file, SecretSeal seal)
    : m_file(std::move(file)), m_seal(std::move(seal)) {}

QList<LocalOasisLogin> OasisLoginFile::read() const {
    QList<LocalOasisLogin> logins;
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly))
        return logins;
    const QString text = fromCp1252(f.readAll());
    // Splitting at LF and chopping a trailing CR accepts both CR LF and bare LF lines. Empty and
    // short lines fall to the length check in the parser.
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        std::optional<LocalOasisLogin> login = parseOasisLoginLine(line);
        if (!login)
            continue;
        // Only prefixed text is unsealed. A plain stored password stays as read, and because it is
        // not sealed, the next write seals it.
        if (SecretSeal::isSealed(login->storedPassword)) {
            const std::optional<QString> plain = m_seal.unseal(login->storedPassword);
            login->login.password = plain.value_or(QString());
            // A failed unseal leaves the password empty and marks it, so write puts the stored
            // text back unchanged.
            login->passwordUnreadable = !plain;
        }
        insertOasisLogin(logins, std::move(*login));
    }
    return logins;
}

bool OasisLoginFile::write(QList<LocalOasisLogin>& logins) const {
    if (logins.isEmpty()) {
        // With no logins, success means the file is absent afterwards, whether it was already
        // missing or has just been removed.
        return !QFile::exists(m_file) || QFile::remove(m_file);
    }
    QStringList stored;
    for (const LocalOasisLogin& login : std::as_const(logins)) {
        QString password = login.storedPassword;
        // Kept are an unreadable password and a sealed text that still unseals to the current
        // password, so unchanged logins are not sealed again.
        const bool keep = login.passwordUnreadable ||
                          (SecretSeal::isSealed(password) && m_seal.unseal(password) == login.login.password);
        if (!keep) {
            password = login.login.password.isEmpty() ? QString() : m_seal.seal(login.login.password);
            // A failed seal stops the write before the file is opened, so the old file stays.
            if (!login.login.password.isEmpty() && password.isEmpty())
                return false; // never written in clear
        }
        stored << password;
    }
    QByteArray bytes;
    for (qsizetype i = 0; i < logins.size(); ++i) {
        const LocalOasisLogin& l = logins.at(i);
        const QString sep = QStringLiteral("---");
        bytes += toCp1252(l.label + sep + l.login.user + sep + l.login.userNr + sep + stored.at(i));
        bytes += "\r\n";
    }
    QSaveFile out(m_file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The file is made readable and writable by its owner only, because it carries the sealed
    // passwords.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(bytes) != bytes.size()) {
        // cancelWriting drops the temporary file and leaves the old file in place.
        out.cancelWriting();
        return false;
    }
    if (!out.commit())
        return false;
    // The stored texts are updated only after commit, so a failed write leaves every entry as it
    // was.
    for (qsizetype i = 0; i < logins.size(); ++i)
        logins[i].storedPassword = stored.at(i);
    return true;
}

} // namespace korvalo
