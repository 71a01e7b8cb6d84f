// korvalo_svr: starts the console of its own folder (with administrator rights where
// the system has them to give) and ends at once, whatever came of it.

#include "platform/programs.h"
#include "updater/update_package.h"

#include <QCoreApplication>
#include <QDir>

using namespace korvalo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::startElevated(QDir(QCoreApplication::applicationDirPath()).filePath(update::consoleFileName()));
    return 0;
}
