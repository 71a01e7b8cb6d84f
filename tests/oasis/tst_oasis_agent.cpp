// The OASIS agent against the demo portal on the reference data server, with its job
// written by the console's own job-file code in the console's order (ToDo "RUN", the
// agent started, then the final kind): each kind of job to its end with the guest's
// data in the portal's form, the password gone from the file at once, failed logins
// with the portal's message, a job closed before its end, a second agent taking over
// from a running one, and the agent run as root (the built program).

#include "io/local_folders.h"
#include "io/profile_store.h"
#include "oasis/agent/oasis_agent_window.h"
#include "oasis/agent_job.h"
#include "oasis/oasis_agent_job_file.h"
#include "oasis/portal_engine.h"
#include "platform/agent_channel.h"
#include "testkit/server_fixture.h"
#include "tests/oasis/portal_test_main.h"
#include "tools/demo_portal.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <sys/stat.h>
#include <unistd.h>

using namespace korvalo;
using namespace korvalo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kLoad = 30000; // the embedded browser's first page load included

// A guest whose values need care on the way: an apostrophe and quotes for the page's
// script, "ß" and "é" for the Windows-1252 file.
GuestRecord guest() {
    GuestRecord g;
    g[FieldFamilyName] = u"O'Neill-Groß"_s;
    g[FieldFirstNames] = u"Renée \"Rena\""_s;
    g[FieldBirthDate] = u"03.04.1975"_s;
    g[FieldBirthplace] = u"Köln"_s;
    g[FieldStreet] = u"Hauptstraße"_s;
    g[FieldHouseNumber] = u"12b"_s;
    g[FieldPostcode] = u"50667"_s;
    g[FieldTown] = u"Köln"_s;
    return g;
}

// The demo form's field for each [DATEN] key.
const QList<std::pair<QString, QString>> kDemoFields = {
    {u"NN"_s, u"familienname"_s}, {u"VN"_s, u"vornamen"_s}, {u"GEB"_s, u"geburtsdatum"_s},
    {u"GORT"_s, u"geburtsort"_s}, {u"STR"_s, u"strasse"_s}, {u"HNR"_s, u"hausnummer"_s},
    {u"PLZ"_s, u"plz"_s},         {u"ORT"_s, u"wohnort"_s},
};

QString guestValue(const QString& key) {
    for (const auto& [k, v] : agentjob::guestValues(guest())) {
        if (k == key)
            return v;
    }
    return {};
}

OasisLogin demoLogin() {
    return {demo::kPortalUser, demo::kPortalUserNr, demo::kPortalPassword};
}

// A served demo portal, a local data folder with the demo field map, the console's
// job file and the agent under test.
struct Rig {
    Rig() : folders(home.path() + u"/"_s), console(folders, [this](const QString&) { return startAgent(); }) {
        for (const auto& [path, bytes] : demo::demoPortalPages())
            server.writeFile(path, bytes);
        QFile map(folders.oasis2Ini());
        if (map.open(QIODevice::WriteOnly))
            map.write(demo::demoOasisMap());
        // The console starts nothing that is not there: the built program in its place.
        QDir().mkpath(folders.file(u"OASISM"));
        QFile::link(program(), console.agentProgram());
    }
    static QString program() { return qEnvironmentVariable("KORVALO_BIN_DIR") + u"/oasis_agent"_s; }

    QString address(const QString& page = u"index.html"_s) const {
        return server.base() + demo::kPortalFolder + u"/"_s + page;
    }

    // What the console does for a job: [DATEN] for a guest job, the job with ToDo
    // "RUN", the agent started, then the final kind.
    void runJob(const QString& kind, const OasisLogin& login, const QString& site = {}) {
        if (kind != agentjob::kRun)
            console.Write_OASISData(guest());
        console.Start_OASISAgent(login, site.isEmpty() ? address() : site);
        if (kind != agentjob::kRun)
            console.setToDo(kind);
    }
    bool startAgent() {
        agent = std::make_unique<OasisAgentWindow>(folders);
        agent->resize(1200, 800);
        agent->show();
        agent->start();
        return true;
    }

    QString job(const char* section, const char* key) const {
        return ProfileStore::Read_Profile(console.jobFile(), QString::fromLatin1(section),
                                          QString::fromLatin1(key), u"<none>"_s);
    }
    int jobFileMode() const {
        struct stat st {};
        return ::stat(QFile::encodeName(console.jobFile()).constData(), &st) == 0 ? int(st.st_mode & 0777)
                                                                                  : -1;
    }
    bool waitForState(const QString& state, int timeout = kLoad) const {
        return QTest::qWaitFor([&] { return job("SYS", "State") == state; }, timeout);
    }

    QVariant eval(const QString& script) const { return test::evalInPage(agent->browser(), script); }
    QString pageName() const { return agent->browser()->url().fileName(); }

