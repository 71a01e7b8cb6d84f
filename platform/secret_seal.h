#pragma once

#include <QString>

#include <optional>

namespace korvalo {

// Seals passwords kept in local files so that the file alone does not give them
// away: the platform's data protection for the logged-on user. Here a libsodium
// secretbox with a key of the user's own, kept in a key file that only the user may
// read (mode 0600; made on first use, written as keyFile + ".new" and linked into
// place; such a file left by a write cut short is taken as the key when it is one,
// else removed). A sealed text reads "sealed:" + Base64.
class SecretSeal {
public:
    explicit SecretSeal(QString keyFile);

    static bool isSealed(const QString& text);
    // The sealed form of plain; empty when no key can be had.
    QString seal(const QString& plain) const;
    // The plain text of a sealed text; nothing when it is not sealed with this key.
    std::optional<QString> unseal(const QString& sealed) const;

private:
    std::optional<QByteArray> key(bool create) const;

    QString m_keyFile;
};

} // namespace korvalo
