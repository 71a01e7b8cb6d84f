/*
 * Logs into the OASIS portal in an embedded browser inside a frameless modal window and, when
 * asked, goes on to block management. The window opens as a small status panel in the screen's
 * corner, and a timer starts the first navigation. Every finished load of the page or of a
 * subframe reads the HTML into handlePage, where the step value decides the action: 1 fills and
 * submits the login, 3 opens block management, 0 leaves nothing to do and -1 marks a portal error.
 * Further timers poll the login result, poll for the block page and close the window after a
 * no-access page. Closing stops every timer and makes late script results be ignored.
 */
#include "oasis/portal_window.h"

#include "core/localfolders.h"
#include "core/profilestore.h"
#include "widgets/dialogs.h"
#include "widgets/title_strip.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace korvalo {

namespace {

// Height of the top strip that holds the close icon; the browser starts below it.
constexpr int kTopStrip = 28;
// The console text the frame script logs; PortalPage turns it into a frameLoaded call.
const QString kFrameLoaded = QStringLiteral("korvalo:frame-loaded");

// One profile for the run, kept in memory only: the portal's session lasts while the
// console runs, nothing of it is written to disk.
QWebEngineProfile* portalProfile() {
    // QPointer becomes null if the profile is ever deleted, so the next call builds a new one;
    // because it is parented to the application, it otherwise lasts the run.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance());
        // Frames tell when they have loaded, so their loads are handled like the page's.
        QWebEngineScript frames;
        frames.setName(QStringLiteral("korvalo-frames"));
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

// The page of the portal window: its script dialogs are answered at once, as the
// Enter key would answer them, and never shown; certificate errors are refused.
class PortalPage : public QWebEnginePage {
public:
    // Every certificate error is rejected, so a site with a bad certificate does not load.
    PortalPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
        connect(this, &QWebEnginePage::certificateError, this,
                [](QWebEngineCertificateError error) { error.rejectCertificate(); });
    }

    // Each answered dialog as its kind and text, e.g. "confirm: " plus the message;
    // answeredDialogs returns them.
    QStringList answered;
    // The window sets this to pageCompleted and clears it in its destructor.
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
        // A prompt is accepted with its default value, as pressing Enter would.
        if (result)
            *result = defaultValue;
        return true;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        // Only the exact text the frame script logs triggers a call; any other console output is
        // dropped.
        if (message == kFrameLoaded && frameLoaded)
            frameLoaded();
    }
};

OasisWebWindow::OasisWebWindow(const QString& oasis2Ini, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), m_oasis2Ini(oasis2Ini),
      m_hold([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }) {
    setObjectName(QStringLiteral("OASISWeb"));
    setWindowTitle(QStringLiteral("OASIS Web"));
    setModal(true);

    // The inputs: kept in hidden boxes, as the opener fills them.
    auto hiddenBox = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->hide();
        return box;
    };
    m_loginSite = hiddenBox("LoginSite");
    // B, BN and P hold user, user number and password; setRequest fills them and handlePage reads
    // them.
    m_b = hiddenBox("B");
    m_bn = hiddenBox("BN");
    m_p = hiddenBox("P");
    m_p->setEchoMode(QLineEdit::Password);
    m_sperrenV = new QCheckBox(QStringLiteral("Sperren verwalten"), this);
    m_sperrenV->setObjectName(QStringLiteral("SperrenV"));
    m_sperrenV->hide();

    m_browser = new QWebEngineView(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    m_page = new PortalPage(portalProfile(), m_browser);
    m_browser->setPage(m_page);
    m_browser->hide();
    // Main page loads and subframe loads both end in pageCompleted, so a page with frames is read
    // and handled once per load.
    connect(m_browser, &QWebEngineView::loadFinished, this, [this](bool) { pageCompleted(); });
    m_page->frameLoaded = [this] { pageCompleted(); };

    // The status panel at the top left; the window has its size while it shows.
    m_picAbf = new QFrame(this);
    m_picAbf->setObjectName(QStringLiteral("PicAbf"));
    m_picAbf->setFrameShape(QFrame::Box);
    m_picAbf->setAutoFillBackground(true);
    m_picAbf->setFixedSize(360, 72);
    auto* panel = new QVBoxLayout(m_picAbf);
    auto* caption = new QLabel(QStringLiteral("OASIS Web"), m_picAbf);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    panel->addWidget(caption);
    m_meldung = new QLabel(m_picAbf);
    m_meldung->setObjectName(QStringLiteral("Meldung"));
    m_meldung->setWordWrap(true);
    m_meldung->hide();
    panel->addWidget(m_meldung, 1);

    m_picture7 = new PictureBox(PictureBox::Symbol::Close, this);
    m_picture7->setObjectName(QStringLiteral("Picture7"));
    m_picture7->setToolTip(QStringLiteral("Schließen"));
    connect(m_picture7, &PictureBox::clicked, this, &OasisWebWindow::Picture7_Click);

    // Intervals are in milliseconds. None of the timers starts here; each is started by the step
    // that needs it.
    const struct {
        QTimer* timer;
        const char* name;
        int interval;
        void (OasisWebWindow::*handler)();
    } timers[] = {
        {&m_timerStart, "TimerStart", 250, &OasisWebWindow::TimerStart_Timer},
        {&m_timerProbs, "TimerProbs", 1000, &OasisWebWindow::TimerProbs_Timer},
        {&m_timerSperre, "TimerSperre", 500, &OasisWebWindow::TimerSperre_Timer},
        {&m_timerUnload, "TimerUnload", 10000, &OasisWebWindow::TimerUnload_Timer},
    };
    for (const auto& t : timers) {
        t.timer->setObjectName(QString::fromLatin1(t.name));
        t.timer->setInterval(t.interval);
        connect(t.timer, &QTimer::timeout, this, t.handler);
    }

    // Opening: the panel at the top left, the window of its size in the screen's corner.
    m_picAbf->move(0, 0);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint corner = screen ? screen->geometry().topLeft() : QPoint();
    // The window starts at 360 by 72, exactly the panel, at the primary screen's top-left, or at
    // 0,0 when there is no screen.
    setGeometry(QRect(corner, m_picAbf->size()));
    placeCloseIcon();
}

void OasisWebWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The first navigation runs once, a moment after the window opens.
    if (!m_opened) {
        m_opened = true;
        m_timerStart.start();
    }
}

OasisWebWindow::~OasisWebWindow() {
    // Pending script results return early on m_closing, and a frame message that arrives during
    // teardown calls nothing.
    m_closing = true;
    m_page->frameLoaded = nullptr;
}

void OasisWebWindow::setRequest(const PortalRequest& request) {
    m_loginSite->setText(request.access.address);
    m_b->setText(request.access.login.user);
    m_bn->setText(request.access.login.userNr);
    m_p->setText(request.access.login.password);
    m_sperrenV->setChecked(request.manageBlocks);
}

bool OasisWebWindow::manageBlocks() const {
    return m_sperrenV->isChecked();
}

QString OasisWebWindow::meldung() const {
    return m_meldung->text();
}

QStringList OasisWebWindow::answeredDialogs() const {
    return m_page->answered;
}

void OasisWebWindow::setMeldung(const QString& text) {
    m_meldung->setText(text);
    m_statusHistory << text;
}

PortalFieldMap OasisWebWindow::fieldMap() const {
    auto read = [this](const char* section, const char* key, const QString& fallback) {
        return ProfileStore::Read_Profile(m_oasis2Ini, QString::fromLatin1(section), QString::fromLatin1(key),
                                          fallback);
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

void OasisWebWindow::readPage(std::function<void(const QString&)> then) {
    // The result arrives later: the QPointer catches a window that was already deleted, and
    // m_closing one that is closing.
    QPointer<OasisWebWindow> self(this);
    m_page->runJavaScript(readPageScript(), QWebEngineScript::ApplicationWorld,
                          [self, then = std::move(then)](const QVariant& result) {
                              if (!self || self->m_closing)
                                  return;
                              // Each read replaces m_lastPageHtml before the handler runs.
                              self->m_lastPageHtml = result.toString();
                              then(self->m_lastPageHtml);
                          });
}

void OasisWebWindow::click(const QString& idOrName) {
    // The click result is not awaited; m_actions only records what was tried.
    m_actions << QStringLiteral("click:") + idOrName;
    m_page->runJavaScript(clickScript(idOrName), QWebEngineScript::ApplicationWorld);
}

void OasisWebWindow::TimerStart_Timer() {
    m_timerStart.stop();
    setMeldung(QStringLiteral("Connecting..."));
    // An address without a scheme is accepted. Step 1 is set so the first page that finishes
    // loading gets the login filled, even when its text matches no login marker.
    m_browser->setUrl(QUrl::fromUserInput(m_loginSite->text()));
    m_pageStep = 1;
    m_meldung->show();
}

void OasisWebWindow::pageCompleted() {
    if (m_closing)
        return;
    readPage([this](const QString& html) { handlePage(html); });
}

void OasisWebWindow::handlePage(const QString& html) {
    // An empty read, from a page without a document element, changes and counts nothing.
    if (html.isEmpty())
        return;
    ++m_pagesHandled;
    if (html.contains(portal_text::kNoAccess)) {
        setMeldung(QStringLiteral("Kein Zugriff auf Seite !!! Bitte Webadresse überprüfen."));
        // No further steps run for this page; the unload timer closes the window 10 s later.
        m_timerUnload.start();
        return;
    }
    if (html.contains(portal_text::kLoginPage1) || html.contains(portal_text::kLoginPage2)) {
        setMeldung(QStringLiteral("Login..."));
        // Every login page, including one shown again after a failed login, restarts step 1.
        m_pageStep = 1;
    }
    if (html.contains(portal_text::kAfterLogin)) {
        Show_Website();
        // Example: with block management asked, the after-login page sets step 3, and the branch
        // below clicks the blocks element on this same page.
        m_pageStep = manageBlocks() ? 3 : 0;
    }
    const PortalFieldMap map = fieldMap();
    if (m_pageStep == 1) {
        m_actions << QStringLiteral("fill");
        m_page->runJavaScript(fillLoginScript(map, m_b->text(), m_bn->text(), m_p->text()),
                              QWebEngineScript::ApplicationWorld);
        click(map.loginButton);
        m_timerProbs.start();
        // If any credential is empty, the login is left to the user: step 0, and the site is shown
        // at once. Otherwise the next step is taken before the probe timer confirms the login.
        if (m_b->text().isEmpty() || m_bn->text().isEmpty() || m_p->text().isEmpty()) {
            m_pageStep = 0;
            Show_Website();
        } else {
            m_pageStep = manageBlocks() ? 3 : 0;
        }
    } else if (m_pageStep == 3) {
        // The poll count starts over with each click, giving the block page up to twelve reads.
        click(fieldMap().blocksElement);
        m_pollCount = 0;
        m_timerSperre.start();
    }
}

void OasisWebWindow::TimerProbs_Timer() {
    // The site is spread over the screen on each probe, once per second until an outcome.
    Show_Website();
    readPage([this](const QString& html) { loginOutcome(html); });
}

void OasisWebWindow::loginOutcome(const QString& html) {
    const QString error = portalErrorText(html);
    if (!error.isEmpty()) {
        // Step -1 stops handlePage from filling or clicking. The probe timer keeps running, so the
        // page is read again each second and the error text stays current.
        m_pageStep = -1;
        setMeldung(error);
        return;
    }
    m_timerProbs.stop();
    // With block management asked, no login message is set; blockWatch follows instead.
    if (!manageBlocks()) {
        if (html.contains(portal_text::kAfterLogin)) {
            setMeldung(QStringLiteral("OASIS - Login OK"));
        } else {
            setMeldung(QStringLiteral("OASIS - Login FEHLER !!!"));
            // The window repaints first so the failure text is on screen before m_hold blocks the
            // thread for kHoldAfterFailedLoginMs.
            repaint();
            m_hold(kHoldAfterFailedLoginMs);
        }
    }
    Show_Website();
}

void OasisWebWindow::TimerSperre_Timer() {
    if (m_pageStep == 3) {
        readPage([this](const QString& html) { blockWatch(html); });
        return;
    }
    // Outside step 3, the timer stops only once more than eleven misses are counted.
    if (m_pollCount > 11)
        m_timerSperre.stop();
}

void OasisWebWindow::blockWatch(const QString& html) {
    if (m_pageStep == 3) {
        if (html.contains(portal_text::kBlockPage)) {
            m_pageStep = 0;
            m_timerSperre.stop();
            return;
        }
        ++m_pollCount;
    }
    // Each read result without the block page counts one miss; the twelfth miss stops polling,
    // about six seconds at 500 ms.
    if (m_pollCount > 11)
        m_timerSperre.stop();
}

void OasisWebWindow::TimerUnload_Timer() {
    m_timerUnload.stop();
    Picture7_Click();
}

void OasisWebWindow::Show_Website() {
    // Uses the screen the window is on, else the primary screen; with neither, only the panel and
    // browser change.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        // Full width, and the height less 42 px but at least 200: a 1920 by 1080 screen gives 1920
        // by 1038.
        setGeometry(area.x(), area.y(), area.width(), qMax(200, area.height() - 42));
    }
    m_picAbf->hide();
    m_browser->setGeometry(0, kTopStrip, width(), height() - kTopStrip);
    m_browser->show();
    m_websiteShown = true;
    placeCloseIcon();
}

void OasisWebWindow::placeCloseIcon() {
    // A 22 px icon 3 px from the top, centred in the 28 px strip.
    const int size = kTopStrip - 6;
    m_picture7->setFixedSize(size, size);
    // While only the status panel shows, the icon lies outside the window.
    const int x = m_websiteShown ? width() - size - 6 : m_picAbf->width() + 10;
    m_picture7->move(x, 3);
    m_picture7->raise();
}

void OasisWebWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Before Show_Website the browser is hidden and the panel fixes the size, so there is nothing
    // to lay out.
    if (m_websiteShown) {
        m_browser->setGeometry(0, kTopStrip, width(), height() - kTopStrip);
        placeCloseIcon();
    }
}

void OasisWebWindow::Picture7_Click() {
    close();
}

void OasisWebWindow::resetState() {
    for (QTimer* t : {&m_timerStart, &m_timerProbs, &m_timerSperre, &m_timerUnload})
        t->stop();
    m_pageStep = 0;
    m_pollCount = 0;
    m_lastPageHtml.clear();
}

void OasisWebWindow::closeEvent(QCloseEvent* event) {
    // m_closing is set first, so script results already on their way return without touching the
    // step state.
    m_closing = true;
    resetState();
    event->accept();
    // Ends the modal run with Accepted whatever the outcome.
    done(QDialog::Accepted);
}

void installOasisWebWindow() {
    setPortalOpener([](QWidget* parent, const LocalFolders& folders, const PortalRequest& request) {
        // The window lives on the stack only for the modal run, so every opening builds a fresh
        // one that starts at the status panel.
        OasisWebWindow window(folders.oasis2Ini(), parent);
        window.setRequest(request);
        Dialogs::runModal(window);
    });
}

} // namespace korvalo
