// oadata.ini: passwords sealed at rest, older plain passwords read, the file's
// permissions, and a login whose seal key is gone kept as it is.

#include "oasis/oasis_login_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestOasisLoginFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sealedAtRestPlainOnesRead() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"oadata.ini"_s);
        const QString key = dir.filePath(u"seal.key"_s);
        // An older file: plain passwords, a short line, a blank for "%20".
        write(file,
              "Zentrale%20Nord---user1---001---Alt\xe4Geheim\r\nab---c---d\r\nAbend---u2---002---pw2\r\n");
        OasisLoginFile oadata(file, SecretSeal(key));
        QList<LocalOasisLogin> logins = oadata.read();
        QCOMPARE(logins.size(), 2);
        QCOMPARE(logins.at(0).line(), u"Abend---u2---002---pw2"_s);
        QCOMPARE(logins.at(1).line(), u"Zentrale Nord---user1---001---AltäGeheim"_s);

        QVERIFY(oadata.write(logins));
        const QByteArray stored = readAll(file);
        QVERIFY(!stored.contains("pw2"));
        QVERIFY(!stored.contains("Geheim"));
        QVERIFY(stored.startsWith("Abend---u2---002---sealed:"));
        QCOMPARE(stored.count("\r\n"), 2);
        QCOMPARE(stored.count("---"), 6); // the sealed values add no separator
        QCOMPARE(QFileInfo(file).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());

        // Read back: the plain passwords again; written again unchanged.
        const QList<LocalOasisLogin> again = oadata.read();
        QCOMPARE(again.at(1).login.password, u"AltäGeheim"_s);
        QList<LocalOasisLogin> copy = again;
        QVERIFY(oadata.write(copy));
        QCOMPARE(readAll(file), stored);

        // Without the key the password reads empty, and the login is kept as stored.
        QVERIFY(QFile::remove(key));
        QList<LocalOasisLogin> lost = oadata.read();
        QVERIFY(lost.at(0).passwordUnreadable);
        QCOMPARE(lost.at(0).login.password, QString());
        QVERIFY(oadata.write(lost));
        QCOMPARE(readAll(file), stored);

        // No logins: no file.
        QList<LocalOasisLogin> none;
        QVERIFY(oadata.write(none));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(oadata.read().isEmpty());
    }

    // A password that cannot be sealed is never written in clear: nothing is written.
    void noKeyNothingWritten() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"oadata.ini"_s);
        write(file, "Alt---u---001---sealed:xyz\r\n");
        QVERIFY(QDir().mkpath(dir.filePath(u"seal.key"_s))); // a folder where the key should be
        OasisLoginFile oadata(file, SecretSeal(dir.filePath(u"seal.key"_s)));
        QList<LocalOasisLogin> logins = oadata.read();
        logins.append(LocalOasisLogin{u"Neu1"_s, {u"u"_s, u"001"_s, u"klartext"_s}, {}, false});
        QVERIFY(!oadata.write(logins));
        QCOMPARE(readAll(file), QByteArray("Alt---u---001---sealed:xyz\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestOasisLoginFile)
#include "tst_oasis_login_file.moc"
