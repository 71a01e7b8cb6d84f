// Draws the log window into PNG files for the docs:
//   korvalo_grab_logs --base URL --account ID --folder NAME --out DIR [--row N]
// Last month of a branch from row N on, each picture at 1366x768 (NAME.png) and
// 1920x1080 (NAME_1920.png):
//   log_daily    the counters and the daily chart,
//   log_names    the names of all guests, scrolled to their end,
//   log_hours    the hour average,
//   log_weekday  the weekday chart of the Fridays.

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/start_window.h"
#include "logs/log_form.h"
#include "tests/support/grab_console.h"
#include "tests/support/grab_shots.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QListWidget>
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
    const std::unique_ptr<MainWindow> mainWindow = buildMainWindow(console.context);
    MainWindow& main = *mainWindow;
    if (!main.Form_Load(StartWindow::versionLine()))
        return 1;
    main.Timer1_Timer();
    // From row N on, the first branch whose last month had guests of other branches
    // (the demo has one); row N when there is none.
    const int firstRow = parser.value(options.row).toInt();
    const int rows = int(main.ui().licsModel->rowCount());
    LogForm* form = nullptr;
    for (int row = firstRow; row <= rows; ++row) {
        main.chooseBranch(row < rows ? row : firstRow);
        if (form)
            form->close();
        QTest::qWait(10);
        openLogWindow(main);
        form = logWindowOf(main);
        if (!form)
            return 3;
        form->Timer1().stop();
        form->chooseZeitraum(1);
        form->GG2_Click();
        const int count = form->List1()->count();
        if (count > 0 && form->List1()->item(count - 1)->text().endsWith(QStringLiteral("anderen Filialen")))
            break;
    }
    if (form->lastOutcome() != LogFetch::Outcome::Lines)
        return 3;
    form->chooseZeitraum(1); // the names go again

    const QDir target(parser.value(options.out));
    form->move(0, 0);
    const auto shoot = [&](const QString& name) {
        return test::shootAtSizes(*form, target, name, test::kDocSizes, 150,
                                  [form] { form->List1()->scrollToBottom(); });
    };
    if (!shoot(QStringLiteral("log_daily")))
        return 2;
    form->GG2_Click();
    if (!shoot(QStringLiteral("log_names")))
        return 2;
    form->Command1_Click();
    if (!shoot(QStringLiteral("log_hours")))
        return 2;
    form->chooseWeekday(4);
    if (!shoot(QStringLiteral("log_weekday")))
        return 2;
    return 0;
}
