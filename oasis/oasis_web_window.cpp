/*
 * Shows the OASIS portal in a frameless modal window that starts as a small status panel in the
 * screen's top-left corner and grows to the whole available area once the page is to be seen. The
 * opener's inputs sit in hidden boxes. A quarter second after the first show, TimerStart hands
 * them to PortalEngine and navigates. Engine signals drive the rest: a submitted login starts
 * TimerProbs, which reads the page each second until no error text appears, and blocksOpened
 * starts TimerSperre, which watches for the block page. Closing stops the engine and every timer
 * before the dialog ends.
 */
#include "oasis/oasis_web_window.h"

#include "oasis/portal_engine.h"
#include "platform/browser_setup.h"

#include "io/local_folders.h"
#include "widgets/dialogs.h"
#include "widgets/picture_box.h"
#include "widgets/screen_area.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace korvalo {

namespace {

// Height of the strip above the browser that holds the close icon; the browser always starts below
// it.
constexpr int kTopStrip = 28;

} // namespace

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
    m_b = hiddenBox("B");
    m_bn = hiddenBox("BN");
    m_p = hiddenBox("P");
    m_p->setEchoMode(QLineEdit::Password);
    m_sperrenV = new QCheckBox(QStringLiteral("Sperren verwalten"), this);
    m_sperrenV->setObjectName(QStringLiteral("SperrenV"));
    m_sperrenV->hide();

    m_browser = new QWebEngineView(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    m_browser->hide();
    // The engine takes the browser view as its parent, so it is deleted with the window's widgets.
    m_engine = new PortalEngine(m_oasis2Ini, m_browser);
    // Toggling the hidden box keeps the engine's mode in step with manageBlocks(), which
    // loginOutcome reads.
    connect(m_sperrenV, &QCheckBox::toggled, m_engine, &PortalEngine::setManageBlocks);
    connect(m_engine, &PortalEngine::noAccess, this, [this] {
        setMeldung(QStringLiteral("Kein Zugriff auf Seite !!! Bitte Webadresse überprüfen."));
        // After a no-access page the window closes itself ten seconds later through TimerUnload.
        m_timerUnload.start();
    });
    connect(m_engine, &PortalEngine::loginPageShown, this,
            [this] { setMeldung(QStringLiteral("Login...")); });
    connect(m_engine, &PortalEngine::afterLoginShown, this, &OasisWebWindow::Show_Website);
    connect(m_engine, &PortalEngine::loginSubmitted, this, [this](bool complete) {
        // TimerProbs starts on every submitted login, complete or not; only loginOutcome stops it,
        // once the page shows no error text.
        m_timerProbs.start();
        // A login value missing: the operator completes the login by hand.
        if (!complete)
            Show_Website();
    });
    connect(m_engine, &PortalEngine::blocksOpened, this, [this] {
        // m_pollCount counts reads at step 3 that did not yet show the block page; each
        // blocksOpened starts that count again from zero.
        m_pollCount = 0;
        m_timerSperre.start();
    });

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

    // Each timer's name, interval in ms and handler; the timers are members, so they need no
    // parent.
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
    // The window takes just the panel's 360×72 size, placed at the top-left corner of the
    // available area.
    setGeometry(QRect(availableArea(this).topLeft(), m_picAbf->size()));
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
    // Stopping first keeps a late page load or script result from reaching the handlers of a
    // window being destroyed.
    m_engine->stop();
}

void OasisWebWindow::setRequest(const PortalRequest& request) {
    // The boxes are filled and the engine gets the login at once; TimerStart reads the boxes again
    // before navigating, so changes to them before then still count.
    m_loginSite->setText(request.access.address);
    m_b->setText(request.access.login.user);
    m_bn->setText(request.access.login.userNr);
    m_p->setText(request.access.login.password);
    m_sperrenV->setChecked(request.manageBlocks);
    m_engine->setLogin(request.access.login);
    m_engine->setManageBlocks(request.manageBlocks);
}

bool OasisWebWindow::manageBlocks() const {
    return m_sperrenV->isChecked();
}

QString OasisWebWindow::meldung() const {
    return m_meldung->text();
}

QStringList OasisWebWindow::answeredDialogs() const {
    return m_engine->answeredDialogs();
}

int OasisWebWindow::pageStep() const {
    return m_engine->pageStep();
}

const QString& OasisWebWindow::lastPageHtml() const {
    return m_engine->lastPageHtml();
}

const QStringList& OasisWebWindow::actions() const {
    return m_engine->actions();
}

int OasisWebWindow::pagesHandled() const {
    return m_engine->pagesHandled();
}

void OasisWebWindow::setMeldung(const QString& text) {
    m_meldung->setText(text);
    // Every status is kept in order, so statusHistory also holds texts that were later replaced.
    m_statusHistory << text;
}