    ServerFixture server;
    QTemporaryDir home;
    LocalFolders folders;
    OasisAgentJobFile console;
    std::unique_ptr<OasisAgentWindow> agent;
};

} // namespace

class TestOasisAgent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // A channel of this run's own, also for the agent program it starts.
        qputenv("KORVALO_INSTANCE",
                QByteArray("tst_oasis_agent-") + QByteArray::number(QCoreApplication::applicationPid()));
    }

    // Each kind of job ends "fertig" with "OK"; a guest job leaves the guest's data in
    // the portal's form; the password is gone from the file as soon as the agent runs.
    void jobKinds_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("afterTaken"); // the final kind written only after the agent took the job
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("form");
        QTest::newRow("log in") << agentjob::kRun << false << u"start.html"_s << QString();
        QTest::newRow("query") << agentjob::kQuery << false << u"abfrage.html"_s << u"abfrage"_s;
        QTest::newRow("block") << agentjob::kBlock << false << u"sperre_neu.html"_s << u"sperre"_s;
        QTest::newRow("block, kind after the job was taken")
            << agentjob::kBlock << true << u"sperre_neu.html"_s << u"sperre"_s;
    }
    void jobKinds() {
        QFETCH(QString, kind);
        QFETCH(bool, afterTaken);
        QFETCH(QString, page);
        QFETCH(QString, form);
        Rig rig;
        rig.runJob(afterTaken ? agentjob::kRun : kind, demoLogin());
        if (afterTaken)
            rig.console.Write_OASISData(guest());
        QVERIFY(rig.agent);

        QVERIFY2(rig.waitForState(agentjob::kStateRunning, 10000), qPrintable(rig.job("SYS", "State")));
        QCOMPARE(rig.job("LOG", "P"), QString());
        QCOMPARE(rig.job("LOG", "B"), demo::kPortalUser);
        QCOMPARE(rig.jobFileMode(), 0600);
        if (afterTaken)
            rig.console.setToDo(kind);

        QVERIFY2(rig.waitForState(agentjob::kStateDone),
                 qPrintable(rig.agent->statusHistory().join(u" | "_s)));
        QCOMPARE(rig.job("STATUS", "RES"), agentjob::kResultOk);
        QCOMPARE(rig.agent->kind(), kind);
        QCOMPARE(rig.pageName(), page);
        QCOMPARE(rig.job("LOG", "P"), QString());
        QCOMPARE(rig.jobFileMode(), 0600);
        for (const auto& [key, field] : kDemoFields) {
            const QVariant value = rig.eval(
                u"(function(){var f=document.forms[\"%1\"];return f?f.elements[\"%2\"].value:null;})()"_s.arg(
                    form, field));
            if (form.isEmpty())
                QVERIFY(value.isNull());
            else
                QCOMPARE(value.toString(), guestValue(key));
        }
        // Left to the operator: nothing was sent.
        if (!form.isEmpty())
            QCOMPARE(rig.eval(u"document.getElementById(\"hinweis\").textContent"_s).toString(), QString());
        QVERIFY(rig.agent->isVisible());
    }

    // A login the portal refuses, a portal address without access or without a portal:
    // "fertig" with what the portal showed.
    void failures_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("site"); // page of the demo portal to start from, or an address
        QTest::addColumn<QString>("result");
        QTest::newRow("wrong password")
            << u"falsch"_s << u"index.html"_s
            << u"OASIS meldet - Verboten: Die Anmeldung wurde abgelehnt: Kennung oder Passwort falsch."_s;
        QTest::newRow("no password") << QString() << u"index.html"_s << u"Bitte alle Felder ausfüllen."_s;
        QTest::newRow("no access") << u"demo"_s << u"gesperrt.html"_s << u"Kein Zugriff auf Seite"_s;
        QTest::newRow("portal not reachable") << u"demo"_s << u"http://127.0.0.1:1/index.html"_s
                                              << u"Portal nicht erreichbar: http://127.0.0.1:1/index.html"_s;
    }
    void failures() {
        QFETCH(QString, password);
        QFETCH(QString, site);
        QFETCH(QString, result);
        Rig rig;
        rig.server.writeFile(demo::kPortalFolder + u"/gesperrt.html"_s,
                             "<html><body><p>Kein Zugriff auf Seite</p></body></html>");
        rig.runJob(agentjob::kBlock, {demo::kPortalUser, demo::kPortalUserNr, password},
                   site.contains(u"://"_s) ? site : rig.address(site));
        QVERIFY(rig.agent);
        QVERIFY2(rig.waitForState(agentjob::kStateDone),
                 qPrintable(rig.agent->statusHistory().join(u" | "_s)));
        QCOMPARE(rig.job("STATUS", "RES"), result);
        QVERIFY(rig.agent->meldung().contains(result));
        QCOMPARE(rig.job("LOG", "P"), QString());
        QVERIFY(rig.agent->isVisible()); // the operator sees the portal's page
    }

    // Closed by the operator before the end: the job ends, "Abgebrochen".
    void closedBeforeTheEnd() {
        Rig rig;
        rig.server.writeFile(demo::kPortalFolder + u"/start.html"_s,
                             "<html><body><p>Bitte warten</p></body></html>");
        rig.runJob(agentjob::kQuery, demoLogin());
        QVERIFY(rig.agent);
        QVERIFY(rig.waitForState(agentjob::kStateRunning, 10000));
        QTRY_VERIFY_WITH_TIMEOUT(rig.pageName() == u"start.html"_s, kLoad);
        rig.agent->close();
        QCOMPARE(rig.job("SYS", "State"), agentjob::kStateDone);
        QCOMPARE(rig.job("STATUS", "RES"), u"Abgebrochen"_s);
    }

    // A second agent while one runs: the running program ends, the new one carries out
    // the new job alone.
    void secondAgentTakesOver() {
        Rig rig;
        QVERIFY2(QFile::exists(rig.console.agentProgram()), qPrintable(Rig::program()));
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"KORVALO_HOME"_s, rig.folders.root());
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        rig.console.setStarter([&first](const QString& path) {
            first.start(path, {});
            return first.waitForStarted();
        });
        rig.console.Start_OASISAgent(demoLogin(), rig.address());
        QVERIFY2(rig.waitForState(agentjob::kStateDone), qPrintable(rig.job("STATUS", "RES")));
        QCOMPARE(rig.job("STATUS", "RES"), agentjob::kResultOk);
        QCOMPARE(first.state(), QProcess::Running); // its window stays open

        AgentChannel second;
        rig.console.setStarter([&rig, &second](const QString&) {
            if (!second.takeOver())
                return false;
            return rig.startAgent();
        });
        rig.console.Write_OASISData(guest());
        QCOMPARE(rig.console.Start_OASISAgent(demoLogin(), rig.address()),
                 OasisAgentJobFile::StartResult::Started);
        rig.console.setToDo(agentjob::kBlock);
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(rig.waitForState(agentjob::kStateDone));
        QCOMPARE(rig.job("STATUS", "RES"), agentjob::kResultOk);
        QCOMPARE(rig.agent->kind(), agentjob::kBlock);
        QCOMPARE(rig.pageName(), u"sperre_neu.html"_s);
    }

    // Run as root, the agent program still carries out its job: its browser runs
    // without the sandbox (which refuses root and would end the program), and one line
    // on stderr says so. Tests run as root here; as another user, the program runs as
    // root of a user namespace of its own, which the browser refuses alike.
    void runAsRoot() {
        QStringList wrapper;
        if (::geteuid() != 0) {
            if (QProcess::execute(u"unshare"_s, {u"-r"_s, u"true"_s}) != 0)
                QSKIP("neither root nor allowed a user namespace (unshare -r)");
            wrapper = {u"unshare"_s, u"-r"_s};
        }
        Rig rig;
        QTemporaryDir logs;
        const QString errors = logs.filePath(u"stderr.txt"_s);
        QProcess agent;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Nothing of the tests' own browser set-up: the program decides alone.
        env.remove(u"QTWEBENGINE_DISABLE_SANDBOX"_s);
        env.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s, u"--disable-gpu"_s);
        env.insert(u"KORVALO_HOME"_s, rig.folders.root());
        agent.setProcessEnvironment(env);
        agent.setStandardErrorFile(errors);
        rig.console.setStarter([&](const QString& path) {
            if (wrapper.isEmpty())
                agent.start(path, {});
            else
                agent.start(wrapper.first(), wrapper.mid(1) << path);
            return agent.waitForStarted();
        });
        QCOMPARE(rig.console.Start_OASISAgent(demoLogin(), rig.address()),
                 OasisAgentJobFile::StartResult::Started);
        const auto stderrText = [&] {
            QFile f(errors);
            return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
        };
        QVERIFY2(rig.waitForState(agentjob::kStateDone), qPrintable(stderrText()));
        QCOMPARE(rig.job("STATUS", "RES"), agentjob::kResultOk);
        QCOMPARE(agent.state(), QProcess::Running); // its window stays open
        QStringList warnings;
        for (const QString& line : stderrText().split(u'\n')) {
            if (line.startsWith(u"Warnung:"_s))
                warnings << line;
        }
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(u"als root"_s) && warnings.first().contains(u"ohne Sandbox"_s),
                 qPrintable(warnings.first()));
        agent.kill();
        QVERIFY(agent.waitForFinished(10000));
    }
};

KORVALO_PORTAL_TEST_MAIN(TestOasisAgent)
#include "tst_oasis_agent.moc"
