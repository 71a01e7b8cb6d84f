/*
 * Runs one agent job in a window with an embedded browser. After start(), the code waits for the
 * job file's bytes to settle, reads the job and blanks the stored password. It then logs into the
 * portal through PortalEngine and, for guest jobs, opens the mapped form, fills it and reads it
 * back. A phase field guards the engine signals, timer ticks and script replies, so answers that
 * arrive after finish() or endForTakeover() are ignored. finish() writes the outcome back to the
 * job file, and m_busy keeps page reads and scripts to one at a time unless one hangs past
 * kBusyLimitMs.
 */
#include "oasis/agent/oasis_agent_window.h"

#include "oasis/agent_job.h"
#include "oasis/portal_engine.h"
#include "oasis/portal_script.h"
#include "platform/single_instance.h"
#include "platform/user_name.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace korvalo {

namespace {

// This result is written to the job file when the window is closed during login or form opening.
const QString kAborted = QStringLiteral("Abgebrochen");

// A read of the page that never answers (the page went away meanwhile) does not hold
// the agent up longer than this.
constexpr qint64 kBusyLimitMs = 3000;
// How long a failed load must stand alone before the portal counts as unreachable.
constexpr int kLoadFailureSettleMs = 1500;

// Linear lookup of a [DATEN] value by key; an absent key gives an empty string, which checkValues
// then expects the form field to hold.
QString guestValue(const AgentJob& job, const QString& key) {
    for (const auto& [k, v] : job.guest) {
        if (k == key)
            return v;
    }
    return {};
}

} // namespace

OasisAgentWindow::OasisAgentWindow(const LocalFolders& folders, AgentTimings timings, QWidget* parent)
    : QWidget(parent, Qt::Window), m_file(folders.file(u"OASISToDoM.INI")), m_timings(timings) {
    setObjectName(QStringLiteral("OASISAgent"));
    setWindowTitle(QStringLiteral("OASIS-Agent"));
    // Closing only hides the window; main() keeps it on the stack, so Qt must not delete it on
    // close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // m_clock is the single time base: settle times, deadlines and busy times are all milliseconds
    // of m_clock.elapsed().
    m_clock.start();

    m_browser = new QWebEngineView(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    // The engine works on this browser view and gets the oasis2.ini path; the mapValue() lookups
    // for the form map and page messages go through it.
    m_engine = new PortalEngine(folders.oasis2Ini(), m_browser);

    // The status line under the portal: the job on the left, what the agent does on
    // the right.
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Statuszeile"));
    line->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(8, 3, 8, 3);
    m_auftrag = new QLabel(line);
    m_auftrag->setObjectName(QStringLiteral("Auftrag"));
    QFont bold = m_auftrag->font();
    bold.setBold(true);
    m_auftrag->setFont(bold);
    m_meldung = new QLabel(line);
    m_meldung->setObjectName(QStringLiteral("Meldung"));
    m_meldung->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_meldung->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_auftrag);
    row->addWidget(m_meldung, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_browser, 1);
    layout->addWidget(line);

    // The settle poll runs only while Settling and the tick only in LoggingIn and Opening;
    // finish() and endForTakeover() stop both.
    m_settleTimer.setInterval(m_timings.settlePoll);
    connect(&m_settleTimer, &QTimer::timeout, this, &OasisAgentWindow::settleTick);
    m_tickTimer.setInterval(m_timings.tick);
    connect(&m_tickTimer, &QTimer::timeout, this, &OasisAgentWindow::tick);

    // noAccess counts only while logging in or opening the form; in other phases it is ignored.
    connect(m_engine, &PortalEngine::noAccess, this, [this] {
        if (m_phase == Phase::LoggingIn || m_phase == Phase::Opening)
            finish(portal_text::kNoAccess.toString());
    });
    connect(m_engine, &PortalEngine::loginPageShown, this, [this] {
        if (m_phase != Phase::LoggingIn)
            return;
        // Any login page shows that the portal answered, which disarms the unreachable check in
        // the loadFinished handler.
        m_portalSeen = true;
        // The login goes in once; a login page after it is the portal's answer.
        if (m_loginSubmitted)
            m_engine->setPageStep(0);
        else
            setMeldung(QStringLiteral("Anmeldung..."));
    });
    connect(m_engine, &PortalEngine::loginSubmitted, this, [this](bool) {
        if (m_phase != Phase::LoggingIn)
            return;
        m_loginSubmitted = true;
        setMeldung(QStringLiteral("Anmeldung wird geprüft..."));
    });
    connect(m_engine, &PortalEngine::afterLoginShown, this, &OasisAgentWindow::loggedIn);
    // Each page the engine handles triggers an immediate tick, so the agent reacts without waiting
    // for the tick timer.
    connect(m_engine, &PortalEngine::pageHandled, this, [this](const QString&) { tick(); });
    // A first page that does not load: the portal is not reachable, unless another
    // load follows at once (a page that sends the browser on before it has loaded).
    connect(m_browser, &QWebEngineView::loadStarted, this, [this] { ++m_loadsStarted; });
    // A failed load arms a check with the load count at that moment; for example, with count 1
    // captured and a redirect starting load 2 within kLoadFailureSettleMs, the counts differ and
    // nothing happens. The job ends as unreachable only when no new load has started, the phase is
    // still LoggingIn and no portal page was seen.
    connect(m_browser, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (ok || m_phase != Phase::LoggingIn || m_portalSeen)
            return;
        const int loads = m_loadsStarted;
        QTimer::singleShot(kLoadFailureSettleMs, this, [this, loads] {
            if (m_phase == Phase::LoggingIn && !m_portalSeen && m_loadsStarted == loads)
                finish(QStringLiteral("Portal nicht erreichbar: ") + m_job.access.address);
        });
    });

    // At construction m_kind is still empty, so the label shows the generic job text until
    // takeJob() reads the file.
    describeJob();
}

