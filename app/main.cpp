#include "app/console_context.h"
#include "app/start_window.h"
#include "core/clock.h"
#include "core/dataserver.h"
#include "core/localfolders.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QCommandLineParser>

using namespace korvalo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvalo2_svr"));
    QApplication::setApplicationVersion(QStringLiteral("4.2.1"));
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("KORVALO-Spielerschutz Main System"));
    parser.addHelpOption();
    const QCommandLineOption baseOption(QStringLiteral("base"), QStringLiteral("Adresse des Datenservers."),
                                        QStringLiteral("URL"));
    const QCommandLineOption accountOption(QStringLiteral("account"),
                                           QStringLiteral("Kundennummer (AccountId)."), QStringLiteral("ID"));
    const QCommandLineOption folderOption(QStringLiteral("folder"),
                                          QStringLiteral("Kundenordner auf dem Datenserver (AccountFolder)."),
                                          QStringLiteral("NAME"));
    parser.addOptions({baseOption, accountOption, folderOption});
    parser.process(app);

    const LocalFolders folders = LocalFolders::fromEnvironment();
    AccountConfig overrides;
    overrides.base = parser.value(baseOption);
    overrides.id = parser.value(accountOption);
    overrides.folder = parser.value(folderOption);
    const AccountConfig account = AccountConfig::load(folders).overriddenBy(overrides);

    SystemClock clock;
    RandomKeyDigits keys;
    HttpSettings http;
    http.user = account.user;
    http.password = account.password;
    HttpDataServer server(http);
    const ConsoleContext context{clock, keys, server, folders, account};

    StartWindow start(context);
    if (!start.Form_Load() || Dialogs::programEnding())
        return Dialogs::exitCode();
    start.show();
    const int code = QApplication::exec();
    return Dialogs::programEnding() ? Dialogs::exitCode() : code;
}
