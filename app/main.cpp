#include "app/start_window.h"
#include "core/clock.h"
#include "core/key_digit_source.h"
#include "io/account_config.h"
#include "io/http_data_server.h"
#include "io/local_folders.h"
#include "io/waiting_data_server.h"
#include "oasis/portal_opener.h"
#include "platform/browser_setup.h"
#include "platform/single_instance.h"
#include "state/console_context.h"
#include "widgets/dialogs.h"
#include "widgets/enter_keys.h"
#include "widgets/help_window.h"
#include "widgets/translation.h"
#include "widgets/window_waiter.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstring>
#include <optional>

using namespace korvalo;

namespace {

// --bring-to-front: brings a running console to the front; exit code 0 when one runs,
// 1 otherwise. Needs no display.
std::optional<int> bringRunningToFront(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bring-to-front") == 0) {
            QCoreApplication app(argc, argv);
            return platform::raiseRunningConsole() ? 0 : 1;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> code = bringRunningToFront(argc, argv))
        return *code;
    // Run as root, the OASIS portal's browser runs without its sandbox (it would end the
    // console otherwise); one line on stderr says so.
    if (const QString warning = prepareEmbeddedBrowser(); !warning.isEmpty())
        std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());
    // The embedded browser of the OASIS portal window shares its drawing context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvalo2_svr"));
    QApplication::setApplicationVersion(QStringLiteral("4.2.1"));
    QApplication::setQuitOnLastWindowClosed(false);
    installGermanTranslation(app);
    enterActivatesButtons();
    // F1 in every window: the handbook at that window's section.
    handbookOnF1();
    // The portal window and its browser are loaded when the portal is first opened.
    installPortalPlugin();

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
    const QCommandLineOption frontOption(
        QStringLiteral("bring-to-front"),
        QStringLiteral("Holt eine laufende Konsole nach vorn (Ende 0) oder endet mit 1, wenn keine läuft."));
    parser.addOptions({baseOption, accountOption, folderOption, frontOption});
    parser.process(app);

    const LocalFolders folders = LocalFolders::fromEnvironment();
    AccountConfig overrides;
    overrides.base = parser.value(baseOption);
    overrides.id = parser.value(accountOption);
    overrides.folder = parser.value(folderOption);
    const AccountConfig account = AccountConfig::load(folders).overriddenBy(overrides);
    if (!account.hint.isEmpty())
        std::fputs(qPrintable(QStringLiteral("Hinweis: ") + account.hint + u'\n'), stderr);

    SystemClock clock;
    RandomKeyDigits keys;
    HttpSettings httpSettings;
    httpSettings.user = account.user;
    httpSettings.password = account.password;
    HttpDataServer http(httpSettings);
    // Every request runs off the GUI thread; the windows wait for it painting, with
    // input blocked and, after a moment, a box that says what is waited for.
    WindowWaiter waiter;
    WaitingDataServer server(http, waiter);
    ConsoleContext context{clock, keys, server, folders, account};
    context.waiter = &waiter;

    StartWindow start(context);
    if (!start.Form_Load() || Dialogs::programEnding()) {
        if (start.foundRunningConsole())
            std::fputs("KORVALO läuft bereits - das laufende Fenster wurde nach vorn geholt.\n", stderr);
        return Dialogs::exitCode();
    }
    start.show();
    const int code = QApplication::exec();
    return Dialogs::programEnding() ? Dialogs::exitCode() : code;
}
