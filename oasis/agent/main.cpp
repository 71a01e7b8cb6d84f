// oasis_agent: carries out the OASIS job the console left in OASISToDoM.INI of the
// local data folder, in a window of its own. Started by the console without
// arguments; an agent already running hands the job over and ends.

#include "io/local_folders.h"
#include "oasis/agent/oasis_agent_window.h"
#include "oasis/agent_job.h"
#include "platform/agent_channel.h"
#include "platform/browser_setup.h"
#include "widgets/dialogs.h"
#include "widgets/translation.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

using namespace korvalo;

int main(int argc, char** argv) {
    // Run as root, the browser runs without its sandbox (it would end the agent
    // otherwise); one line on stderr says so.
    if (const QString warning = prepareEmbeddedBrowser(); !warning.isEmpty())
        std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());
    // The embedded browser shares its drawing context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("oasis_agent"));
    QApplication::setApplicationVersion(QStringLiteral("4.2.1"));
    installGermanTranslation(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "OASIS-Agent: führt den OASIS-Auftrag der Konsole aus (OASISToDoM.INI im Datenordner)."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);

    // A browser that cannot start would end the program unasked: a box says why.
    if (const QString problem = embeddedBrowserProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
        Dialogs::error(nullptr, QStringLiteral("OASIS-Agent"), problem);
        return 1;
    }

    // One agent at a time: the one running ends, this one takes its place (before the
    // job is read, so the old one writes nothing into the new job). Without the channel
    // the job is done all the same.
    AgentChannel channel;
    channel.takeOver();

    OasisAgentWindow window(LocalFolders::fromEnvironment());
    channel.setEndHandler([&window] {
        window.endForTakeover();
        QCoreApplication::quit();
    });
    // On the console's screen, in front: the operator goes on there.
    showOnConsoleScreen(window, qEnvironmentVariable(agentjob::kConsoleCentreVariable));
    window.start();
    return QApplication::exec();
}
