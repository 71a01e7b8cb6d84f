#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace korvalo::tool {

// The key files of update packages in a folder: update.pub (the public key as one
// line of hexadecimal) and update.key (the secret key, readable by its owner only).
QString publicKeyFile(const QString& folder);
QString secretKeyFile(const QString& folder);

// Writes a new key pair into folder (created when missing). An existing key file is
// never overwritten. Empty when done, else why not.
QString writeKeyPair(const QString& folder);

// Reads a key file; nothing when it holds no key of that many bytes (error says why).
std::optional<QByteArray> readKeyFile(const QString& file, qsizetype bytes, QString* error);

} // namespace korvalo::tool