OasisAgentWindow::~OasisAgentWindow() {
    m_engine->stop();
}

QString OasisAgentWindow::meldung() const {
    return m_meldung->text();
}

void OasisAgentWindow::setMeldung(const QString& text, bool error) {
    m_meldung->setText(text);
    // Error texts get an error style; any other text clears it again.
    m_meldung->setStyleSheet(error ? QStringLiteral("color:#b00000;font-weight:bold") : QString());
    // Every text shown is appended in order, repeats included.
    m_statusHistory << text;
}

// Builds the left-hand label from m_kind. Guest kinds add their non-empty NN, VN and GEB values
// joined by commas, an unknown kind is shown as it stands, and RUN gets a fixed text.
void OasisAgentWindow::describeJob() {
    QString text;
    if (m_kind.isEmpty())
        text = QStringLiteral("OASIS-Auftrag");
    else if (m_kind == agentjob::kRun)
        text = QStringLiteral("Auftrag: Anmeldung");
    else if (m_kind == agentjob::kQuery || m_kind == agentjob::kBlock) {
        text = m_kind == agentjob::kQuery ? QStringLiteral("Auftrag: Abfrage")
                                          : QStringLiteral("Auftrag: Sperre");
        QStringList who;
        for (const char* key : {"NN", "VN", "GEB"}) {
            const QString v = guestValue(m_job, QString::fromLatin1(key));
            if (!v.isEmpty())
                who << v;
        }
        if (!who.isEmpty())
            text += QStringLiteral(" - ") + who.join(QStringLiteral(", "));
    } else
        text = QStringLiteral("Auftrag: ") + m_kind;
    m_auftrag->setText(text);
}

QString OasisAgentWindow::formWhat() const {
    // Every kind other than SPERRE is named as the query form; it is used only after sectionFor()
    // accepted the kind.
    return m_kind == agentjob::kBlock ? QStringLiteral("Sperrformular") : QStringLiteral("Abfrageformular");
}

void OasisAgentWindow::start() {
    // start() runs once; a call in any later phase does nothing.
    if (m_phase != Phase::Idle)
        return;
    m_phase = Phase::Settling;
    setMeldung(QStringLiteral("Auftrag wird gelesen..."));
    // m_settleSince moves on each change of the bytes, while m_settleStart stays fixed as the base
    // for the settleMax cap.
    m_settleBytes = m_file.bytes();
    m_settleStart = m_settleSince = m_clock.elapsed();
    m_settleTimer.start();
}

