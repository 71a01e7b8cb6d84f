// Single instance detection and the clean-up of the virtual store.

#include "platform/secret_seal.h"
#include "platform/single_instance.h"
#include "platform/virtual_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace korvalo;
using namespace Qt::StringLiterals;

namespace {

void touch(const QString& file) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

QString uniqueName() {
    static int serial = 0;
    return u"korvalo-platform-test-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++serial);
}

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sealedSecrets() {
        QTemporaryDir dir;
        const QString keyFile = dir.filePath(u"local/seal.key"_s);
        const SecretSeal seal(keyFile);
        QVERIFY(!seal.unseal(u"sealed:AAAA"_s)); // no key yet: nothing, and no key is made
        QVERIFY(!QFile::exists(keyFile));

        const QString sealed = seal.seal(u"Geheimnis ÄÖÜ:;,"_s);
        QVERIFY(SecretSeal::isSealed(sealed));
        QVERIFY(!sealed.contains(u"Geheimnis"_s));
        QCOMPARE(seal.unseal(sealed), std::optional<QString>(u"Geheimnis ÄÖÜ:;,"_s));
        QVERIFY(seal.seal(u"x"_s) != seal.seal(u"x"_s)); // a fresh nonce each time
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);

        // Another key, a changed text or a plain text does not unseal.
        QVERIFY(!SecretSeal(dir.filePath(u"other.key"_s)).unseal(sealed));
        QString changed = sealed;
        changed[changed.size() - 3] = changed[changed.size() - 3] == u'A' ? u'B' : u'A';
        QVERIFY(!seal.unseal(changed));
        QVERIFY(!seal.unseal(u"Geheimnis"_s));
        // A key that others may read is no key.
        QVERIFY(QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QVERIFY(!seal.unseal(sealed));
    }

