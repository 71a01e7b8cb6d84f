// The OASIS portal window against the demo portal on the reference data server:
// the login, block management, the block-page watch, empty and wrong logins, error
// pages, an unreachable page, a missing field map, script dialogs of the page and
// login values that are not plain text.

#include "oasis/oasis_web_window.h"
#include "testkit/server_fixture.h"
#include "tests/oasis/portal_test_main.h"
#include "tools/demo_portal.h"
#include "widgets/title_strip.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace korvalo;
using namespace korvalo::test;
using namespace Qt::StringLiterals;

namespace {

const QString kAfterLogin = u"Spielerdaten - Status abfragen"_s;

// A served demo portal, a local field map and the window under test.
struct Portal {
    Portal() {
        for (const auto& [path, bytes] : demo::demoPortalPages())
            server.writeFile(path, bytes);
        setFieldMap(demo::demoOasisMap());
    }
    void setFieldMap(const QByteArray& bytes) {
        QFile out(fieldMap());
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
    QString fieldMap() const { return local.filePath(u"oasis2.ini"_s); }
    void setPage(const QString& name, const QString& body) {
        server.writeFile(demo::kPortalFolder + u"/"_s + name,
                         (u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"_s + body +
                          u"</body></html>"_s)
                             .toUtf8());
    }
    QString address(const QString& page = u"index.html"_s) const {
        return server.base() + demo::kPortalFolder + u"/"_s + page;
    }

    // Opens the window as the ID console does (modal, shown).
    OasisWebWindow& open(const QString& page, OasisLogin login, bool manageBlocks) {
        window = std::make_unique<OasisWebWindow>(fieldMap());
        window->setRequest(PortalRequest{OasisAccess{address(page), login}, manageBlocks});
        window->setHold([this](int ms) { holds << ms; });
        window->show();
        return *window;
    }
    static OasisLogin demoLogin() { return {demo::kPortalUser, demo::kPortalUserNr, demo::kPortalPassword}; }

    // The page's current address (its last part).
    QString pageName() const { return window->browser()->url().fileName(); }
    // Runs script in the page and returns its result.
    QVariant eval(const QString& script) const { return test::evalInPage(window->browser(), script); }
    int fetches(const QByteArray& page) { return int(server.settledLog().count("/oasisweb/" + page)); }

    ServerFixture server;
    QTemporaryDir local;
    std::unique_ptr<OasisWebWindow> window;
    QList<int> holds;
};

constexpr int kLoad = 20000; // a page load of the embedded browser, the first one included

} // namespace

class TestPortalWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Login only: "Connecting...", "Login...", the portal fills the screen, step 0,
    // no click after the login button.
    void loginOnly() {
        Portal p;
        OasisWebWindow& w = p.open(u"index.html"_s, Portal::demoLogin(), false);
        QVERIFY(!w.findChild<QWidget*>(u"Meldung"_s)->isVisibleTo(&w)); // hidden until the first navigation
        QCOMPARE(w.size(), w.findChild<QFrame*>(u"PicAbf"_s)->size());
        QCOMPARE(w.pos(), QPoint(0, 0));
        QTRY_COMPARE_WITH_TIMEOUT(w.meldung(), u"OASIS - Login OK"_s, kLoad);
        QCOMPARE(w.statusHistory().mid(0, 2), (QStringList{u"Connecting..."_s, u"Login..."_s}));
        QCOMPARE(w.pageStep(), 0);
        QCOMPARE(p.pageName(), u"start.html"_s);
        QVERIFY(w.websiteShown());
        QVERIFY(!w.findChild<QFrame*>(u"PicAbf"_s)->isVisibleTo(&w));
        QCOMPARE(w.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
        QWidget* close = w.findChild<QWidget*>(u"Picture7"_s);
        QVERIFY(w.rect().contains(close->geometry()));
        QVERIFY(close->geometry().right() > w.width() - 40);
        QVERIFY(!w.timerProbs().isActive());
        QTest::qWait(1500);
        QCOMPARE(w.actions(), (QStringList{u"fill"_s, u"click:anmelden"_s}));
        QCOMPARE(p.fetches("sperren.html"), 0);
        QVERIFY(p.holds.isEmpty());

        w.Picture7_Click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.pageStep(), 0);
        QVERIFY(w.lastPageHtml().isEmpty());
    }

