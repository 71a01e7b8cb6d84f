// Draws the ID console and the OASIS portal window into PNG files for the docs:
//   korvalo_grab_portal --base URL --account ID --folder NAME --out DIR [--row N]
// against a data server with the demo portal (korvalo_demo --portal). Pictures at
// 1366x768 (NAME.png) and 1920x1080 (NAME_1920.png):
//   id_console          the ID console with the branch in row N chosen,
//   portal_status       the status panel while the portal loads (one size),
//   portal_window       the portal after the automatic demo login.

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/start_window.h"
#include "idconsole/id_console_window.h"
#include "oasis/oasis_map_fetch.h"
#include "oasis/oasis_web_window.h"
#include "tests/oasis/portal_test_main.h"
#include "tests/support/grab_console.h"
#include "tests/support/grab_shots.h"

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QListView>
#include <QStringListModel>
#include <QTest>
#include <QWebEngineView>

using namespace korvalo;

int main(int argc, char** argv) {
    test::prepareBrowser();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const test::GrabOptions options;
    options.addTo(parser, {});
    parser.process(app);

    SystemClock clock;
    test::GrabConsole console(clock, options.accountConfig(parser));
    Dialogs::setMessageHandler([](const Dialogs::Message&) { return true; });
    QDir().mkpath(console.context.folders.root());
    Load_OasisMap(console.server, console.context.account, console.context.folders);
    const std::unique_ptr<MainWindow> mainWindow = buildMainWindow(console.context);
    MainWindow& main = *mainWindow;
    if (!main.Form_Load(StartWindow::versionLine()))
        return 1;
    main.hide();

    const QDir target(parser.value(options.out));
    const auto shoot = [&](QWidget& window, const QString& name) {
        return test::shootAtSizes(window, target, name, test::kDocSizes, 700);
    };

    const std::unique_ptr<IdConsoleWindow> shown = buildIdConsole(console.context, main);
    IdConsoleWindow& id = *shown;
    id.move(0, 0);
    id.show();
    const int row = parser.value(options.row).toInt();
    if (row >= id.list2Model->rowCount())
        return 3;
    id.List2->selectionModel()->setCurrentIndex(id.list2Model->index(row),
                                                QItemSelectionModel::ClearAndSelect);
    if (!shoot(id, QStringLiteral("id_console")))
        return 2;

    OasisWebWindow web(console.context.folders.oasis2Ini(), &id);
    web.setRequest(PortalRequest{main.state().oasisAccess(), false});
    web.show();
    if (!QTest::qWaitFor([&] { return web.statusHistory().contains(QStringLiteral("Login...")); }, 20000)) {
        qWarning("status: %s", qPrintable(web.statusHistory().join(u'|')));
        return 4;
    }
    if (!web.grab().save(target.filePath(QStringLiteral("portal_status.png"))))
        return 2;
    if (!QTest::qWaitFor([&] { return web.browser()->url().fileName() == QStringLiteral("start.html"); },
                         20000)) {
        qWarning("status: %s", qPrintable(web.statusHistory().join(u'|')));
        return 4;
    }
    // Settled: the login check done (a slow first load may hold it 5 s).
    if (!QTest::qWaitFor([&] { return !web.timerProbs().isActive(); }, 20000))
        return 4;
    QTest::qWait(1000);
    web.move(0, 0);
    if (!shoot(web, QStringLiteral("portal_window")))
        return 2;
    return 0;
}