void OasisAgentWindow::settleTick() {
    const qint64 now = m_clock.elapsed();
    const QByteArray bytes = m_file.bytes();
    if (bytes != m_settleBytes) {
        m_settleBytes = bytes;
        m_settleSince = now;
    }
    // Settled means non-empty bytes unchanged for m_timings.settle. For example, with settle 500
    // and settleMax 5000, a file last changed at 1200 is taken at the first poll at or after 1700,
    // while a file still missing at 5000 is taken anyway and ends with no portal address.
    const bool settled = !bytes.isEmpty() && now - m_settleSince >= m_timings.settle;
    if (settled || now - m_settleStart >= m_timings.settleMax) {
        m_settleTimer.stop();
        takeJob();
    }
}

void OasisAgentWindow::takeJob() {
    m_job = m_file.read();
    m_kind = m_job.kind;
    // The password stays in memory only.
    m_file.blankPassword();
    // The state is written after the read and the blanking, so the job values are already held in
    // m_job when the console sees the job as running.
    m_file.setState(agentjob::kStateRunning);
    describeJob();
    // A missing or blank address ends the job here, and finish() writes that result to the file.
    if (m_job.access.address.trimmed().isEmpty()) {
        finish(QStringLiteral("Keine Portaladresse im Auftrag"));
        return;
    }
    m_phase = Phase::LoggingIn;
    // The login deadline counts from now; loginTick ends the job once m_clock passes it.
    m_deadline = m_clock.elapsed() + m_timings.login;
    setMeldung(QStringLiteral("Verbindung zu OASIS wird aufgebaut..."));
    m_engine->setLogin(m_job.access.login);
    m_engine->setManageBlocks(false);
    // From here the engine's signals and the tick timer drive loginTick until the after-login page
    // appears.
    m_engine->navigate(m_job.access.address);
    m_tickTimer.start();
}

void OasisAgentWindow::loggedIn() {
    if (m_phase != Phase::LoggingIn)
        return;
    // loggedIn() is reached both from afterLoginShown and from loginTick; the phase check above
    // makes any later call a no-op.
    m_portalSeen = true;
    // The kind and the guest once more: the console completes a guest job only after
    // the agent has started.
    const AgentJob now = m_file.read();
    // Only the kind and the guest data are taken from the re-read; the access data in memory keep
    // the password that the file no longer holds.
    m_kind = now.kind;
    m_job.guest = now.guest;
    describeJob();
    if (m_kind == agentjob::kRun) {
        finish(agentjob::kResultOk);
        return;
    }
    const QString section = AgentFormMap::sectionFor(m_kind);
    if (section.isEmpty()) {
        finish(QStringLiteral("Unbekannter Auftrag: ") + m_kind);
        return;
    }
    m_form = AgentFormMap::read(
        section, [this](const QString& s, const QString& k) { return m_engine->mapValue(s, k); });
    // With no form or no mapped field there is nothing to fill, so the job fails and names the
    // section.
    if (m_form.form.isEmpty() || m_form.fields.isEmpty()) {
        finish(QStringLiteral("oasis2.ini: Formular und Felder in [%1] fehlen").arg(section));
        return;
    }
    m_phase = Phase::Opening;
    m_deadline = m_clock.elapsed() + m_timings.form;
    // The opener clicks restart from the first, and m_formSeen is cleared; m_formSeen later
    // chooses which timeout message is given.
    m_nextOpener = 0;
    m_formSeen = false;
    setMeldung(formWhat() + QStringLiteral(" wird geöffnet..."));
    // m_busy is cleared so the direct tick() below reads the page now; a login-phase read still
    // pending then lands in formTick, because its reply is routed by the phase at the time it
    // arrives.
    m_busy = false;
    tick();
}

void OasisAgentWindow::tick() {
    if (m_phase != Phase::LoggingIn && m_phase != Phase::Opening)
        return;
    const qint64 now = m_clock.elapsed();
    // A pending read blocks new ones only until kBusyLimitMs has passed; a read sent at 10000 ms
    // and unanswered at 13000 ms counts as lost, and a new one starts.
    if (m_busy && now - m_busySince < kBusyLimitMs)
        return;
    m_busy = true;
    m_busySince = now;
    m_engine->readPage([this](const QString& html) {
        m_busy = false;
        if (m_phase == Phase::LoggingIn)
            loginTick(html);
        else if (m_phase == Phase::Opening)
            formTick(html);
    });
}