void OasisWebWindow::TimerStart_Timer() {
    // Stopped at once, so each start gives exactly one navigation.
    m_timerStart.stop();
    setMeldung(QStringLiteral("Connecting..."));
    m_engine->setLogin({m_b->text(), m_bn->text(), m_p->text()});
    m_engine->navigate(m_loginSite->text());
    m_meldung->show();
}

void OasisWebWindow::TimerProbs_Timer() {
    Show_Website();
    m_engine->readPage([this](const QString& html) { loginOutcome(html); });
}

void OasisWebWindow::loginOutcome(const QString& html) {
    // An error text sets step -1 and leaves TimerProbs running, so the next tick reads the page
    // again; only a page without error text ends the check.
    const QString error = portalErrorText(html);
    if (!error.isEmpty()) {
        m_engine->setPageStep(-1);
        setMeldung(error);
        return;
    }
    m_timerProbs.stop();
    // In manage-blocks mode the status line is left as it is and only the website is shown.
    if (!manageBlocks()) {
        if (html.contains(portal_text::kAfterLogin)) {
            setMeldung(QStringLiteral("OASIS - Login OK"));
        } else {
            setMeldung(QStringLiteral("OASIS - Login FEHLER !!!"));
            // repaint paints the failure text now, because the hold that follows blocks the event
            // loop for 5000 ms.
            repaint();
            m_hold(kHoldAfterFailedLoginMs);
        }
    }
    Show_Website();
}

void OasisWebWindow::TimerSperre_Timer() {
    // Only step 3 reads the page; the read is asynchronous, so blockWatch decides on its result.
    if (m_engine->pageStep() == 3) {
        m_engine->readPage([this](const QString& html) { blockWatch(html); });
        return;
    }
    if (m_pollCount > 11)
        m_timerSperre.stop();
}

void OasisWebWindow::blockWatch(const QString& html) {
    // The step is checked again because it may have changed while the read was pending.
    if (m_engine->pageStep() == 3) {
        if (html.contains(portal_text::kBlockPage)) {
            // Step 0 once the block page is seen, so later page loads click the block element no
            // more.
            m_engine->setPageStep(0);
            m_timerSperre.stop();
            return;
        }
        ++m_pollCount;
    }
    // Past 11 (the twelfth read without the block page) the watch stops; the count is reset only
    // by blocksOpened or resetState.
    if (m_pollCount > 11)
        m_timerSperre.stop();
}

void OasisWebWindow::TimerUnload_Timer() {
    m_timerUnload.stop();
    Picture7_Click();
}

void OasisWebWindow::Show_Website() {
    // The whole available area of the screen, panels and task bars left free.
    const QRect area = availableArea(this);
    // An empty area leaves the window's geometry as it is, yet the browser still fills the window.
    if (!area.isEmpty())
        setGeometry(area);
    m_picAbf->hide();
    // The browser fills the window below kTopStrip: a 1920×1040 area gives it 1920×1012 at y 28.
    m_browser->setGeometry(0, kTopStrip, width(), height() - kTopStrip);
    m_browser->show();
    m_websiteShown = true;
    placeCloseIcon();
}

void OasisWebWindow::placeCloseIcon() {
    // The icon is 22 pixels square, 3 pixels from the top, so it sits centred in the 28-pixel
    // strip, 6 pixels from the right edge.
    const int size = kTopStrip - 6;
    m_picture7->setFixedSize(size, size);
    // While only the status panel shows, the icon lies outside the window.
    const int x = m_websiteShown ? width() - size - 6 : m_picAbf->width() + 10;
    m_picture7->move(x, 3);
    // Raised so the browser, shown later, does not cover it.
    m_picture7->raise();
}

void OasisWebWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Before the website shows, the window holds only the fixed-size panel, so nothing needs
    // placing again.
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
    m_engine->reset();
    m_pollCount = 0;
}

void OasisWebWindow::closeEvent(QCloseEvent* event) {
    // Every way of closing (the icon, TimerUnload, the window manager) ends here, and the dialog
    // always ends as Accepted.
    m_engine->stop();
    resetState();
    event->accept();
    done(QDialog::Accepted);
}

void openOasisWebWindow(QWidget* parent, const LocalFolders& folders, const PortalRequest& request) {
    // A browser that cannot start would end the console: the box says why instead.
    if (const QString problem = embeddedBrowserProblem(); !problem.isEmpty()) {
        Dialogs::error(parent, QStringLiteral("Fehler"), problem);
        return;
    }
    // The window lives only for the modal run; its destructor stops the engine once more after
    // closeEvent did.
    OasisWebWindow window(folders.oasis2Ini(), parent);
    window.setRequest(request);
    Dialogs::runModal(window);
}

void installOasisWebWindow() {
    // From then on openPortal passes its requests here instead of reporting that the portal cannot
    // be opened.
    setPortalOpener(openOasisWebWindow);
}

} // namespace korvalo
