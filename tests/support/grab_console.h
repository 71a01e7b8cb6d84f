#pragma once

// What the programs that draw console windows into PNG files for the docs share:
// their common command-line options and a console on the real server client.

#include "app/main_window.h"
#include "app/start_window.h"
#include "core/clock.h"
#include "core/key_digit_source.h"
#include "io/http_data_server.h"
#include "state/console_context.h"
#include "widgets/dialogs.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDialog>
#include <QTemporaryDir>

namespace korvalo::test {

// --base URL --account ID --folder NAME --out DIR [--row N]
struct GrabOptions {
    QCommandLineOption base{QStringLiteral("base"), QStringLiteral("server"), QStringLiteral("URL")};
    QCommandLineOption account{QStringLiteral("account"), QStringLiteral("account id"), QStringLiteral("ID")};
    QCommandLineOption folder{QStringLiteral("folder"), QStringLiteral("account folder"),
                              QStringLiteral("NAME")};
    QCommandLineOption out{QStringLiteral("out"), QStringLiteral("output folder"), QStringLiteral("DIR")};
    QCommandLineOption row{QStringLiteral("row"), QStringLiteral("branch row"), QStringLiteral("N"),
                           QStringLiteral("0")};

    // Adds these options and the program's own.
    void addTo(QCommandLineParser& parser, const QList<QCommandLineOption>& more) const {
        parser.addOptions(QList<QCommandLineOption>{base, account, folder, out, row} + more);
    }
    AccountConfig accountConfig(const QCommandLineParser& parser) const {
        return AccountConfig{parser.value(base), parser.value(account), parser.value(folder)};
    }
};

// A console with a throwaway local folder, random key digits and the real server
// client. No password prompt is answered.
struct GrabConsole {
    GrabConsole(Clock& clock, const AccountConfig& account)
        : context(clock, keys, server, LocalFolders(home.path()), account) {
        Dialogs::setModalHandler([](QDialog&) { return 0; });
    }

    QTemporaryDir home;
    RandomKeyDigits keys;
    HttpDataServer server;
    const ConsoleContext context;
};

// The main window loaded as at a start, branch row chosen, the start-up step done.
inline bool loadMainWindowAt(MainWindow& main, int row) {
    if (!main.Form_Load(StartWindow::versionLine()))
        return false;
    main.chooseBranch(row);
    main.Timer1_Timer();
    return true;
}

} // namespace korvalo::test
