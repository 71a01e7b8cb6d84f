// Draws the start window offering an update and the update runner's window into PNG
// files for the docs:
//   korvalo_grab_update --out DIR
// start_update.png and svr_up.png at 1366x768, start_update_1920.png and
// svr_up_1920.png at 1920x1080; start_packaged.png (1366x768): the start window of a
// console whose program folder the package manager keeps.

#include "app/start_window.h"
#include "core/clock.h"
#include "core/key_digit_source.h"
#include "io/http_data_server.h"
#include "state/console_context.h"
#include "testkit/server_fixture.h"
#include "tests/support/grab_shots.h"
#include "updater/runner_window.h"
#include "updater/update_check.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTest>

using namespace korvalo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("output folder"),
                                 QStringLiteral("DIR"));
    parser.addOption(out);
    parser.process(app);
    const QDir target(parser.value(out));

    test::ServerFixture server;
    if (!server.isRunning())
        return 1;
    server.addAccount(QStringLiteral("K4711"), QStringLiteral("demo"));
    server.writeFile(QStringLiteral("korvalo/update/main_n.ini"), "M422UP");

    QTemporaryDir home;
    SystemClock clock;
    RandomKeyDigits keys;
    HttpDataServer http;
    ConsoleContext context(clock, keys, http, LocalFolders(home.path()),
                           AccountConfig{server.base(), QStringLiteral("K4711"), QStringLiteral("demo")});
    context.instanceName = QStringLiteral("korvalo-grab-%1").arg(QCoreApplication::applicationPid());
    context.tempSettleMs = 0;
    Dialogs::setExitHandler([](int) {});

    StartWindow start(context);
    if (!start.Form_Load())
        return 2;

    update::RunnerSettings settings;
    settings.staging = home.path() + QStringLiteral("/temp/");
    settings.programs = home.path() + QStringLiteral("/programs/");
    update::RunnerWindow runner(settings);
    // After three of the six ticks.
    for (int i = 0; i < 3; ++i)
        runner.Timer1_Timer();

    for (QWidget* window : {static_cast<QWidget*>(&start), static_cast<QWidget*>(&runner)}) {
        window->setWindowState(Qt::WindowNoState);
        const QString name = window == &start ? QStringLiteral("start_update") : QStringLiteral("svr_up");
        if (!test::shootAtSizes(*window, target, name))
            return 3;
    }

    // The same console installed from a package: its program folder holds the marker.
    QTemporaryDir programs;
    QFile marker(QDir(programs.path()).filePath(QString::fromUtf16(kPackageManagedMarker)));
    if (!marker.open(QIODevice::WriteOnly))
        return 4;
    marker.close();
    ConsoleContext packagedContext = context;
    packagedContext.instanceName += QStringLiteral("-packaged");
    StartWindow packaged(packagedContext);
    UpdateOptions options;
    options.programFolder = programs.path() + QStringLiteral("/");
    packaged.setUpdateOptions(options);
    if (!packaged.Form_Load())
        return 2;
    packaged.resize(test::kDocSizes.first());
    packaged.show();
    QTest::qWait(100);
    if (!packaged.grab().save(target.filePath(QStringLiteral("start_packaged.png"))))
        return 3;
    return 0;
}
