// Draws the message center over the main window into PNG files for the docs:
//   korvalo_grab_messages --base URL --account ID --folder NAME --out DIR [--row N]
// message_center.png at 1366x768 and message_center_1920.png at 1920x1080: the window
// as the main window's button opens it, the newest head-office message shown. With
// --printout FILE the shown message is also printed into that PDF file.

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/start_window.h"
#include "messages/message_center_window.h"
#include "tests/support/grab_console.h"
#include "widgets/print_logo.h"
#include "widgets/printer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTest>

using namespace korvalo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const test::GrabOptions options;
    const QCommandLineOption printout(QStringLiteral("printout"), QStringLiteral("PDF of the shown message"),
                                      QStringLiteral("FILE"));
    options.addTo(parser, {printout});
    parser.process(app);

    SystemClock clock;
    test::GrabConsole console(clock, options.accountConfig(parser));
    const std::unique_ptr<MainWindow> mainWindow = buildMainWindow(console.context);
    MainWindow& main = *mainWindow;
    if (!test::loadMainWindowAt(main, parser.value(options.row).toInt()))
        return 1;

    const QDir target(parser.value(options.out));
    const QList<std::pair<QSize, QString>> sizes{
        {QSize(1366, 768), QStringLiteral("message_center.png")},
        {QSize(1920, 1080), QStringLiteral("message_center_1920.png")}};
    for (const auto& [size, file] : sizes) {
        main.resize(size);
        main.show();
        MessageCenterWindow& center = openMessageCenter(main);
        if (center.List1().isEmpty())
            return 3; // the demo has messages for the head office
        if (center.List1Index() < 0)
            center.lookmain_Click(0);
        center.move(main.geometry().center() - center.rect().center());
        QTest::qWait(100);
        // The screen as the operator sees it: the main window, the message center over it.
        QImage screen = main.grab().toImage();
        QPainter painter(&screen);
        painter.drawPixmap(center.geometry().topLeft() - main.geometry().topLeft(), center.grab());
        painter.end();
        if (!screen.save(target.filePath(file)))
            return 2;
    }
    if (parser.isSet(printout)) {
        MessageCenterWindow& center = openMessageCenter(main);
        // The window's printout, into a file.
        auto printer = std::make_unique<SystemPrinter>(
            console.context.folders, clock, QStringLiteral("Nachricht"), SystemPrinter::Target::FileOnly);
        printer->setLogo(printLogo());
        center.setPrinter(std::move(printer));
        center.druck_Click();
        const QStringList files =
            QDir(console.context.folders.printFolder()).entryList({QStringLiteral("*.pdf")});
        if (files.isEmpty() ||
            !QFile::copy(console.context.folders.printFolder() + files.first(), parser.value(printout)))
            return 4;
    }
    return 0;
}
