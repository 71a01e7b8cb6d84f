#pragma once

#include "io/local_folders.h"

#include <QString>
#include <QStringView>

namespace korvalo {

// The service code: a further password of the prompt that grants full access. It is
// kept only as a salted hash (Argon2id, interactive limits) in account.ini, section
// "security", key "service". Without that key the delivered code applies; its hash is
// then written there, so the operator can replace it.
namespace ServiceCode {

// Hash of the delivered service code.
QString defaultHash();

// A new salted hash of code (for setting a different service code); empty on failure.
QString hash(QStringView code);

// True when code matches the hash.
bool matches(QStringView code, const QString& hash);

// The stored hash; the default one (written to account.ini) when none is stored.
QString storedHash(const LocalFolders& folders);

// True when code is the service code of this installation.
bool verify(QStringView code, const LocalFolders& folders);

} // namespace ServiceCode

} // namespace korvalo
