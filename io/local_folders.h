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

} // namespace korvalo
