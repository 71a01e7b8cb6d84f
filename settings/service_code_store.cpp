/*
 * Keeps the service code as a libsodium Argon2id hash string. hash makes a new one with the
 * interactive limits, and matches checks a code against one. verify reads the stored hash from
 * account.ini, first writing the default hash there when the key is empty.
 */
#include "settings/service_code_store.h"

#include "io/profile_store.h"

#include <sodium.h>

namespace korvalo::ServiceCode {

namespace {

const QString kSection = QStringLiteral("security");
const QString kKey = QStringLiteral("service");

bool sodiumReady() {
    // sodium_init runs once through the static. If it fails, hash returns "" and matches returns
    // false.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString defaultHash() {
    return QStringLiteral(
        "$argon2id$v=19$m=65536,t=2,p=1$W6b4HleJIVNbIj2uJMtlaw$wtMGmozzWtcyGSbvhqRfBy6GzastFSXQcVnuTmoD0Zs");
}

QString hash(QStringView code) {
    if (!sodiumReady())
        return {};
    const QByteArray plain = code.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), quint64(plain.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool matches(QStringView code, const QString& hash) {
    if (code.isEmpty() || hash.isEmpty() || !sodiumReady())
        return false;
    const QByteArray stored = hash.toLatin1();
    // The verify call reads a NUL-terminated string that fits in crypto_pwhash_STRBYTES, so a
    // longer stored value is refused before the call.
    if (stored.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return false;
    const QByteArray plain = code.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), plain.constData(), quint64(plain.size())) == 0;
}

QString storedHash(const LocalFolders& folders) {
    const QString file = folders.accountIni();
    // Trimmed, so a value holding only spaces counts as none and is replaced by the default hash.
    QString stored = ProfileStore::Read_Profile(file, kSection, kKey, {}).trimmed();
    if (stored.isEmpty()) {
        stored = defaultHash();
        ProfileStore::Write_Profile(file, kSection, kKey, stored);
    }
    return stored;
}

bool verify(QStringView code, const LocalFolders& folders) {
    return matches(code, storedHash(folders));
}

} // namespace korvalo::ServiceCode
