// The update runner's window: its three refusals, the installation into the program
// folder, the ticks and the start of the launcher; the launcher itself.

#include "io/local_folders.h"
#include "io/profile_store.h"
#include "platform/single_instance.h"
#include "tests/updater/package_fixture.h"
#include "updater/install.h"
#include "updater/runner_window.h"
#include "widgets/dialogs.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace korvalo;
using namespace korvalo::test;
using namespace Qt::StringLiterals;

namespace {

// A staging folder and a program folder with a stand-in launcher.
struct RunnerFolders {
    RunnerFolders() {
        settings.staging = dir.path() + u"/temp/"_s;
        settings.programs = dir.path() + u"/programs/"_s;
        static int serial = 0;
        settings.consoleInstance =
            u"korvalo-runner-test-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++serial);
        settings.consoleWaitMs = 300;
        settings.consolePollMs = 20;
        settings.pauseMs = 0;
        settings.tickMs = 5;
        QDir().mkpath(settings.staging);
        writeAll(program(update::launcherFileName()), recordingScript("launcher"), true);

        Dialogs::reset();
        Dialogs::setExitHandler([this](int code) { exitCodes << code; });
        Dialogs::setMessageHandler([this](const Dialogs::Message& box) {
            messages << box.title + u": "_s + box.text;
            return true;
        });
    }
    ~RunnerFolders() { Dialogs::reset(); }

    QString staged(const QString& name) const { return settings.staging + name; }
    QString program(const QString& name) const { return settings.programs + name; }
    QByteArray started() const { return readAll(program(u"started"_s)); }

    QTemporaryDir dir;
    update::RunnerSettings settings;
    QList<int> exitCodes;
    QStringList messages;
};

} // namespace

class TestUpdateRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each refusal ends the runner with its box; nothing is installed or removed.
    void refusal_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("console still running")
            << u"console"_s << u"Hinweis: Bitte beenden Sie zuerst die KORVALO Software !"_s;
        QTest::newRow("only the runner staged")
            << u"runner only"_s << u"KORVALO Update Hinweis: Installationsdateien nicht gefunden."_s;
        QTest::newRow("no launcher")
            << u"no launcher"_s
            << u"KORVALO Update Hinweis: Bitte installieren Sie zuerst die Vollversion."_s;
    }
    void refusal() {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        RunnerFolders f;
        QVERIFY(writeAll(f.staged(update::runnerFileName()), "runner", true));
        if (situation != u"runner only")
            QVERIFY(writeAll(f.staged(u"korvalo2_svr"_s), "new console", true));
        if (situation == u"no launcher")
            QVERIFY(QFile::remove(f.program(update::launcherFileName())));
        platform::SingleInstance console(f.settings.consoleInstance);
        if (situation == u"console")
            QVERIFY(console.claim());

        update::RunnerWindow runner(f.settings);
        QVERIFY(!runner.Form_Load());
        QCOMPARE(f.messages, QStringList{message});
        QCOMPARE(f.exitCodes, QList<int>{1});
        QVERIFY(!QFileInfo::exists(f.program(u"korvalo2_svr"_s)));
        QVERIFY(QFileInfo::exists(f.staged(update::runnerFileName())));
        QVERIFY(f.started().isEmpty());
    }

    // Everything staged but the runner is copied (a name like the runner's in other
    // letters too), read-only and running program files are replaced, the OASIS
    // installer starts, the staging folder is emptied; six ticks later the launcher
    // starts and the runner ends.
    void installsAndRestarts() {
        RunnerFolders f;
        QVERIFY(writeAll(f.staged(update::runnerFileName()), "runner", true));
        QVERIFY(writeAll(f.staged(u"KORVALO_UPDATE"_s), "other letters", false));
        QVERIFY(writeAll(f.staged(u"korvalo2_svr"_s), "new console", true));
        QVERIFY(writeAll(f.staged(u"oasis.dat"_s), "new map", false));
        QVERIFY(writeAll(f.staged(update::oasisSetupFileName()), recordingScript("setup"), true));
        QVERIFY(writeAll(f.program(u"oasis.dat"_s), "old map", false));
        QVERIFY(QFile::setPermissions(f.program(u"oasis.dat"_s), QFileDevice::ReadOwner));
        QVERIFY(writeAll(f.program(u"korvalo2_svr"_s), "old console", true));
        QFile running(f.program(u"korvalo2_svr"_s));
        QVERIFY(running.open(QIODevice::ReadOnly)); // as if it ran

        update::RunnerWindow runner(f.settings);
        QVERIFY(runner.Form_Load());
        QVERIFY(f.messages.isEmpty());
        QVERIFY(!runner.isVisible());
        QCOMPARE(readAll(f.program(u"korvalo2_svr"_s)), QByteArray("new console"));
        QVERIFY(QFileInfo(f.program(u"korvalo2_svr"_s)).isExecutable());
        QCOMPARE(running.readAll(), QByteArray("old console")); // the running file stays whole
        QCOMPARE(readAll(f.program(u"oasis.dat"_s)), QByteArray("new map"));
        QCOMPARE(readAll(f.program(u"KORVALO_UPDATE"_s)), QByteArray("other letters"));
        QVERIFY(!QFileInfo::exists(f.program(update::runnerFileName())));
        QCOMPARE(update::stagedFileNames(f.settings.staging), QStringList{});

        auto* moment = runner.findChild<QLabel*>(u"moment"_s);
        auto* label1 = runner.findChild<QLabel*>(u"Label1"_s);
        QCOMPARE(label1->text(), u"0"_s);
        QTRY_COMPARE(f.exitCodes, QList<int>{0});
        QVERIFY(runner.isVisible());
        QCOMPARE(label1->text(), u"6"_s);
        QCOMPARE(moment->text(), u"Moment bitte......."_s);
        // The OASIS installer and the launcher run on their own, in whatever order.
        QTRY_COMPARE(f.started().split('\n').size(), 3);
        QList<QByteArray> started = f.started().trimmed().split('\n');
        std::sort(started.begin(), started.end());
        QCOMPARE(started, (QList<QByteArray>{"launcher", "setup"}));
    }

    // account.ini [install] programs names the program folder; else the console's own.
    void programFolder() {
        QTemporaryDir dir;
        const LocalFolders folders(dir.path());
        QCOMPARE(update::programFolder(folders, u"/opt/korvalo"_s), u"/opt/korvalo/"_s);
        ProfileStore::Write_Profile(folders.accountIni(), u"install"_s, u"programs"_s, u"/srv/programme"_s);
        QCOMPARE(update::programFolder(folders, u"/opt/korvalo"_s), u"/srv/programme/"_s);
    }

    // The launcher starts the console of its own folder and ends at once, also when
    // there is none.
    void launcher_data() {
        QTest::addColumn<bool>("withConsole");
        QTest::newRow("console there") << true;
        QTest::newRow("console missing") << false;
    }
    void launcher() {
        QFETCH(bool, withConsole);
        QTemporaryDir dir;
        const QString launcher = dir.filePath(update::launcherFileName());
        QVERIFY(QFile::copy(builtProgram(update::launcherFileName()), launcher));
        if (withConsole)
            QVERIFY(writeAll(dir.filePath(update::consoleFileName()), recordingScript("console"), true));
        QProcess process;
        process.start(launcher, {});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        if (withConsole)
            QTRY_COMPARE(readAll(dir.filePath(u"started"_s)), QByteArray("console\n"));
    }
};

QTEST_MAIN(TestUpdateRunner)
#include "tst_update_runner.moc"