void OasisAgentWindow::loginTick(const QString& html) {
    // The order of checks matters: the after-login text wins over an error text, which wins over
    // the login-page message, and the deadline is checked last.
    if (html.contains(portal_text::kAfterLogin)) {
        loggedIn();
        return;
    }
    const QString error = portalErrorText(html);
    if (!error.isEmpty()) {
        failWithPageMessage(error);
        return;
    }
    const bool loginPage = html.contains(portal_text::kLoginPage1) || html.contains(portal_text::kLoginPage2);
    // While the login page stands after the login was sent, each tick asks for its message; only a
    // non-empty message ends the job, and finish() ignores a second call, so the deadline check
    // below may run alongside it.
    if (m_loginSubmitted && loginPage) {
        // The login page after the login: what the portal says there is the outcome.
        const QString selector = m_engine->mapValue(QStringLiteral("LOG"), QStringLiteral("M"));
        m_engine->runScript(pageMessageScript(selector), [this](const QVariant& message) {
            if (m_phase == Phase::LoggingIn && !message.toString().isEmpty())
                finish(message.toString());
        });
    }
    if (m_clock.elapsed() > m_deadline)
        finish(m_loginSubmitted ? QStringLiteral("Keine Antwort von OASIS auf die Anmeldung")
                                : QStringLiteral("Keine Anmeldeseite gefunden"));
}

void OasisAgentWindow::failWithPageMessage(const QString& prefix) {
    const QString selector = m_engine->mapValue(QStringLiteral("LOG"), QStringLiteral("M"));
    // m_busy holds off new reads while the scripts run; the callbacks never clear it, because each
    // path ends in finish().
    m_busy = true;
    m_busySince = m_clock.elapsed();
    m_engine->runScript(pageMessageScript(selector), [this, prefix](const QVariant& message) {
        const QString text = message.toString();
        if (!text.isEmpty()) {
            finish(prefix + QStringLiteral(": ") + text);
            return;
        }
        // Without a page message, the page heading is the fallback; with neither, the prefix alone
        // is the result.
        m_engine->runScript(pageHeadingScript(), [this, prefix](const QVariant& heading) {
            const QString h = heading.toString();
            finish(h.isEmpty() ? prefix : prefix + QStringLiteral(": ") + h);
        });
    });
}

void OasisAgentWindow::formTick(const QString& html) {
    // A no-access text or an error page ends the job before the deadline is looked at, so the
    // portal's own reason is reported rather than a timeout.
    if (html.contains(portal_text::kNoAccess)) {
        finish(portal_text::kNoAccess.toString());
        return;
    }
    const QString error = portalErrorText(html);
    if (!error.isEmpty()) {
        failWithPageMessage(error);
        return;
    }
    if (m_clock.elapsed() > m_deadline) {
        // m_missing holds the keys from the last read-back, so the timeout names exactly the
        // fields that still did not match.
        finish(m_formSeen ? QStringLiteral("Felder nicht gefunden: ") + m_missing.join(QStringLiteral(", "))
                          : formWhat() + QStringLiteral(" nicht gefunden"));
        return;
    }
    // Each pair holds the form's field name and the guest value for its key.
    QList<std::pair<QString, QString>> values;
    for (const auto& [key, field] : m_form.fields)
        values.append({field, guestValue(m_job, key)});
    m_busy = true;
    m_busySince = m_clock.elapsed();
    m_engine->runScript(fillFormScript(m_form.form, values), [this](const QVariant& result) {
        m_busy = false;
        // An invalid script result becomes -1, meaning the form was not found; otherwise the
        // number is passed on as the count of fields set.
        if (m_phase == Phase::Opening)
            formFound(result.isValid() ? result.toInt() : -1);
    });
}

