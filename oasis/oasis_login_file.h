#pragma once

#include "oasis/oasis_login.h"
#include "platform/secret_seal.h"

#include <QList>
#include <QString>

namespace korvalo {

// oadata.ini, the local OASIS logins of this computer: one line per login in the
// order of the list, Windows-1252 with CR LF, no header; the file exists only while a
// login exists. Passwords are sealed (SecretSeal, "sealed:" + Base64, which never
// holds "---"); a password without that prefix, as older installations wrote it, is
// read as plain text and sealed on the next write.
class OasisLoginFile {
public:
    OasisLoginFile(QString file, SecretSeal seal);

    // The logins of the file, sorted by line; none when it is missing or unreadable.
    // Lines of 10 characters or fewer are skipped.
    QList<LocalOasisLogin> read() const;

    // Replaces the file with logins (through a temporary file and a rename, readable
    // by its owner only), or deletes it when logins is empty. False when nothing was
    // written: a password could not be sealed, or the file could not be replaced.
    // The stored password of every login is updated to what was written.
    bool write(QList<LocalOasisLogin>& logins) const;

private:
    QString m_file;
    SecretSeal m_seal;
};

} // namespace korvalo