    // A key write cut short leaves seal.key.new without seal.key: a complete key of
    // ours becomes the key, anything else is cleared away, so sealing goes on; only a
    // half key young enough to be still in its writer's hands is left for now.
    void leftoverKeyWrite_data() {
        QTest::addColumn<QByteArray>("leftover");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("age"); // seconds since its last write; below zero: ahead of the clock
        QTest::addColumn<bool>("sealsNow");
        QTest::addColumn<bool>("becomesKey");
        const QByteArray key(32, '\x5a');
        QTest::newRow("complete key") << key << 0600 << 3600 << true << true;
        QTest::newRow("complete key, just written") << key << 0600 << 0 << true << true;
        QTest::newRow("empty") << QByteArray() << 0600 << 3600 << true << false;
        QTest::newRow("half a key") << key.first(16) << 0600 << 3600 << true << false;
        QTest::newRow("key others may read") << key << 0644 << 3600 << true << false;
        QTest::newRow("half a key, just written") << key.first(16) << 0600 << 0 << false << false;
        // File times run on a finer clock than time(): a second ahead is still now.
        QTest::newRow("half a key, a second ahead") << key.first(16) << 0600 << -1 << false << false;
        QTest::newRow("half a key from the future") << key.first(16) << 0600 << -3600 << true << false;
    }
    void leftoverKeyWrite() {
        QFETCH(QByteArray, leftover);
        QFETCH(int, mode);
        QFETCH(int, age);
        QFETCH(bool, sealsNow);
        QFETCH(bool, becomesKey);
        QTemporaryDir dir;
        const QString keyFile = dir.filePath(u"seal.key"_s);
        const QString left = keyFile + u".new"_s;
        {
            QFile f(left);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(leftover);
        }
        QCOMPARE(::chmod(QFile::encodeName(left).constData(), mode_t(mode)), 0);
        if (age != 0) {
            QFile f(left);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(
                f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
        }

        const SecretSeal seal(keyFile);
        const QString sealed = seal.seal(u"Kennwort1"_s);
        QCOMPARE(!sealed.isEmpty(), sealsNow);
        if (!sealsNow) {
            QVERIFY(QFile::exists(left)); // its writer may still link it
            return;
        }
        QCOMPARE(seal.unseal(sealed), std::optional<QString>(u"Kennwort1"_s));
        QVERIFY(!QFile::exists(left));
        QFile k(keyFile);
        QVERIFY(k.open(QIODevice::ReadOnly));
        QCOMPARE(k.readAll() == leftover, becomesKey);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    void singleInstance() {
        const QString name = uniqueName();
        QVERIFY(!platform::isConsoleRunning(name));
        {
            platform::SingleInstance first(name);
            QVERIFY(first.claim());
            QVERIFY(platform::isConsoleRunning(name));
            platform::SingleInstance second(name);
            QVERIFY(!second.claim());
            QVERIFY(first.isClaimed());
            QVERIFY(platform::isConsoleRunning(name)); // asking twice does no harm
        }
        QVERIFY(!platform::isConsoleRunning(name));
        platform::SingleInstance later(name);
        QVERIFY(later.claim());
    }

    // A later start asks the running console to come to the front, or a running
    // agent to end; each request reaches its own handler, a mere look
    // (isConsoleRunning) none.
    void raiseRequest() {
        const QString name = uniqueName();
        QVERIFY(!platform::raiseRunningConsole(name));
        QVERIFY(!platform::endRunningInstance(name));
        platform::SingleInstance first(name);
        QVERIFY(first.claim());
        int raised = 0;
        int ended = 0;
        first.setRaiseHandler([&] { ++raised; });
        first.setEndHandler([&] { ++ended; });
        QVERIFY(platform::isConsoleRunning(name));
        QTest::qWait(50);
        QCOMPARE(raised, 0);
        QVERIFY(platform::raiseRunningConsole(name));
        QTRY_COMPARE(raised, 1);
        QVERIFY(platform::raiseRunningConsole(name));
        QTRY_COMPARE(raised, 2);
        QCOMPARE(ended, 0);
        QVERIFY(platform::endRunningInstance(name));
        QTRY_COMPARE(ended, 1);
        QCOMPARE(raised, 2);
        QVERIFY(first.isClaimed());
    }

    void instanceNameFromEnvironment() {
        qputenv("KORVALO_INSTANCE", "korvalo-eigener-name");
        QCOMPARE(platform::instanceName(), u"korvalo-eigener-name"_s);
        qunsetenv("KORVALO_INSTANCE");
        QCOMPARE(platform::instanceName(), u"KORVALO-Spielerschutz"_s);
    }

#ifdef Q_OS_UNIX
    // A socket file left behind by a console that did not end cleanly.
    void leftOverSocketIsTakenOver() {
        const QString name = uniqueName();
        const QString path = QDir::tempPath() + u"/"_s + name;
        touch(path);
        platform::SingleInstance instance(name);
        QVERIFY(instance.claim());
        QVERIFY(platform::isConsoleRunning(name));
    }
#endif

    void clearVirtualStore() {
        QTemporaryDir users;
        const QStringList folders = platform::virtualStoreFolders(users.path(), u"Erika"_s);
        const QString store =
            users.path() + u"/Erika/AppData/Local/VirtualStore/ProgramData/NORDAX/korvalo/"_s;
        QCOMPARE(folders, QStringList({store + u"data/"_s, store, store + u"log/"_s}));
        for (const QString& folder : folders) {
            touch(folder + u"a.ini"_s);
            touch(folder + u"b.dat"_s);
            touch(folder + u"keep/inner.ini"_s);
        }
        const QString otherUser =
            users.path() + u"/Max/AppData/Local/VirtualStore/ProgramData/NORDAX/korvalo/x.ini"_s;
        touch(otherUser);

        platform::Clear_VirtualStore(users.path(), u"Erika"_s);
        for (const QString& folder : folders) {
            QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
            QVERIFY(QFileInfo::exists(folder + u"keep/inner.ini"_s));
        }
        QVERIFY(QFileInfo::exists(otherUser));
    }

    void userNamesThatNameNoFolder_data() {
        QTest::addColumn<QString>("user");
        QTest::newRow("empty") << QString();
        QTest::newRow("parent") << u".."_s;
        QTest::newRow("path") << u"a/../../x"_s;
        QTest::newRow("backslash") << u"a\\b"_s;
    }
    void userNamesThatNameNoFolder() {
        QFETCH(QString, user);
        QVERIFY(platform::virtualStoreFolders(u"/tmp/users"_s, user).isEmpty());
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
