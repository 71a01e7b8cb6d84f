#include "core/localfolders.h"

#include "core/address.h"
#include "core/profilestore.h"
#include "platform/secret_seal.h"

#include <QDir>
#include <QStandardPaths>

namespace korvalo {

namespace {

QString withSlash(QString path) {
    path = QDir::fromNativeSeparators(path);
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

// A branch key names a file: keep it to one harmless path segment.
QString safeFileName(QStringView name) {
    QString out;
    out.reserve(name.size());
    for (QChar c : name)
        out += (c.isLetterOrNumber() || c == u'-' || c == u'_') ? c : QChar(u'_');
    return out;
}

} // namespace

LocalFolders::LocalFolders(QString root) : m_root(withSlash(std::move(root))) {}

LocalFolders LocalFolders::fromEnvironment() {
#ifdef Q_OS_WIN
    return LocalFolders(QStringLiteral("C:/ProgramData/NORDAX/korvalo/"));
#else
    const QString home = qEnvironmentVariable("KORVALO_HOME");
    if (!home.isEmpty())
        return LocalFolders(home);
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (xdg.isEmpty())
        xdg = QDir::homePath() + QStringLiteral("/.local/share");
    return LocalFolders(withSlash(xdg) + QStringLiteral("NORDAX/korvalo/"));
#endif
}

QString LocalFolders::branchCache(QStringView branchKey) const {
    return dataFolder() + safeFileName(branchKey) + QStringLiteral(".ini");
}

AccountConfig AccountConfig::load(const LocalFolders& folders) {
    const QString ini = folders.accountIni();
    const QString section = QStringLiteral("account");
    AccountConfig c;
    c.base = normalisedBase(ProfileStore::Read_Profile(ini, section, QStringLiteral("base"), {}));
    c.id = ProfileStore::Read_Profile(ini, section, QStringLiteral("id"), {}).trimmed();
    c.folder = ProfileStore::Read_Profile(ini, section, QStringLiteral("folder"), {}).trimmed();
    c.user = ProfileStore::Read_Profile(ini, section, QStringLiteral("user"), {}).trimmed();
    const QString stored = ProfileStore::Read_Profile(ini, section, QStringLiteral("password"), {});
    const SecretSeal seal(folders.sealKey());
    if (SecretSeal::isSealed(stored)) {
        c.password = seal.unseal(stored).value_or(QString());
    } else if (!stored.isEmpty()) {
        c.password = stored;
        const QString sealed = seal.seal(stored);
        if (!sealed.isEmpty())
            ProfileStore::Write_Profile(ini, section, QStringLiteral("password"), sealed);
    }
    return c;
}

void AccountConfig::save(const LocalFolders& folders) const {
    QDir().mkpath(folders.root());
    const QString ini = folders.accountIni();
    const QString section = QStringLiteral("account");
    ProfileStore::Write_Profile(ini, section, QStringLiteral("base"), normalisedBase(base));
    ProfileStore::Write_Profile(ini, section, QStringLiteral("id"), id);
    ProfileStore::Write_Profile(ini, section, QStringLiteral("folder"), folder);
    if (!user.isEmpty() || !password.isEmpty()) {
        ProfileStore::Write_Profile(ini, section, QStringLiteral("user"), user);
        ProfileStore::Write_Profile(ini, section, QStringLiteral("password"),
                                    password.isEmpty() ? QString()
                                                       : SecretSeal(folders.sealKey()).seal(password));
    }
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
    return c;
}

} // namespace korvalo