    // Manage blocks: one click on the block-management element per post-login page;
    // the watch ends with step 0 when the block page shows its text.
    void manageBlocks() {
        Portal p;
        OasisWebWindow& w = p.open(u"index.html"_s, Portal::demoLogin(), true);
        QTRY_VERIFY_WITH_TIMEOUT(p.pageName() == u"sperren.html"_s, kLoad);
        QTRY_VERIFY_WITH_TIMEOUT(!w.timerSperre().isActive(), 5000);
        QCOMPARE(w.pageStep(), 0);
        QVERIFY(w.pollCount() < 12);
        QVERIFY(w.lastPageHtml().contains(u"neue Sperre eintragen"_s));
        QCOMPARE(w.actions().mid(0, 3),
                 (QStringList{u"fill"_s, u"click:anmelden"_s, u"click:sperrverwaltung"_s}));
        QCOMPARE(p.fetches("start.html"), 1);
        QCOMPARE(p.fetches("sperren.html"), 1);
        QVERIFY(w.websiteShown());
        QVERIFY(!w.statusHistory().contains(u"OASIS - Login OK"_s)); // only login-only mode says so
    }

    // A block page that never shows the text: the watch gives up after twelve polls.
    void blockPageWithoutText() {
        Portal p;
        p.setPage(u"sperren.html"_s, u"<h2>Sperrverwaltung</h2><p>Wartungsarbeiten</p>"_s);
        OasisWebWindow& w = p.open(u"index.html"_s, Portal::demoLogin(), true);
        QTRY_VERIFY_WITH_TIMEOUT(w.timerSperre().isActive(), kLoad);
        QTRY_VERIFY_WITH_TIMEOUT(p.pageName() == u"sperren.html"_s, kLoad);
        QTRY_VERIFY_WITH_TIMEOUT(!w.timerSperre().isActive(), 12000);
        QCOMPARE(w.pollCount(), 12);
        QCOMPARE(w.pageStep(), 3);
        QCOMPARE(p.pageName(), u"sperren.html"_s);
        QCOMPARE(p.fetches("sperren.html"), 1);
    }

    // A login value missing: the fields are still filled and the button clicked, the
    // page shows at once for the operator, step 0; the failed login holds 5 s.
    void emptyPassword() {
        Portal p;
        OasisWebWindow& w = p.open(u"index.html"_s, {u"BST-7"_s, u"002"_s, QString()}, false);
        QTRY_VERIFY_WITH_TIMEOUT(w.actions().size() == 2, kLoad);
        QVERIFY(w.websiteShown());
        QCOMPARE(w.pageStep(), 0);
        QCOMPARE(p.eval(u"document.forms.anmeldung.betriebsstaettenkennung.value"_s).toString(), u"BST-7"_s);
        QCOMPARE(p.eval(u"document.forms.anmeldung.mitarbeiterkennung.value"_s).toString(), u"002"_s);
        QCOMPARE(p.eval(u"document.getElementById('hinweis').textContent"_s).toString(),
                 u"Bitte alle Felder ausfüllen."_s); // the button was clicked
        QTRY_COMPARE_WITH_TIMEOUT(w.meldung(), u"OASIS - Login FEHLER !!!"_s, 5000);
        QCOMPARE(p.holds, QList<int>{OasisWebWindow::kHoldAfterFailedLoginMs});
        QCOMPARE(p.pageName(), u"index.html"_s);
    }

    // The portal still holds a login: no login is filled; in manage-blocks mode block
    // management opens directly.
    void alreadyLoggedIn_data() {
        QTest::addColumn<bool>("manage");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("login only") << false << QStringList();
        QTest::newRow("manage blocks") << true << QStringList{u"click:sperrverwaltung"_s};
    }
    void alreadyLoggedIn() {
        QFETCH(bool, manage);
        QFETCH(QStringList, actions);
        Portal p;
        OasisWebWindow& w = p.open(u"start.html"_s, Portal::demoLogin(), manage);
        QTRY_VERIFY_WITH_TIMEOUT(w.pagesHandled() >= 1, kLoad);
        QVERIFY(w.websiteShown());
        if (manage)
            QTRY_VERIFY_WITH_TIMEOUT(p.pageName() == u"sperren.html"_s, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.timerSperre().isActive(), 5000);
        QCOMPARE(w.pageStep(), 0);
        QCOMPARE(w.actions().mid(0, actions.size()), actions);
        QVERIFY(!w.actions().contains(u"fill"_s));
        QVERIFY(!w.timerProbs().isActive());
    }

    // Error pages after the login: the error text, step -1, the check repeats.
    void errorPages_data() {
        QTest::addColumn<QString>("page"); // verboten.html as served; empty: the demo's
        QTest::addColumn<QString>("status");
        QTest::newRow("wrong password, Forbidden") << QString() << u"OASIS meldet - Verboten"_s;
        QTest::newRow("both texts") << u"<h1>Internal Server Error</h1><p>403 Forbidden</p>"_s
                                    << u"OASIS meldet - Verboten"_s;
        QTest::newRow("server error")
            << u"<h1>Internal Server Error</h1>"_s << u"OASIS meldet - Server ERROR"_s;
    }
    void errorPages() {
        QFETCH(QString, page);
        QFETCH(QString, status);
        Portal p;
        if (!page.isEmpty())
            p.setPage(u"verboten.html"_s, page);
        OasisWebWindow& w = p.open(u"index.html"_s, {u"BST-7"_s, u"001"_s, u"falsch"_s}, false);
        QTRY_COMPARE_WITH_TIMEOUT(w.meldung(), status, kLoad);
        QCOMPARE(p.pageName(), u"verboten.html"_s);
        QCOMPARE(w.pageStep(), -1);
        QVERIFY(w.timerProbs().isActive());
        QVERIFY(w.websiteShown());
        QVERIFY(p.holds.isEmpty());
    }

