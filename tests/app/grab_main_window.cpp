// Draws the main window after choosing a branch into PNG files, for the docs:
//   korvalo_grab_console --base URL --account ID --folder NAME --out DIR [--row N]
// writes DIR/main_window.png (1366x768) and DIR/main_window_1920.png (1920x1080).

#include "app/console_context.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/start_window.h"
#include "core/clock.h"
#include "core/dataserver.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace korvalo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption base(QStringLiteral("base"), QStringLiteral("server"), QStringLiteral("URL"));
    const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("account id"),
                                     QStringLiteral("ID"));
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("account folder"),
                                    QStringLiteral("NAME"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("output folder"),
                                 QStringLiteral("DIR"));
    const QCommandLineOption row(QStringLiteral("row"), QStringLiteral("branch row"), QStringLiteral("N"),
                                 QStringLiteral("0"));
    parser.addOptions({base, account, folder, out, row});
    parser.process(app);

    QTemporaryDir home;
    SystemClock clock;
    RandomKeyDigits keys;
    HttpDataServer server;
    const ConsoleContext context(
        clock, keys, server, LocalFolders(home.path()),
        AccountConfig{parser.value(base), parser.value(account), parser.value(folder)});
    // No password prompt is answered here.
    Dialogs::setModalHandler([](QDialog&) { return 0; });

    MainWindow main(context);
    if (!main.Form_Load(StartWindow::versionLine()))
        return 1;
    main.chooseBranch(parser.value(row).toInt());
    main.Timer1_Timer();

    const QDir target(parser.value(out));
    const QList<std::pair<QSize, QString>> sizes{{QSize(1366, 768), QStringLiteral("main_window.png")},
                                                 {QSize(1920, 1080), QStringLiteral("main_window_1920.png")}};
    for (const auto& [size, name] : sizes) {
        main.resize(size);
        main.show();
        QTest::qWait(100);
        if (!main.grab().save(target.filePath(name)))
            return 2;
    }
    return 0;
}
