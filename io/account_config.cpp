#include "io/account_config.h"

#include "core/server_address.h"
#include "io/profile_store.h"
#include "platform/secret_seal.h"

#include <QDir>
#include <QUrl>

namespace korvalo {

AccountConfig AccountConfig::load(const LocalFolders& folders) {
    const QString ini = folders.accountIni();
    const QString section = QStringLiteral("account");
    AccountConfig stored;
    stored.base = normalisedBase(ProfileStore::Read_Profile(ini, section, QStringLiteral("base"), {}));
    stored.id = ProfileStore::Read_Profile(ini, section, QStringLiteral("id"), {}).trimmed();
    stored.folder = ProfileStore::Read_Profile(ini, section, QStringLiteral("folder"), {}).trimmed();
    stored.user = ProfileStore::Read_Profile(ini, section, QStringLiteral("user"), {}).trimmed();
    const QString storedPassword = ProfileStore::Read_Profile(ini, section, QStringLiteral("password"), {});
    const SecretSeal seal(folders.sealKey());
    const bool plainPassword = !storedPassword.isEmpty() && !SecretSeal::isSealed(storedPassword);
    stored.password = plainPassword ? storedPassword : seal.unseal(storedPassword).value_or(QString());

    AccountConfig c = stored.withCredentialsOutOfBase();
    const bool passwordMoves = plainPassword || c.password != stored.password;
    if (!passwordMoves && c.base == stored.base && c.user == stored.user)
        return c;
    QString sealed;
    if (passwordMoves && !c.password.isEmpty()) {
        sealed = seal.seal(c.password);
        if (sealed.isEmpty()) {
            // The file stays as it is: a password in clear is still better than none.
            c.hint =
                QStringLiteral("account.ini enthält das Kennwort für den Datenserver im Klartext. Es wird "
                               "versiegelt, sobald der Schlüssel %1 angelegt werden kann.")
                    .arg(QDir::toNativeSeparators(folders.sealKey()));
            return c;
        }
    }
    // The credentials first, then the address without them: no step loses them.
    if (c.user != stored.user)
        ProfileStore::Write_Profile(ini, section, QStringLiteral("user"), c.user);
    if (passwordMoves)
        ProfileStore::Write_Profile(ini, section, QStringLiteral("password"), sealed);
    if (c.base != stored.base)
        ProfileStore::Write_Profile(ini, section, QStringLiteral("base"), c.base);
    return c;
}

void AccountConfig::save(const LocalFolders& folders) const {
    makePrivateFolder(folders.root());
    const AccountConfig c = withCredentialsOutOfBase();
    const QString ini = folders.accountIni();
    const QString section = QStringLiteral("account");
    if (!c.user.isEmpty() || !c.password.isEmpty()) {
        ProfileStore::Write_Profile(ini, section, QStringLiteral("user"), c.user);
        ProfileStore::Write_Profile(ini, section, QStringLiteral("password"),
                                    c.password.isEmpty() ? QString()
                                                         : SecretSeal(folders.sealKey()).seal(c.password));
    }
    ProfileStore::Write_Profile(ini, section, QStringLiteral("base"), c.base);
    ProfileStore::Write_Profile(ini, section, QStringLiteral("id"), c.id);
    ProfileStore::Write_Profile(ini, section, QStringLiteral("folder"), c.folder);
}

AccountConfig AccountConfig::withCredentialsOutOfBase() const {
    AccountConfig c = *this;
    const qsizetype scheme = base.indexOf(u"://");
    if (scheme < 0)
        return c;
    const qsizetype host = scheme + 3;
    qsizetype end = base.indexOf(u'/', host);
    if (end < 0)
        end = base.size();
    const qsizetype at = base.lastIndexOf(u'@', end - 1);
    if (at < host)
        return c;
    const QString userInfo = base.mid(host, at - host);
    c.base = normalisedBase(base.left(host) + base.mid(at + 1));
    if (c.user.isEmpty()) {
        const qsizetype colon = userInfo.indexOf(u':');
        const auto decoded = [](const QString& part) { return QUrl::fromPercentEncoding(part.toUtf8()); };
        c.user = decoded(colon < 0 ? userInfo : userInfo.left(colon));
        c.password = colon < 0 ? QString() : decoded(userInfo.mid(colon + 1));
    }
    return c;
}

AccountConfig AccountConfig::overriddenBy(const AccountConfig& overrides) const {
    AccountConfig c = *this;
    if (!overrides.base.isEmpty())
        c.base = normalisedBase(overrides.base);
    if (!overrides.id.isEmpty())
        c.id = overrides.id;
    if (!overrides.folder.isEmpty())
        c.folder = overrides.folder;
    if (!overrides.user.isEmpty()) {
        c.user = overrides.user;
        c.password = overrides.password;
    }
    return c.withCredentialsOutOfBase();
}

} // namespace korvalo