    // "Kein Zugriff auf Seite": the status says so and the window closes 10 s later.
    void noAccess() {
        Portal p;
        p.setPage(u"gesperrt.html"_s, u"<p>Kein Zugriff auf Seite</p>"_s);
        OasisWebWindow& w = p.open(u"gesperrt.html"_s, Portal::demoLogin(), false);
        QTRY_VERIFY_WITH_TIMEOUT(w.timerUnload().isActive(), kLoad);
        QCOMPARE(w.meldung(), u"Kein Zugriff auf Seite !!! Bitte Webadresse überprüfen."_s);
        QCOMPARE(w.timerUnload().interval(), 10000);
        QVERIFY(!w.websiteShown());
        QVERIFY(w.actions().isEmpty());
        QVERIFY(w.isVisible());
        w.TimerUnload_Timer();
        QVERIFY(!w.isVisible());
        QVERIFY(!w.timerUnload().isActive());
    }

    // Without a field map nothing is filled or clicked; a second later the page shows
    // for the manual login.
    void missingFieldMap() {
        Portal p;
        QFile::remove(p.fieldMap());
        OasisWebWindow& w = p.open(u"index.html"_s, Portal::demoLogin(), false);
        QTRY_COMPARE_WITH_TIMEOUT(w.meldung(), u"OASIS - Login FEHLER !!!"_s, kLoad);
        QVERIFY(w.websiteShown());
        QCOMPARE(w.actions(), (QStringList{u"fill"_s, u"click:"_s}));
        QCOMPARE(p.pageName(), u"index.html"_s);
        QCOMPARE(p.eval(u"document.forms.anmeldung.passwort.value"_s).toString(), QString());
    }

    // A page that raises alert and confirm around the login: answered at once, the
    // login goes on (confirm as the default button).
    void scriptDialogs() {
        Portal p;
        p.setPage(
            u"dialoge.html"_s,
            u"<p>Betriebsstättenkennung</p><form name=\"anmeldung\"><input name=\"betriebsstaettenkennung\">"
            u"<input name=\"mitarbeiterkennung\"><input name=\"passwort\"></form>"
            u"<button id=\"anmelden\" onclick=\"if(confirm('Wirklich anmelden?'))location.href='start.html';"
            u"\">Anmelden</button><script>alert('Willkommen');</script>"_s);
        OasisWebWindow& w = p.open(u"dialoge.html"_s, Portal::demoLogin(), false);
        QTRY_COMPARE_WITH_TIMEOUT(w.meldung(), u"OASIS - Login OK"_s, kLoad);
        QCOMPARE(w.answeredDialogs(),
                 (QStringList{u"alert: Willkommen"_s, u"confirm: Wirklich anmelden?"_s}));
        QCOMPARE(p.pageName(), u"start.html"_s);
    }

    // Login values go into the page exactly, whatever characters they hold.
    void loginValuesExact_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << u"demo"_s;
        QTest::newRow("quotes and backslashes") << u"a\"b'c\\d\\\"e"_s;
        QTest::newRow("script end and line separator") << u"x</script><b>\u2028y');alert(1);//"_s;
        QTest::newRow("umlauts") << u"Pässwörd€"_s;
    }
    void loginValuesExact() {
        QFETCH(QString, password);
        Portal p;
        // No button in the map: the fields keep what was filled in.
        p.setFieldMap(
            "[LOG]\r\nF=0\r\nU=betriebsstaettenkennung\r\nUN=mitarbeiterkennung\r\nPW=passwort\r\n");
        OasisWebWindow& w = p.open(u"index.html"_s, {u"BST \"1\""_s, u"001"_s, password}, false);
        QTRY_VERIFY_WITH_TIMEOUT(w.actions().size() == 2, kLoad);
        QCOMPARE(p.eval(u"document.forms[0].passwort.value"_s).toString(), password);
        QCOMPARE(p.eval(u"document.forms[0].betriebsstaettenkennung.value"_s).toString(), u"BST \"1\""_s);
        QVERIFY(w.answeredDialogs().isEmpty()); // nothing of the value ran as script
    }
};

KORVALO_PORTAL_TEST_MAIN(TestPortalWindow)
#include "tst_portal_window.moc"