void OasisAgentWindow::formFound(int fieldsSet) {
    if (fieldsSet < 0) {
        // Not there yet: the next element on the way to it, each clicked once.
        if (m_nextOpener < m_form.openers.size()) {
            const qsizetype opener = m_nextOpener;
            // m_nextOpener advances only when the click succeeded and no other click has moved it
            // meanwhile; a failed click is tried again on a later tick, and once all openers are
            // used the fill is simply retried until the deadline.
            m_engine->click(m_form.openers[opener], [this, opener](bool clicked) {
                if (clicked && m_nextOpener == opener)
                    ++m_nextOpener;
            });
        }
        return;
    }
    m_formSeen = true;
    QStringList names;
    for (const auto& [key, field] : m_form.fields)
        names << field;
    m_busy = true;
    m_busySince = m_clock.elapsed();
    // The form is read back after filling, one value per field in m_form.fields order, to confirm
    // the values took.
    m_engine->runScript(formValuesScript(m_form.form, names), [this](const QVariant& values) {
        m_busy = false;
        if (m_phase == Phase::Opening)
            checkValues(values);
    });
}

void OasisAgentWindow::checkValues(const QVariant& values) {
    const QVariantList list = values.toList();
    m_missing.clear();
    // A field counts as missing when the read-back list is too short, its entry is null or its
    // text differs from the guest value; for example, three fields and a two-item list mark the
    // third key as missing.
    for (qsizetype i = 0; i < m_form.fields.size(); ++i) {
        const QVariant v = i < list.size() ? list[i] : QVariant();
        const auto& [key, field] = m_form.fields[i];
        if (v.isNull() || v.toString() != guestValue(m_job, key))
            m_missing << key;
    }
    // A page still coming in gets the next look; what is missing at the end is told.
    if (m_missing.isEmpty())
        finish(agentjob::kResultOk);
}

void OasisAgentWindow::finish(const QString& result) {
    // finish() acts once; later results from timers or script replies still in flight are dropped.
    if (m_phase == Phase::Done || m_phase == Phase::Ended)
        return;
    m_phase = Phase::Done;
    m_tickTimer.stop();
    m_settleTimer.stop();
    m_engine->setPageStep(0);
    m_result = result;
    // The result first: whoever sees "fertig" finds it there.
    m_file.setResult(result);
    m_file.setState(agentjob::kStateDone);
    // Success has three texts, one each for query, block and login, each telling the operator what
    // to do next in the portal.
    if (result == agentjob::kResultOk) {
        if (m_kind == agentjob::kQuery)
            setMeldung(QStringLiteral("Spielerdaten eingetragen - bitte die Abfrage im Portal absenden."));
        else if (m_kind == agentjob::kBlock)
            setMeldung(
                QStringLiteral("Spielerdaten eingetragen - bitte die Sperre im Portal vervollständigen."));
        else
            setMeldung(QStringLiteral("Angemeldet - bitte im Portal weiterarbeiten."));
    } else {
        setMeldung(QStringLiteral("Fehler: ") + result, true);
    }
    // Emitted after the job file is updated, so a receiver reading the file already sees the
    // result.
    Q_EMIT finished(result);
}

void OasisAgentWindow::endForTakeover() {
    // Ended, unlike Done, writes nothing to the job file; because the phase is set before close(),
    // closeEvent records no abort into the new agent's job.
    m_phase = Phase::Ended;
    m_tickTimer.stop();
    m_settleTimer.stop();
    m_engine->stop();
    close();
}

void OasisAgentWindow::closeEvent(QCloseEvent* event) {
    // Closing during login or form opening records the abort result; after finish() or a takeover,
    // closing writes nothing more.
    if (m_phase == Phase::LoggingIn || m_phase == Phase::Opening)
        finish(kAborted);
    else if (m_phase == Phase::Settling)
        m_settleTimer.stop();
    m_engine->stop();
    event->accept();
}

void showOnConsoleScreen(QWidget& window, const QString& consoleCentre) {
    QScreen* screen = nullptr;
    // The centre is expected as "x,y"; for example "1920, 540" parses to a point and the screen
    // holding it is used. Malformed text, or a point on no screen, falls back to the cursor's
    // screen and then to the primary screen.
    const QStringList xy = consoleCentre.split(u',');
    bool xOk = false;
    bool yOk = false;
    if (xy.size() == 2) {
        const QPoint centre(xy[0].trimmed().toInt(&xOk), xy[1].trimmed().toInt(&yOk));
        if (xOk && yOk)
            screen = QGuiApplication::screenAt(centre);
    }
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, the window is still shown maximized, only without a set geometry.
    if (screen) {
        window.setScreen(screen);
        window.setGeometry(screen->availableGeometry());
    }
    window.showMaximized();
    window.raise();
    window.activateWindow();
}

} // namespace korvalo
