// account.ini keeps the data server's password sealed: a password written there by
// hand, and credentials written into the base address, are moved into the sealed
// field when the file is loaded; while no seal key can be had, the file stays as it
// is and the console is told why.

#include "io/account_config.h"
#include "io/local_folders.h"
#include "io/profile_store.h"
#include "platform/secret_seal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

namespace {

QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString stored(const LocalFolders& folders, const QString& key) {
    return ProfileStore::Read_Profile(folders.accountIni(), u"account"_s, key, {});
}

void store(const LocalFolders& folders, const QString& key, const QString& value) {
    if (!value.isEmpty())
        ProfileStore::Write_Profile(folders.accountIni(), u"account"_s, key, value);
}

} // namespace

class TestAccountConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void credentialsAreSealed_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("wantBase");
        QTest::addColumn<QString>("wantUser");
        QTest::addColumn<QString>("wantPassword");
        const QString host = u"http://127.0.0.1:8470/"_s;
        QTest::newRow("password by hand")
            << host << u"zentrale"_s << u"Kennwort1"_s << host << u"zentrale"_s << u"Kennwort1"_s;
        QTest::newRow("user and password in the address")
            << u"http://zentrale:Kenn%20wort%3A1@127.0.0.1:8470/"_s << QString() << QString() << host
            << u"zentrale"_s << u"Kenn wort:1"_s;
        QTest::newRow("address with a path, no slash at the end")
            << u"https://zentrale:pw@daten.example/korvalo-server"_s << QString() << QString()
            << u"https://daten.example/korvalo-server/"_s << u"zentrale"_s << u"pw"_s;
        QTest::newRow("user only in the address") << u"http://zentrale@127.0.0.1:8470/"_s << QString()
                                                  << QString() << host << u"zentrale"_s << QString();
        // The server was asked with the user and password of their own keys; the ones in
        // the address never reached it and go.
        QTest::newRow("address and keys") << u"http://alt:Altkennwort@127.0.0.1:8470/"_s << u"zentrale"_s
                                          << u"Kennwort1"_s << host << u"zentrale"_s << u"Kennwort1"_s;
        QTest::newRow("no credentials") << host << QString() << QString() << host << QString() << QString();
    }
    void credentialsAreSealed() {
        QFETCH(QString, base);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, wantBase);
        QFETCH(QString, wantUser);
        QFETCH(QString, wantPassword);
        QTemporaryDir dir;
        const LocalFolders folders(dir.path());
        store(folders, u"base"_s, base);
        store(folders, u"id"_s, u"K4711"_s);
        store(folders, u"folder"_s, u"demo"_s);
        store(folders, u"user"_s, user);
        store(folders, u"password"_s, password);

        const AccountConfig c = AccountConfig::load(folders);
        QCOMPARE(c.base, wantBase);
        QCOMPARE(c.user, wantUser);
        QCOMPARE(c.password, wantPassword);
        QCOMPARE(c.hint, QString());
        QCOMPARE(c.id, u"K4711"_s);

        const QByteArray file = bytesOf(folders.accountIni());
        QVERIFY2(!file.contains('@'), file.constData());
        for (const char* secret : {"Kennwort1", "Kenn%20wort", "Altkennwort"})
            QVERIFY2(!file.contains(secret), file.constData());
        QCOMPARE(stored(folders, u"base"_s), wantBase);
        QCOMPARE(stored(folders, u"user"_s), wantUser);
        QCOMPARE(SecretSeal::isSealed(stored(folders, u"password"_s)), !wantPassword.isEmpty());

        // Read back the same; a file with nothing to move is not written again.
        const AccountConfig again = AccountConfig::load(folders);
        QCOMPARE(again.base, wantBase);
        QCOMPARE(again.user, wantUser);
        QCOMPARE(again.password, wantPassword);
        QCOMPARE(bytesOf(folders.accountIni()), file);
    }

    // Credentials typed into the address when the account is set up are stored the
    // same way.
    void savedAddressLosesItsCredentials() {
        QTemporaryDir dir;
        const LocalFolders folders(dir.path() + u"/neu"_s);
        AccountConfig c{u"http://zentrale:Kennwort1@127.0.0.1:8470"_s, u"K4711"_s, u"demo"_s};
        c.save(folders);
        QVERIFY(!bytesOf(folders.accountIni()).contains("Kennwort1"));
        const AccountConfig loaded = AccountConfig::load(folders);
        QCOMPARE(loaded.base, u"http://127.0.0.1:8470/"_s);
        QCOMPARE(loaded.user, u"zentrale"_s);
        QCOMPARE(loaded.password, u"Kennwort1"_s);
    }

    // No key can be had (the key file is open to others): the password stays where it
    // was, in clear, and the hint says so until a later load can seal it.
    void hintWhileNoKey() {
        QTemporaryDir dir;
        const LocalFolders folders(dir.path());
        store(folders, u"base"_s, u"http://zentrale:Kennwort1@127.0.0.1:8470/"_s);
        const QByteArray before = bytesOf(folders.accountIni());
        QFile key(folders.sealKey());
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write(QByteArray(32, 'k'));
        key.close();
        QVERIFY(key.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));

        const AccountConfig c = AccountConfig::load(folders);
        QCOMPARE(c.base, u"http://127.0.0.1:8470/"_s); // used without it all the same
        QCOMPARE(c.user, u"zentrale"_s);
        QCOMPARE(c.password, u"Kennwort1"_s);
        QVERIFY2(c.hint.contains(u"Klartext"_s) && c.hint.contains(u"seal.key"_s), qPrintable(c.hint));
        QCOMPARE(bytesOf(folders.accountIni()), before);

        QVERIFY(key.remove());
        const AccountConfig sealed = AccountConfig::load(folders);
        QCOMPARE(sealed.hint, QString());
        QCOMPARE(sealed.password, u"Kennwort1"_s);
        QVERIFY(!bytesOf(folders.accountIni()).contains("Kennwort1"));
    }
};

QTEST_MAIN(TestAccountConfig)
#include "tst_account_config.moc"
