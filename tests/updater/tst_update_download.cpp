// The start window's update check and download against the reference server: the
// manifest cases, a failed download, refused packages and tags, no key, and a valid
// package from the download to the restarted console.

#include "app/main_window.h"
#include "app/start_window.h"
#include "testkit/console_harness.h"
#include "testkit/http_get.h"
#include "testkit/user_input.h"
#include "tests/updater/package_fixture.h"
#include "updater/update_check.h"
#include "updater/update_package.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

using namespace korvalo;
using namespace korvalo::test;

namespace {

const QString kOwnTag = QString::fromUtf16(kVersionTag);
const QString kNewTag = QStringLiteral("M999UP");

const update::KeyPair& updateKeys() {
    static const update::KeyPair pair = update::generateKeyPair();
    return pair;
}

QPushButton* button(QWidget* window, const char* name) {
    return window->findChild<QPushButton*>(QString::fromLatin1(name));
}
QLabel* label(QWidget* window, const char* name) {
    return window->findChild<QLabel*>(QString::fromLatin1(name));
}

// A console whose server offers kNewTag, with the account's update key configured.
struct UpdateConsole : ConsoleHarness {
    UpdateConsole() {
        server.writeFile(QStringLiteral("korvalo/update/main_n.ini"), kNewTag.toLatin1());
        QDir().mkpath(folders().root());
        ProfileStore::Write_Profile(folders().accountIni(), u"update"_s, u"key"_s,
                                    update::keyText(updateKeys().publicKey));
        options.clearTempWaitMs = 0;
        options.downloadSettleMs = 0;
        options.programFolder = programs.path() + u"/"_s;
    }
    // The files of an update: a stand-in runner that records its start, and one more.
    static QList<update::StagedFile> files() {
        return {{update::runnerFileName(), recordingScript("runner"), true},
                {u"korvalo2_svr"_s, recordingScript("new console"), true}};
    }
    void publish(const QByteArray& package) {
        server.writeFile(u"korvalo/update/"_s + kNewTag + u".exe"_s, package);
    }
    static QByteArray signedPackage(const QList<update::StagedFile>& content = files()) {
        QString error;
        return update::packUpdate(kNewTag, content, updateKeys().secretKey, &error).value_or(QByteArray());
    }
    // Whether the console asked for the package; a request of our own marks the
    // end of what the server has to log.
    bool packageRequested() {
        static int mark = 0;
        const QByteArray name = "korvalo/log-mark-" + QByteArray::number(++mark);
        httpGet(server.url(name));
        for (int i = 0; i < 100 && !server.log().contains(name); ++i)
            QTest::qWait(20);
        return server.log().contains(".exe");
    }
    QStringList tempFiles() const { return QDir(folders().tempFolder()).entryList(QDir::Files); }

    std::unique_ptr<StartWindow> load() {
        auto start = std::make_unique<StartWindow>(*context);
        start->setUpdateOptions(options);
        if (!start->Form_Load())
            return nullptr;
        start->show();
        if (!QTest::qWaitForWindowExposed(start.get()))
            return nullptr;
        return start;
    }

    UpdateOptions options;
    QTemporaryDir programs;
};

} // namespace

