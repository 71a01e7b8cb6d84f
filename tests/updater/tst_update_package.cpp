// Update packages: what a valid package carries, and every way a package is refused
// (signature, length, tag, entries of the archive); tags; staging files.

#include "tests/updater/package_fixture.h"
#include "updater/update_package.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace korvalo;
using namespace korvalo::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QList<korvalo::test::RawEntry>)

namespace {

const update::KeyPair& keys() {
    static const update::KeyPair pair = update::generateKeyPair();
    return pair;
}

QList<update::StagedFile> someFiles() {
    return {{update::runnerFileName(), "runner", true},
            {u"korvalo2_svr"_s, "console", true},
            {u"Liesmich.txt"_s, QByteArray("Zeile\r\n\0binaer", 14), false}};
}

QByteArray signedArchive(const QByteArray& archive, const QString& tag = u"M422UP"_s) {
    QString error;
    return update::signArchive(tag, archive, keys().secretKey, &error).value_or(QByteArray());
}

} // namespace

class TestUpdatePackage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validPackageKeepsNamesContentAndExecutableBits() {
        QString error;
        const auto package = update::packUpdate(u"M422UP"_s, someFiles(), keys().secretKey, &error);
        QVERIFY2(package, qPrintable(error));
        const update::PackageContent content =
            update::readUpdatePackage(*package, keys().publicKey, u"M422UP");
        QVERIFY2(content.ok, qPrintable(content.error));
        QCOMPARE(content.tag, u"M422UP"_s);
        QCOMPARE(content.files.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(content.files.at(i).name, someFiles().at(i).name);
            QCOMPARE(content.files.at(i).content, someFiles().at(i).content);
            QCOMPARE(content.files.at(i).executable, someFiles().at(i).executable);
        }
        // Without an expected tag any tag of a valid package is taken.
        QVERIFY(update::readUpdatePackage(*package, keys().publicKey).ok);
    }

    // Changed bytes, missing or added bytes, no signature, another key, another tag.
    void refusedPackage_data() {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QByteArray>("publicKey");
        QTest::addColumn<QString>("expectedTag");
        QTest::addColumn<QString>("reason");

        QString error;
        const QByteArray good = *update::packUpdate(u"M422UP"_s, someFiles(), keys().secretKey, &error);
        const QByteArray pub = keys().publicKey;
        const qsizetype headerBytes = 8 + 2 + 1 + 6 + 8;
        auto flipped = [&](qsizetype at) {
            QByteArray p = good;
            p[at] = char(p[at] ^ 0x01);
            return p;
        };
        QTest::newRow("tag in the header altered") << flipped(11) << pub << QString() << u"Signatur"_s;
        QTest::newRow("archive altered") << flipped(good.size() - 600) << pub << QString() << u"Signatur"_s;
        QTest::newRow("signature altered") << flipped(good.size() - 5) << pub << QString() << u"Signatur"_s;
        QTest::newRow("truncated") << good.first(good.size() - 512) << pub << QString() << u"unvollständig"_s;
        QTest::newRow("header only") << good.first(headerBytes) << pub << QString() << u"kein signiertes"_s;
        QTest::newRow("bytes appended") << good + "x" << pub << QString() << u"verlängert"_s;
        QTest::newRow("unsigned archive")
            << *update::makeArchive(someFiles(), &error) << pub << QString() << u"kein signiertes"_s;
        QTest::newRow("empty file") << QByteArray() << pub << QString() << u"kein signiertes"_s;
        QByteArray otherVersion = good;
        otherVersion[8] = 2;
        QTest::newRow("unknown format version") << otherVersion << pub << QString() << u"Version 2"_s;
        QTest::newRow("signed with another key")
            << good << update::generateKeyPair().publicKey << QString() << u"Signatur"_s;
        QTest::newRow("no key") << good << QByteArray() << QString() << u"Schlüssel"_s;
        QTest::newRow("made for another tag") << good << pub << u"M423UP"_s << u"für M422UP"_s;
    }
    void refusedPackage() {
        QFETCH(QByteArray, package);
        QFETCH(QByteArray, publicKey);
        QFETCH(QString, expectedTag);
        QFETCH(QString, reason);
        const update::PackageContent content = update::readUpdatePackage(package, publicKey, expectedTag);
        QVERIFY(!content.ok);
        QVERIFY(content.files.isEmpty());
        QVERIFY2(content.error.contains(reason), qPrintable(content.error));
    }

    // Validly signed archives whose entries could reach beyond the staging folder or
    // are no plain files.
    void refusedEntry_data() {
        QTest::addColumn<QList<RawEntry>>("entries");
        QTest::addColumn<QString>("reason");
        const RawEntry runner{update::runnerFileName().toUtf8(), "runner"};
        QTest::newRow("../x") << QList<RawEntry>{runner, {"../x", "evil"}} << u"\"..\""_s;
        QTest::newRow("..") << QList<RawEntry>{runner, {"..", "evil"}} << u"\"..\""_s;
        QTest::newRow("absolute path") << QList<RawEntry>{runner, {"/tmp/x", "evil"}} << u"absoluten"_s;
        QTest::newRow("name in a folder") << QList<RawEntry>{runner, {"bin/x", "evil"}} << u"Ordner"_s;
        QTest::newRow("symbolic link")
            << QList<RawEntry>{runner, symlinkEntry("x", "/etc/passwd")} << u"Verweis"_s;
        QTest::newRow("hard link") << QList<RawEntry>{runner, hardlinkEntry("x", "korvalo_update")}
                                   << u"Verweis"_s;
        QTest::newRow("folder") << QList<RawEntry>{runner, typedEntry("sub", AE_IFDIR)} << u"anderes als"_s;
        QTest::newRow("device") << QList<RawEntry>{runner, typedEntry("dev", AE_IFCHR)} << u"anderes als"_s;
        QTest::newRow("control character") << QList<RawEntry>{runner, {"a\nb", "x"}} << u"unzulässig"_s;
        QTest::newRow("same name twice")
            << QList<RawEntry>{runner, {"a.dll", "1"}, {"A.DLL", "2"}} << u"mehrfach"_s;
        QTest::newRow("no update runner")
            << QList<RawEntry>{{"korvalo2_svr", "c"}, {"a.dll", "1"}} << u"korvalo_update"_s;
    }
    // Sparse entries (held as holes) that unpack far beyond the archive, each no
    // larger than the archive itself: refused before any of it is read; a package
    // of the same files stored plainly passes.
    void sparseArchiveRefused() {
        const QByteArray runner = update::runnerFileName().toUtf8();
        const QByteArray archive = rawArchive(sparseBomb(runner, 1 << 20, 40));
        QVERIFY(archive.size() > 1 << 20 && archive.size() < (1 << 20) + (1 << 18));
        const update::PackageContent content =
            update::readUpdatePackage(signedArchive(archive), keys().publicKey, u"M422UP");
        QVERIFY(!content.ok);
        QVERIFY(content.files.isEmpty());
        QVERIFY2(content.error.contains(u"größer als das Paket"_s), qPrintable(content.error));

        QList<RawEntry> plain{{runner, "runner"}};
        for (int i = 0; i < 3; ++i)
            plain.append({"datei" + QByteArray::number(i), QByteArray(1 << 18, char('a' + i))});
        const update::PackageContent fine =
            update::readUpdatePackage(signedArchive(rawArchive(plain)), keys().publicKey, u"M422UP");
        QVERIFY2(fine.ok, qPrintable(fine.error));
        QCOMPARE(fine.files.size(), 4);
        QCOMPARE(fine.files.last().content, QByteArray(1 << 18, 'c'));
    }

    // Which tag names an older version than the running build's.
    void olderTag_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("older");
        QTest::newRow("one patch back") << u"M420UP"_s << u"M421UP"_s << true;
        QTest::newRow("a major version back") << u"M399UP"_s << u"M421UP"_s << true;
        QTest::newRow("the same") << u"M421UP"_s << u"M421UP"_s << false;
        QTest::newRow("newer") << u"M422UP"_s << u"M421UP"_s << false;
        QTest::newRow("more digits, newer") << u"M4100UP"_s << u"M499UP"_s << false;
        QTest::newRow("fewer digits, older") << u"M499UP"_s << u"M4100UP"_s << true;
        QTest::newRow("leading zero, the same") << u"M0421UP"_s << u"M421UP"_s << false;
        QTest::newRow("second number older") << u"M421UP-2026.1"_s << u"M421UP-2026.2"_s << true;
        QTest::newRow("second number newer") << u"M421UP-2027.1"_s << u"M421UP-2026.9"_s << false;
        QTest::newRow("another form") << u"V5.0"_s << u"M421UP"_s << false;
        QTest::newRow("other letters") << u"M420RC"_s << u"M421UP"_s << false;
        QTest::newRow("no digits") << u"beta"_s << u"alpha"_s << false;
    }
    void olderTag() {
        QFETCH(QString, offered);
        QFETCH(QString, running);
        QFETCH(bool, older);
        QCOMPARE(update::isOlderTag(offered, running), older);
    }

    void refusedEntry() {
        QFETCH(QList<RawEntry>, entries);
        QFETCH(QString, reason);
        const QByteArray package = signedArchive(rawArchive(entries));
        QVERIFY(!package.isEmpty());
        const update::PackageContent content =
            update::readUpdatePackage(package, keys().publicKey, u"M422UP");
        QVERIFY(!content.ok);
        QVERIFY2(content.error.contains(reason), qPrintable(content.error));
    }

    void tag_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("safe");
        QTest::newRow("build tag") << u"M421UP"_s << true;
        QTest::newRow("15 characters") << u"M421UP-2026.1_b"_s << true;
        QTest::newRow("with a blank") << u"M421 UP"_s << true;
        QTest::newRow("16 characters") << u"M421UP-2026.1_bc"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("slash") << u"../x"_s << false;
        QTest::newRow("backslash") << u"a\\b"_s << false;
        QTest::newRow("two dots") << u"M4..21"_s << false;
        QTest::newRow("line break") << u"M421UP\n"_s << false;
        QTest::newRow("control character") << u"M42\u00011UP"_s << false;
        QTest::newRow("beyond ASCII") << u"M421ÜP"_s << false;
        QTest::newRow("drive colon") << u"c:x"_s << false;
    }
    void tag() {
        QFETCH(QString, tag);
        QFETCH(bool, safe);
        QCOMPARE(update::isSafeTag(tag), safe);
        QString error;
        QCOMPARE(update::packUpdate(tag, someFiles(), keys().secretKey, &error).has_value(), safe);
    }

    void keysAsText() {
        const QString text = update::keyText(keys().publicKey);
        QCOMPARE(text.size(), 64);
        QCOMPARE(update::parseKey(u"  "_s + text.toUpper() + u"\r\n"_s, 32), keys().publicKey);
        QVERIFY(!update::parseKey(text.first(62), 32));
        QVERIFY(!update::parseKey(text, 64));
        QVERIFY(!update::parseKey(text.first(63) + u'g', 32));
    }

    void stagedFilesKeepTheirExecutableBit() {
        QTemporaryDir dir;
        QString error;
        QVERIFY2(update::stageFiles(someFiles(), dir.path() + u"/temp"_s, &error), qPrintable(error));
        const QString temp = dir.path() + u"/temp/"_s;
        QVERIFY(QFileInfo(temp + update::runnerFileName()).isExecutable());
        QVERIFY(!QFileInfo(temp + u"Liesmich.txt"_s).isExecutable());
        QCOMPARE(readAll(temp + u"Liesmich.txt"_s), someFiles().at(2).content);

        // A folder that cannot take the files keeps none of them.
        QVERIFY(writeAll(dir.path() + u"/blocked/korvalo2_svr/inner"_s, "x"));
        QVERIFY(!update::stageFiles(someFiles(), dir.path() + u"/blocked"_s, &error));
        QVERIFY(error.contains(u"korvalo2_svr"_s));
        QVERIFY(!QFileInfo::exists(dir.path() + u"/blocked/"_s + update::runnerFileName()));
    }
};

QTEST_GUILESS_MAIN(TestUpdatePackage)
#include "tst_update_package.moc"
