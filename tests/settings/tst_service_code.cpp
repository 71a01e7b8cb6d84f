// The service code: kept only as a salted hash in account.ini.

#include "io/local_folders.h"
#include "io/profile_store.h"
#include "settings/service_code_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

class TestServiceCode : public QObject {
    Q_OBJECT

    static QString stored(const LocalFolders& folders) {
        return ProfileStore::Read_Profile(folders.accountIni(), u"security"_s, u"service"_s, {});
    }

private Q_SLOTS:
    // Without a stored hash the delivered code applies, and its hash (never the code)
    // is written to account.ini.
    void deliveredCode() {
        QTemporaryDir dir;
        const LocalFolders folders(dir.path());
        QVERIFY(stored(folders).isEmpty());
        QVERIFY(ServiceCode::verify(u"mrb5729"_s, folders));
        QCOMPARE(stored(folders), ServiceCode::defaultHash());
        QVERIFY(stored(folders).startsWith(u"$argon2id$"_s));
        QFile ini(folders.accountIni());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("mrb5729"));

        QVERIFY(!ServiceCode::verify(u"MRB5729"_s, folders));
        QVERIFY(!ServiceCode::verify(u"mrb5729 "_s, folders));
        QVERIFY(!ServiceCode::verify(QString(), folders));
    }

    // Another hash in account.ini replaces the code.
    void replacedCode() {
        QTemporaryDir dir;
        const LocalFolders folders(dir.path());
        const QString hash = ServiceCode::hash(u"Wartung-2026"_s);
        QVERIFY(hash.startsWith(u"$argon2id$"_s));
        QVERIFY(hash != ServiceCode::hash(u"Wartung-2026"_s)); // salted
        ProfileStore::Write_Profile(folders.accountIni(), u"security"_s, u"service"_s, hash);
        QVERIFY(ServiceCode::verify(u"Wartung-2026"_s, folders));
        QVERIFY(!ServiceCode::verify(u"mrb5729"_s, folders));
        // A damaged entry accepts nothing.
        ProfileStore::Write_Profile(folders.accountIni(), u"security"_s, u"service"_s, u"kaputt"_s);
        QVERIFY(!ServiceCode::verify(u"kaputt"_s, folders));
        QVERIFY(!ServiceCode::verify(u"mrb5729"_s, folders));
    }
};

QTEST_MAIN(TestServiceCode)
#include "tst_service_code.moc"
