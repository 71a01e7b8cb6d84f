// oasis_agent: carries out the OASIS job the console left in OASISToDoM.INI of the
// local data folder, in a window of its own. Started by the console without
// arguments; an agent already running hands the job over and ends.

#include "core/localfolders.h"
#include "oasis/agent/agent_window.h"
#include "widgets/translation.h"

#include <QApplication>
#include <QCommandLineParser>

using namespace korvalo;

int main(int argc, char** argv) {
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
    window.showMaximized();
    window.start();
    return QApplication::exec();
}
