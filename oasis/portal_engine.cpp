/*
 * Drives the OASIS portal in an embedded browser for its owner. A custom page answers script
 * dialogs silently and rejects certificate errors, and a profile script makes each subframe log a
 * marker once loaded, so frame loads and the view's loadFinished both reach pageCompleted.
 * pageCompleted reads the document and hands it to handlePage, which moves the page step and emits
 * signals, then fills and submits the login at step 1 or clicks the block element at step 3. Every
 * script goes through runScript, which drops the work once stop() was called or the engine is
 * gone.
 */
#include "oasis/portal_engine.h"

#include "io/profile_store.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace korvalo {

namespace {

// The marker the frame script logs; a console message with exactly this text counts as a frame
// load.
const QString kFrameLoaded = QStringLiteral("korvalo:frame-loaded");

// One profile for the run, kept in memory only: the portal's session lasts while the
// program runs, nothing of it is written to disk.
QWebEngineProfile* portalProfile() {
    // The QPointer turns null if the profile is deleted, and the next call then builds a new one.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        // A profile built without a storage name is off-the-record in Qt WebEngine, which keeps
        // the session in memory.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        // Frames tell when they have loaded, so their loads are handled like the page's.
        QWebEngineScript frames;
        frames.setName(QStringLiteral("korvalo-frames"));
        // Deferred injection runs the script after the document has loaded; the application world
        // keeps it apart from the page's own scripts.
        frames.setInjectionPoint(QWebEngineScript::Deferred);
        frames.setRunsOnSubFrames(true);
        frames.setWorldId(QWebEngineScript::ApplicationWorld);
        frames.setSourceCode(
            QStringLiteral("if (window !== window.top) console.log(%1);").arg(jsStringLiteral(kFrameLoaded)));
        profile->scripts()->insert(frames);
    }
    return profile;
}

} // namespace

// The page of the portal: its script dialogs are answered at once, as the Enter key
// would answer them, and never shown; certificate errors are refused.
class PortalPage : public QWebEnginePage {
public:
    PortalPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
        connect(this, &QWebEnginePage::certificateError, this,
                [](QWebEngineCertificateError error) { error.rejectCertificate(); });
    }

    QStringList answered;
    std::function<void()> frameLoaded;

protected:
    void javaScriptAlert(const QUrl&, const QString& msg) override {
        answered << QStringLiteral("alert: ") + msg;
    }
    bool javaScriptConfirm(const QUrl&, const QString& msg) override {
        answered << QStringLiteral("confirm: ") + msg;
        return true; // the default button "OK"
    }
    bool javaScriptPrompt(const QUrl&, const QString& msg, const QString& defaultValue,
                          QString* result) override {
        answered << QStringLiteral("prompt: ") + msg;
        // The prompt's default is returned only when the engine supplies a result slot.
        if (result)
            *result = defaultValue;
        return true;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        // frameLoaded is cleared by stop(), so a frame that loads after stopping starts nothing.
        if (message == kFrameLoaded && frameLoaded)
            frameLoaded();
    }
};

PortalEngine::PortalEngine(QString oasis2Ini, QWebEngineView* view)
    : QObject(view), m_oasis2Ini(std::move(oasis2Ini)), m_view(view) {
    m_page = new PortalPage(portalProfile(), view);
    view->setPage(m_page);
    // Handled whether the load succeeded or not; handlePage skips an empty text.
    connect(view, &QWebEngineView::loadFinished, this, [this](bool) { pageCompleted(); });
    m_page->frameLoaded = [this] { pageCompleted(); };
}

PortalEngine::~PortalEngine() {
    stop();
}

void PortalEngine::stop() {
    m_stopped = true;
    m_page->frameLoaded = nullptr;
}

void PortalEngine::reset() {
    m_pageStep = 0;
    m_lastPageHtml.clear();
}

QStringList PortalEngine::answeredDialogs() const {
    return m_page->answered;
}

QString PortalEngine::mapValue(const QString& section, const QString& key, const QString& fallback) const {
    return ProfileStore::Read_Profile(m_oasis2Ini, section, key, fallback);
}

