#pragma once

#include "platform/private_folder.h"

#include <QString>
#include <QStringView>

namespace korvalo {

// The local data folder and every file the console keeps in it, from one place.
//  Windows:   C:\ProgramData\NORDAX\korvalo\ .
//  elsewhere: $KORVALO_HOME when set, else $XDG_DATA_HOME/NORDAX/korvalo/
//             (default ~/.local/share/NORDAX/korvalo/).
class LocalFolders {
public:
    explicit LocalFolders(QString root);
    static LocalFolders fromEnvironment();

    const QString& root() const { return m_root; } // ends in "/"
    QString file(QStringView name) const { return m_root + name.toString(); }

    QString dataFolder() const { return file(u"data/"); }
    QString tempFolder() const { return file(u"temp/"); }
    QString printFolder() const { return file(u"print/"); }

    QString svrIni() const { return file(u"svr.ini"); }
    QString accountIni() const { return file(u"account.ini"); }
    QString flicsIni() const { return file(u"flics.ini"); }
    QString flicsBidIni() const { return file(u"flicsBID.ini"); }
    QString clientdataIni() const { return file(u"clientdata.ini"); }
    QString filialIni() const { return file(u"filial.ini"); }
    QString oasis2Ini() const { return file(u"oasis2.ini"); }
    QString oadataIni() const { return file(u"oadata.ini"); }
    QString logIni() const { return file(u"log.ini"); }
    QString outboxIni() const { return file(u"outbox.ini"); }
    // The key that seals the passwords kept in local files.
    QString sealKey() const { return file(u"seal.key"); }
    // data\<BranchKey>.ini, the cached guest data of a branch.
    QString branchCache(QStringView branchKey) const;

private:
    QString m_root;
};

// Server root and account, known before the main window loads. Stored in
// account.ini, section "account", keys "base", "id", "folder"; the command line
// options --base, --account and --folder override it. Keys "user" and "password"
// hold the credentials for a data server that asks for them; the password is kept
// sealed. A plain one written by hand, and credentials written into the base address
// ("http://user:password@host/"), are moved into these two keys, the password
// sealed, when the file is loaded; while no seal key can be had they stay and hint
// says so.
struct AccountConfig {
    QString base;   // ends in "/"
    QString id;     // AccountId
    QString folder; // AccountFolder
    QString user = {};
    QString password = {}; // plain in memory only
    // For the operator, German: why account.ini still holds a password in clear.
    QString hint = {};

    bool isComplete() const { return !base.isEmpty() && !id.isEmpty() && !folder.isEmpty(); }

    static AccountConfig load(const LocalFolders& folders);
    void save(const LocalFolders& folders) const;
    // Values that are not empty in overrides replace the loaded ones.
    AccountConfig overriddenBy(const AccountConfig& overrides) const;
    // The base address without credentials; credentials found in it become user and
    // password unless a user is set already (which the server is asked with anyway).
    AccountConfig withCredentialsOutOfBase() const;
};

} // namespace korvalo
