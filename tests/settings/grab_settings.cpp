// Draws the settings panels into PNG files for the docs:
//   korvalo_grab_settings --base URL --account ID --folder NAME --out DIR [--row N]
// Each picture at 1366x768 (NAME.png), 1920x1080 (NAME_1920.png) and 1280x720
// (NAME_1280.png):
//   main_settings    "Main": the head-office settings with two local OASIS logins,
//   branch_settings  "Filial Einstellungen" with the branch in row N chosen.

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/start_window.h"
#include "oasis/oasis_login_chooser.h"
#include "settings/branch_settings_editor.h"
#include "settings/branch_settings_panel.h"
#include "settings/head_office_panel.h"
#include "settings/head_office_settings_editor.h"
#include "tests/support/grab_console.h"
#include "tests/support/grab_shots.h"
#include "widgets/title_strip.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>

using namespace korvalo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const test::GrabOptions options;
    options.addTo(parser, {});
    parser.process(app);

    SystemClock clock;
    test::GrabConsole console(clock, options.accountConfig(parser));
    Dialogs::setMessageHandler([](const Dialogs::Message&) { return true; });
    const std::unique_ptr<MainWindow> mainWindow = buildMainWindow(console.context);
    MainWindow& main = *mainWindow;
    if (!test::loadMainWindowAt(main, parser.value(options.row).toInt()))
        return 1;

    const QDir target(parser.value(options.out));
    const auto shoot = [&](const QString& name) {
        return test::shootAtSizes(main, target, name, test::kDocSizes + QList<QSize>{QSize(1280, 720)});
    };

    // Two local logins, the second one chosen.
    HeadOfficePanel& office = *main.ui().headOfficePanel;
    const QList<std::array<QString, 4>> logins{{QStringLiteral("Zentrale Nord"),
                                                QStringLiteral("nord.zentrale"), QStringLiteral("002"),
                                                QStringLiteral("Nord-2024")},
                                               {QStringLiteral("Bereichsleitung"), QStringLiteral("bl.sued"),
                                                QStringLiteral("003"), QStringLiteral("Sued-2024")}};
    for (const auto& [label, user, number, password] : logins) {
        office.OASISsunter->setText(label);
        office.OASISB2->setText(user);
        office.OASISBN2->setText(number);
        office.OASISP2->setText(password);
        main.findChild<OasisLoginChooser*>()->OASISsonstSave_Click();
    }
    office.OASISauswahl_0->setCurrentIndex(0);
    main.findChild<OasisLoginChooser*>()->OASISauswahl_Click(0);
    main.findChild<HeadOfficeSettingsEditor*>()->Settings2_Click();
    if (!shoot(QStringLiteral("main_settings")))
        return 2;
    Q_EMIT office.Picture7->clicked();

    main.findChild<BranchSettingsEditor*>()->Settings_Click();
    if (!main.ui().branchPanel->List2->selectionModel()->hasSelection())
        return 3;
    if (!shoot(QStringLiteral("branch_settings")))
        return 2;
    return 0;
}