class TestUpdateDownload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void manifest_data() {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QByteArray>("manifest"); // null: no file on the server
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("lookup");
        const int current = int(UpdateCheckResult::State::Current);
        const int offered = int(UpdateCheckResult::State::Offered);
        const int failed = int(UpdateCheckResult::State::Failed);
        const QByteArray own = kOwnTag.toLatin1();
        QTest::newRow("own tag") << true << own << current << u"Kein Update gefunden "_s;
        QTest::newRow("own tag with a line break") << true << own + "\r\n"
                                                   << offered << u"<<< Update vorhanden >>>"_s;
        QTest::newRow("15 characters")
            << true << QByteArray("M421UP-2026.1_b") << offered << u"<<< Update vorhanden >>>"_s;
        QTest::newRow("16 characters")
            << true << QByteArray("M421UP-2026.1_bc") << failed << u"Fehler bei der Updateprüfung !"_s;
        QTest::newRow("error page") << true << QByteArray() << failed << u"Fehler bei der Updateprüfung !"_s;
        QTest::newRow("empty") << true << QByteArray("") << failed << u"Fehler bei der Updateprüfung !"_s;
        QTest::newRow("server down") << false << own << failed << u"Fehler bei der Updateprüfung !"_s;
    }
    void manifest() {
        QFETCH(bool, serverUp);
        QFETCH(QByteArray, manifest);
        QFETCH(int, state);
        QFETCH(QString, lookup);
        ConsoleHarness h;
        h.server.writeFile(QStringLiteral("korvalo/oasis2.ini"), "[LOG]\r\n");
        if (manifest.isNull())
            QFile::remove(h.server.path(u"korvalo/update/main_n.ini"_s));
        else
            h.server.writeFile(u"korvalo/update/main_n.ini"_s, manifest);
        if (!serverUp)
            h.server.stop();

        StartWindow start(*h.context);
        QVERIFY(start.Form_Load());
        start.show();
        QCOMPARE(int(start.updateResult().state), state);
        QCOMPARE(label(&start, "lookup")->text(), lookup);
        const auto expected = UpdateCheckResult::State(state);
        QCOMPARE(label(&start, "lookup")->isVisible(), expected != UpdateCheckResult::State::Current);
        QCOMPARE(label(&start, "vers")->text(),
                 expected == UpdateCheckResult::State::Failed ? QString() : QString::fromLatin1(manifest));
        QCOMPARE(button(&start, "Command1")->isVisible(), expected != UpdateCheckResult::State::Offered);
        QCOMPARE(button(&start, "Command2")->isVisible(), expected == UpdateCheckResult::State::Offered);
        QCOMPARE(button(&start, "updown")->isVisible(), expected == UpdateCheckResult::State::Offered);
        if (expected == UpdateCheckResult::State::Offered)
            QVERIFY(label(&start, "lookup")->styleSheet().contains(u"rgb(192, 0, 0)"_s));
        // The OASIS field map is fetched only when the build is current.
        QCOMPARE(QFileInfo::exists(h.folders().oasis2Ini()), expected == UpdateCheckResult::State::Current);
    }

    // A program folder the package manager keeps (its marker file, or one the user
    // may not write to): no manifest is asked for and no download offered, even with
    // a newer build on the server; the start goes on as for a current build.
    void packageManagedFolder_data() {
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("marker file") << true << false;
        QTest::newRow("read-only folder") << false << true;
    }
    void packageManagedFolder() {
        QFETCH(bool, marker);
        QFETCH(bool, readOnly);
        if (readOnly && !marker && ::geteuid() == 0)
            QSKIP("root may write to any folder");
        UpdateConsole c;
        c.publish(c.signedPackage());
        c.server.writeFile(QStringLiteral("korvalo/oasis2.ini"), "[LOG]\r\n");
        const QString programs = c.options.programFolder;
        if (marker)
            QVERIFY(writeAll(programs + QString::fromUtf16(kPackageManagedMarker), "dpkg\n"));
        if (readOnly)
            QVERIFY(QFile::setPermissions(programs, QFile::ReadOwner | QFile::ExeOwner));
        auto start = c.load();
        QFile::setPermissions(programs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(start);

        QCOMPARE(start->updateResult().state, UpdateCheckResult::State::PackageManaged);
        QCOMPARE(label(start.get(), "lookup")->text(), u"Updates kommen über die Paketverwaltung."_s);
        QVERIFY(label(start.get(), "lookup")->isVisible());
        QVERIFY(!label(start.get(), "vers")->isVisible());
        QVERIFY(button(start.get(), "Command1")->isVisible());
        QVERIFY(!button(start.get(), "Command2")->isVisible());
        QVERIFY(!button(start.get(), "updown")->isVisible());
        QVERIFY(QFileInfo::exists(c.folders().oasis2Ini()));
        QVERIFY(!c.server.settledLog().contains("main_n.ini"));
        QVERIFY(!c.packageRequested());

        c.setBranchList({QStringLiteral("12345---Neustadt---AB12C---01.02.2020")});
        userClick(button(start.get(), "Command1"));
        QVERIFY(start->mainWindow() && start->mainWindow()->isVisible());
        QVERIFY(c.exitCodes.isEmpty());
    }

    // No package on the server: "Download ERROR", no second try, login still works.
    void failedDownload() {
        UpdateConsole c;
        c.setBranchList({QStringLiteral("12345---Neustadt---AB12C---01.02.2020")});
        auto start = c.load();
        QVERIFY(start);
        userClick(button(start.get(), "updown"));
        QCOMPARE(label(start.get(), "lookup")->text(), u"Download ERROR"_s);
        QVERIFY(!button(start.get(), "updown")->isVisible());
        QVERIFY(c.messages.isEmpty());
        QVERIFY(c.exitCodes.isEmpty());
        QCOMPARE(c.tempFiles(), QStringList{});

        userClick(button(start.get(), "Command2"));
        QVERIFY(start->mainWindow() && start->mainWindow()->isVisible());
        QVERIFY(!button(start.get(), "Command2")->isVisible());
    }

    // Packages that must never run: the download is deleted, nothing is staged or
    // started, and the console stays.
    void refusedPackage_data() {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QString>("reason");
        const QByteArray good = UpdateConsole::signedPackage();
        QByteArray altered = good;
        altered[altered.size() - 700] = char(altered[altered.size() - 700] ^ 0x20);
        QString error;
        const QByteArray archive = *update::makeArchive(UpdateConsole::files(), &error);
        const update::KeyPair other = update::generateKeyPair();
        auto signedRaw = [&](const QList<RawEntry>& entries) {
            return *update::signArchive(kNewTag, rawArchive(entries), updateKeys().secretKey, &error);
        };
        const RawEntry runner{update::runnerFileName().toUtf8(), recordingScript("runner")};
        QTest::newRow("altered") << altered << u"Signatur"_s;
        QTest::newRow("truncated") << good.first(good.size() / 2) << u"unvollständig"_s;
        QTest::newRow("unsigned") << archive << u"kein signiertes"_s;
        QTest::newRow("wrongly signed")
            << *update::signArchive(kNewTag, archive, other.secretKey, &error) << u"Signatur"_s;
        QTest::newRow("made for another tag")
            << *update::signArchive(u"M998UP"_s, archive, updateKeys().secretKey, &error) << u"M998UP"_s;
        QTest::newRow("../x") << signedRaw({runner, {"../x", "evil"}}) << u"\"..\""_s;
        QTest::newRow("absolute path")
            << signedRaw({runner, {"/tmp/korvalo-evil", "evil"}}) << u"absoluten"_s;
        QTest::newRow("link") << signedRaw({runner, symlinkEntry("x", "/etc/passwd")}) << u"Verweis"_s;
        QTest::newRow("sparse files beyond the package")
            << signedRaw(sparseBomb(runner.name, 1 << 20, 40)) << u"größer als das Paket"_s;
    }
    void refusedPackage() {
        QFETCH(QByteArray, package);
        QFETCH(QString, reason);
        UpdateConsole c;
        c.publish(package);
        auto start = c.load();
        QVERIFY(start);
        userClick(button(start.get(), "updown"));
        QCOMPARE(label(start.get(), "lookup")->text(), u"Download ERROR"_s);
        QVERIFY(c.packageRequested());
        QCOMPARE(c.messages.size(), 1);
        QVERIFY2(c.messages.first().startsWith(u"Fehler: Das geladene Update wurde verworfen"_s),
                 qPrintable(c.messages.first()));
        QVERIFY2(c.messages.first().contains(reason), qPrintable(c.messages.first()));
        QCOMPARE(c.tempFiles(), QStringList{});
        QVERIFY(c.exitCodes.isEmpty());
        QVERIFY(!QFileInfo::exists(u"/tmp/korvalo-evil"_s));
    }

    // A tag that cannot name a file, and an account without an update key: refused
    // before anything is fetched or written.
    void refusedBeforeDownload_data() {
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QString>("reason");
        QTest::newRow("../x") << QByteArray("../x") << true << u"kein zulässiges Kennzeichen"_s;
        QTest::newRow("backslash") << QByteArray("..\\..\\x") << true << u"kein zulässiges Kennzeichen"_s;
        QTest::newRow("line break") << kOwnTag.toLatin1() + "\n" << true << u"kein zulässiges Kennzeichen"_s;
        QTest::newRow("control character")
            << QByteArray("M42\x01UP") << true << u"kein zulässiges Kennzeichen"_s;
        QTest::newRow("beyond ASCII") << QByteArray("M42\xe4UP") << true << u"kein zulässiges Kennzeichen"_s;
        QTest::newRow("no update key") << kNewTag.toLatin1() << false << u"[update]"_s;
    }
    void refusedBeforeDownload() {
        QFETCH(QByteArray, tag);
        QFETCH(bool, withKey);
        QFETCH(QString, reason);
        UpdateConsole c;
        c.server.writeFile(u"korvalo/update/main_n.ini"_s, tag);
        c.publish(c.signedPackage());
        if (!withKey)
            ProfileStore::Write_Profile(c.folders().accountIni(), u"update"_s, u"key"_s, QString());
        auto start = c.load();
        QVERIFY(start);
        QCOMPARE(start->updateResult().state, UpdateCheckResult::State::Offered);
        userClick(button(start.get(), "updown"));
        QCOMPARE(label(start.get(), "lookup")->text(), u"Download ERROR"_s);
        QCOMPARE(c.messages.size(), 1);
        QVERIFY2(c.messages.first().contains(reason), qPrintable(c.messages.first()));
        QVERIFY(!c.packageRequested());
        QCOMPARE(c.tempFiles(), QStringList{});
        QVERIFY(c.exitCodes.isEmpty());
    }

    // A validly signed package of an older version would take the console back:
    // refused before it is fetched, and the box says why.
    void olderVersionRefused() {
        const QString old = u"M100UP"_s;
        QVERIFY(update::isOlderTag(old, kOwnTag));
        UpdateConsole c;
        c.server.writeFile(u"korvalo/update/main_n.ini"_s, old.toLatin1());
        QString error;
        c.server.writeFile(u"korvalo/update/"_s + old + u".exe"_s,
                           *update::packUpdate(old, UpdateConsole::files(), updateKeys().secretKey, &error));
        auto start = c.load();
        QVERIFY(start);
        QCOMPARE(start->updateResult().state, UpdateCheckResult::State::Offered);
        userClick(button(start.get(), "updown"));
        QCOMPARE(label(start.get(), "lookup")->text(), u"Download ERROR"_s);
        QCOMPARE(c.messages,
                 QStringList{u"Fehler: Das angebotene Update M100UP ist älter als die laufende Version "_s +
                             kOwnTag + u"; es wird nicht geladen."_s});
        QVERIFY(!c.packageRequested());
        QCOMPARE(c.tempFiles(), QStringList{});
        QVERIFY(c.exitCodes.isEmpty());
    }

    // A valid package: downloaded, checked and staged; the real runner installs it
    // into the program folder once the console has ended and starts the launcher,
    // which starts the new console.
    void validPackageEndToEnd() {
        UpdateConsole c;
        const QString programs = c.options.programFolder;
        QVERIFY(QFile::copy(builtProgram(update::launcherFileName()), programs + update::launcherFileName()));
        QVERIFY(writeAll(programs + update::consoleFileName(), recordingScript("old console"), true));
        QVERIFY(writeAll(c.folders().tempFolder() + u"left-over.exe"_s, "old"));
        const QByteArray runnerProgram = readAll(builtProgram(update::runnerFileName()));
        QVERIFY(!runnerProgram.isEmpty());
        c.publish(c.signedPackage({{update::runnerFileName(), runnerProgram, true},
                                   {update::consoleFileName(), recordingScript("new console"), true},
                                   {u"Liesmich.txt"_s, "Version 9.9.9\r\n", false}}));
        {
            auto start = c.load();
            QVERIFY(start);
            QCOMPARE(c.tempFiles(), QStringList{});
            userClick(button(start.get(), "updown"));
            QCOMPARE(c.exitCodes, QList<int>{kExitForUpdate});
            QVERIFY2(c.messages.isEmpty(), qPrintable(c.messages.join(u'\n')));
            QCOMPARE(label(start.get(), "lookup")->text(), u"Download OK"_s);
            QVERIFY(!QFileInfo::exists(c.folders().tempFolder() + kNewTag + u".exe"_s));
        } // the console ends: its instance is free for the runner

        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(programs + u"started"_s), 30000);
        QCOMPARE(readAll(programs + u"started"_s), QByteArray("new console\n"));
        QCOMPARE(readAll(programs + u"Liesmich.txt"_s), QByteArray("Version 9.9.9\r\n"));
        QVERIFY(!QFileInfo::exists(programs + update::runnerFileName()));
        QCOMPARE(c.tempFiles(), QStringList{});
    }
};

QTEST_MAIN(TestUpdateDownload)
#include "tst_update_download.moc"
