// The console's OASIS portal window run as root: prepared as the console's program
// prepares it (prepareEmbeddedBrowser before the application, the window the program
// installs), the browser comes up without its sandbox and logs in, with one warning;
// a browser that cannot start gives a box, and the program goes on. Tests run as root
// here; as another user, the program runs itself again as root of a user namespace of
// its own (unshare -r), where the browser refuses the sandbox alike.

#include "io/local_folders.h"
#include "oasis/oasis_web_window.h"
#include "oasis/portal_opener.h"
#include "platform/browser_setup.h"
#include "testkit/server_fixture.h"
#include "tools/demo_portal.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <cstdlib>
#include <unistd.h>
#include <vector>

using namespace korvalo;
using namespace korvalo::test;
using namespace Qt::StringLiterals;

namespace {

QString g_warning;
bool g_root = false;

} // namespace

class TestPortalAsRoot : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        if (!g_root)
            QSKIP("neither root nor allowed a user namespace (unshare -r)");
        Dialogs::reset();
    }
    void cleanup() { Dialogs::reset(); }

    // One warning, naming root and the sandbox.
    void warningLine() {
        QVERIFY2(g_warning.contains(u"als root"_s) && g_warning.contains(u"ohne Sandbox"_s),
                 qPrintable(g_warning));
        QVERIFY(!g_warning.contains(u'\n'));
        QCOMPARE(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray("1"));
        // Asked again (a second window), it is not said twice.
        QCOMPARE(prepareEmbeddedBrowser(), QString());
    }

    // Without the browser's helper program: a box says so, no window, the program
    // goes on (the browser would end it).
    void browserThatCannotStart() {
        QStringList boxes;
        Dialogs::setMessageHandler([&](const Dialogs::Message& box) {
            boxes << box.title + u": "_s + box.text;
            return true;
        });
        int windows = 0;
        Dialogs::setModalHandler([&](QDialog&) { return ++windows, 0; });
        qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
        QTemporaryDir home;
        openPortal(nullptr, LocalFolders(home.path() + u"/"_s),
                   PortalRequest{OasisAccess{u"http://127.0.0.1:1/"_s, {}}, false});
        qunsetenv("QTWEBENGINEPROCESS_PATH");
        QCOMPARE(boxes,
                 QStringList{u"Fehler: Das OASIS-Portal kann nicht geöffnet werden: Der Browser-Prozess "
                             "fehlt (/nonexistent/QtWebEngineProcess)."_s});
        QCOMPARE(windows, 0);
    }

    // The window the program installs opens the portal and logs in.
    void portalLogsIn() {
        ServerFixture server;
        for (const auto& [path, bytes] : demo::demoPortalPages())
            server.writeFile(path, bytes);
        QTemporaryDir home;
        const LocalFolders folders(home.path() + u"/"_s);
        QFile map(folders.oasis2Ini());
        QVERIFY(map.open(QIODevice::WriteOnly));
        map.write(demo::demoOasisMap());
        map.close();

        QString outcome;
        Dialogs::setModalHandler([&](QDialog& dialog) {
            auto* window = qobject_cast<OasisWebWindow*>(&dialog);
            if (!window)
                return 0;
            window->setHold([](int) {});
            window->show();
            // The page after the login, whatever the status line (a slow machine may
            // judge the login before that page is there).
            (void)QTest::qWaitFor(
                [&] {
                    return window->browser()->url().fileName() == u"start.html"_s && window->websiteShown();
                },
                30000);
            outcome = window->browser()->url().fileName();
            window->close();
            return 0;
        });
        openPortal(nullptr, folders,
                   PortalRequest{OasisAccess{server.base() + demo::kPortalFolder + u"/index.html"_s,
                                             {demo::kPortalUser, demo::kPortalUserNr, demo::kPortalPassword}},
                                 false});
        QCOMPARE(outcome, u"start.html"_s);
    }
};

int main(int argc, char** argv) {
    // Not root: once more as root of a user namespace, where that is allowed.
    if (::geteuid() != 0 && !qEnvironmentVariableIsSet("KORVALO_TEST_NAMESPACE") &&
        std::system("unshare -r true >/dev/null 2>&1") == 0) {
        qputenv("KORVALO_TEST_NAMESPACE", "1");
        std::vector<char*> args{const_cast<char*>("unshare"), const_cast<char*>("-r")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("unshare", args.data());
    }
    g_root = ::geteuid() == 0;
    // Nothing of a browser set-up from outside: the program's own preparation decides.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    g_warning = prepareEmbeddedBrowser();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    installOasisWebWindow();
    TestPortalAsRoot test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_portal_as_root.moc"