PortalFieldMap PortalEngine::fieldMap() const {
    auto read = [this](const char* section, const char* key, const QString& fallback) {
        return mapValue(QString::fromLatin1(section), QString::fromLatin1(key), fallback);
    };
    PortalFieldMap map;
    map.form = read("LOG", "F", QStringLiteral("2"));
    map.userField = read("LOG", "U", {});
    map.userNrField = read("LOG", "UN", {});
    map.passwordField = read("LOG", "PW", {});
    map.loginButton = read("LOG", "B", {});
    map.blocksElement = read("SPERRE", "BN", {});
    return map;
}

void PortalEngine::navigate(const QString& address) {
    m_view->setUrl(QUrl::fromUserInput(address));
    // Step 1 before the first page arrives, so that page gets the login even if its text matches
    // neither login marker.
    m_pageStep = 1;
}

void PortalEngine::runScript(const QString& script, std::function<void(const QVariant&)> then) {
    if (m_stopped)
        return;
    if (!then) {
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
        return;
    }
    // The QPointer guards the engine's lifetime, since the result may arrive after the engine was
    // deleted.
    QPointer<PortalEngine> self(this);
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [self, then = std::move(then)](const QVariant& result) {
                              if (self && !self->m_stopped)
                                  then(result);
                          });
}

void PortalEngine::readPage(std::function<void(const QString&)> then) {
    runScript(readPageScript(), [this, then = std::move(then)](const QVariant& result) {
        // The text is stored before then runs, so lastPageHtml matches the page the callback sees.
        m_lastPageHtml = result.toString();
        then(m_lastPageHtml);
    });
}

void PortalEngine::click(const QString& idOrName, std::function<void(bool)> then) {
    // The click is recorded even when the element is missing or the engine is stopped.
    m_actions << QStringLiteral("click:") + idOrName;
    if (!then) {
        runScript(clickScript(idOrName));
        return;
    }
    runScript(clickScript(idOrName),
              [then = std::move(then)](const QVariant& result) { then(result.toBool()); });
}

void PortalEngine::pageCompleted() {
    if (m_stopped)
        return;
    readPage([this](const QString& html) { handlePage(html); });
}

void PortalEngine::handlePage(const QString& html) {
    // An empty read, such as an invalid script result, counts as no page: nothing is counted or
    // emitted.
    if (html.isEmpty())
        return;
    ++m_pagesHandled;
    if (html.contains(portal_text::kNoAccess)) {
        Q_EMIT noAccess();
        Q_EMIT pageHandled(html);
        return;
    }
    if (html.contains(portal_text::kLoginPage1) || html.contains(portal_text::kLoginPage2)) {
        m_pageStep = 1;
        Q_EMIT loginPageShown();
    }
    // A page can match both login and post-login markers; this check comes second, so its step
    // wins.
    if (html.contains(portal_text::kAfterLogin)) {
        m_pageStep = m_manageBlocks ? 3 : 0;
        Q_EMIT afterLoginShown();
    }
    // A receiver of the signals above may have stopped the engine; then nothing is filled or
    // clicked.
    if (m_stopped)
        return;
    if (m_pageStep == 1) {
        const PortalFieldMap map = fieldMap();
        m_actions << QStringLiteral("fill");
        // Fill and click are both sent without waiting for each other's result.
        runScript(fillLoginScript(map, m_login.user, m_login.userNr, m_login.password));
        click(map.loginButton);
        const bool complete =
            !m_login.user.isEmpty() && !m_login.userNr.isEmpty() && !m_login.password.isEmpty();
        // A complete login with block management gives step 3, so the next page's load clicks the
        // block element; an incomplete one gives 0, so reloads leave the operator's own typing
        // alone.
        m_pageStep = complete && m_manageBlocks ? 3 : 0;
        Q_EMIT loginSubmitted(complete);
    } else if (m_pageStep == 3) {
        // Every page handled at step 3 clicks again until the owner changes the step.
        click(fieldMap().blocksElement);
        Q_EMIT blocksOpened();
    }
    Q_EMIT pageHandled(html);
}

} // namespace korvalo
