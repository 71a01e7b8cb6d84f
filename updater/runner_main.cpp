// korvalo_update: installs the update staged in the console's temp folder and starts
// the console again through the launcher.

#include "io/local_folders.h"
#include "platform/single_instance.h"
#include "updater/install.h"
#include "updater/runner_window.h"
#include "widgets/dialogs.h"
#include "widgets/translation.h"

#include <QApplication>

using namespace korvalo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvalo_update"));
    QApplication::setQuitOnLastWindowClosed(false);
    installGermanTranslation(app);

    const LocalFolders folders = LocalFolders::fromEnvironment();
    update::RunnerSettings settings;
    settings.staging = folders.tempFolder();
    // The console names the folder it runs from; without it the local data folder
    // is the program folder.
    QString fallback = qEnvironmentVariable("KORVALO_PROGRAMS");
    if (fallback.isEmpty())
        fallback = folders.root();
    settings.programs = update::programFolder(folders, fallback);
    settings.consoleInstance = platform::instanceName();

    update::RunnerWindow window(settings);
    if (!window.Form_Load() || Dialogs::programEnding())
        return Dialogs::exitCode();
    const int code = QApplication::exec();
    return Dialogs::programEnding() ? Dialogs::exitCode() : code;
}
