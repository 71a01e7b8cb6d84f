// Draws the OASIS agent window with a filled block form into PNG files for the docs:
//   korvalo_grab_agent --out DIR
// Starts the reference data server (from $KORVALO_BIN_DIR, else this program's folder)
// with the demo portal, writes a block job as the console does and lets the agent
// carry it out. Pictures at 1366x768 (oasis_agent_sperre.png) and 1920x1080
// (oasis_agent_sperre_1920.png).

#include "io/local_folders.h"
#include "oasis/agent/oasis_agent_window.h"
#include "oasis/agent_job.h"
#include "oasis/oasis_agent_job_file.h"
#include "testkit/server_fixture.h"
#include "tests/oasis/portal_test_main.h"
#include "tests/support/grab_shots.h"
#include "tools/demo_portal.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

using namespace korvalo;

int main(int argc, char** argv) {
    test::prepareBrowser();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("folder of the pictures"),
                                 QStringLiteral("DIR"));
    parser.addOption(out);
    parser.addHelpOption();
    parser.process(app);
    if (!parser.isSet(out))
        parser.showHelp(1);
    if (qEnvironmentVariableIsEmpty("KORVALO_BIN_DIR"))
        qputenv("KORVALO_BIN_DIR", QFile::encodeName(QCoreApplication::applicationDirPath()));

    test::ServerFixture server;
    if (!server.isRunning()) {
        qWarning("data server: %s", qPrintable(server.errorString()));
        return 3;
    }
    for (const auto& [path, bytes] : demo::demoPortalPages())
        server.writeFile(path, bytes);
    QTemporaryDir home;
    const LocalFolders folders(home.path() + QStringLiteral("/"));
    QFile map(folders.oasis2Ini());
    if (!map.open(QIODevice::WriteOnly) || map.write(demo::demoOasisMap()) < 0)
        return 2;
    map.close();

    // The job as "Sperre in OASIS eintragen" writes it.
    GuestRecord guest;
    guest[FieldFamilyName] = QStringLiteral("Brandt");
    guest[FieldFirstNames] = QStringLiteral("Jonas Peter");
    guest[FieldBirthDate] = QStringLiteral("14.02.1981");
    guest[FieldBirthplace] = QStringLiteral("Lübeck");
    guest[FieldStreet] = QStringLiteral("Lindenallee");
    guest[FieldHouseNumber] = QStringLiteral("17");
    guest[FieldPostcode] = QStringLiteral("20095");
    guest[FieldTown] = QStringLiteral("Hamburg");
    OasisAgentJobFile console(folders, [](const QString&) { return true; });
    QDir().mkpath(folders.file(u"OASISM"));
    QFile::link(QCoreApplication::applicationFilePath(), console.agentProgram());
    console.Write_OASISData(guest);
    console.Start_OASISAgent({demo::kPortalUser, demo::kPortalUserNr, demo::kPortalPassword},
                             server.base() + demo::kPortalFolder + QStringLiteral("/index.html"));
    console.setToDo(agentjob::kBlock);

    OasisAgentWindow agent(folders);
    agent.move(0, 0);
    agent.resize(1366, 768);
    agent.show();
    agent.start();
    if (!QTest::qWaitFor([&] { return agent.phase() == OasisAgentWindow::Phase::Done; }, 60000) ||
        agent.result() != agentjob::kResultOk) {
        qWarning("agent: %s", qPrintable(agent.statusHistory().join(u" | ")));
        return 4;
    }

    const QDir target(parser.value(out));
    return test::shootAtSizes(agent, target, QStringLiteral("oasis_agent_sperre"), test::kDocSizes, 1000) ? 0
                                                                                                          : 2;
}
