#include "platform/browser_setup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace korvalo {

namespace {

bool sandboxAlreadyOff() {
    const QByteArray disabled = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (!disabled.isEmpty() && disabled != "0")
        return true;
    return qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--no-sandbox");
}

#ifdef Q_OS_LINUX
// Whether a new process may open a user namespace, as the browser's sandbox does for
// each page. Tried in a child of its own, so this process stays as it is.
bool userNamespacesAllowed() {
    const pid_t child = ::fork();
    if (child < 0)
        return true; // cannot tell: leave the decision to the browser
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return true;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

} // namespace

QString prepareEmbeddedBrowser() {
#ifdef Q_OS_LINUX
    if (sandboxAlreadyOff())
        return {};
    QString reason;
    if (::getuid() == 0 || ::geteuid() == 0)
        reason =
            QStringLiteral("Warnung: Das Programm läuft als root; das OASIS-Portal (eingebetteter Browser) "
                           "läuft deshalb ohne Sandbox. Besser als gewöhnlicher Benutzer starten.");
    else if (!userNamespacesAllowed())
        reason = QStringLiteral("Warnung: Dieses System erlaubt keine Benutzer-Namensräume; das OASIS-Portal "
                                "(eingebetteter Browser) läuft deshalb ohne Sandbox.");
    if (!reason.isEmpty())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return reason;
#else
    return {};
#endif
}

QString embeddedBrowserProblem() {
    // Where the browser looks for its helper: the variable, the program's folder, Qt's
    // folder of helper programs.
    const QString overridden = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!overridden.isEmpty())
        return QFileInfo(overridden).isExecutable()
                   ? QString()
                   : QStringLiteral(
                         "Das OASIS-Portal kann nicht geöffnet werden: Der Browser-Prozess fehlt (%1).")
                         .arg(overridden);
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("QtWebEngineProcess.exe");
#else
    const QString name = QStringLiteral("QtWebEngineProcess");
#endif
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + name;
    const QString installed = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + u'/' + name;
    if (QFileInfo(beside).isExecutable() || QFileInfo(installed).isExecutable())
        return {};
    return QStringLiteral("Das OASIS-Portal kann nicht geöffnet werden: Der Browser-Prozess fehlt (%1).")
        .arg(installed);
}

} // namespace korvalo
