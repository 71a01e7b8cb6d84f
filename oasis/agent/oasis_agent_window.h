#pragma once

#include "io/local_folders.h"
#include "oasis/agent/agent_form_map.h"
#include "oasis/agent/agent_job_file.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QWebEngineView;

namespace korvalo {

class PortalEngine;

// How long the agent waits, in ms.
struct AgentTimings {
    int settlePoll = 100; // look at the job file this often while it settles
    int settle = 500;     // the job file unchanged this long: the console is done writing
    int settleMax = 5000; // the job is taken after this at the latest
    int tick = 500;       // look at the portal's page this often while working
    int login = 30000;    // from the first navigation to the post-login page
    int form = 30000;     // from the post-login page to the filled form
};

// OASIS-Agent: carries out the job the console left in OASISToDoM.INI in the portal,
// in an embedded browser with a status line under it.
//
//  1. Waits until the job file has not changed for a moment (the console writes the
//     final kind of a guest job right after starting the agent), then takes the job:
//     blanks [LOG] P in the file and sets [SYS] State "läuft".
//  2. Logs in with the portal automation of the portal window (PortalEngine).
//  3. On the post-login page reads [SYS] ToDo once more and, for "Abfrage" and
//     "SPERRE", clicks its way to the form the field map names ([ABFRAGE] or
//     [SPERRE], see AgentFormMap) and fills in the guest's [DATEN], checking that the
//     page holds the values.
//  4. Writes [STATUS] RES ("OK" or what went wrong, the portal's own message where it
//     shows one) and then [SYS] State "fertig". The window stays open for the operator.
//
// Closed by the operator before the end, the job ends with RES "Abgebrochen". Ended for
// a later agent that takes over, it leaves the job file alone.
class OasisAgentWindow : public QWidget {
    Q_OBJECT
public:
    enum class Phase { Idle, Settling, LoggingIn, Opening, Done, Ended };

    explicit OasisAgentWindow(const LocalFolders& folders, AgentTimings timings = {},
                              QWidget* parent = nullptr);
    ~OasisAgentWindow() override;

    // Starts with the job file.
    void start();
    // A later agent takes the job over: stops and closes without touching the file.
    void endForTakeover();

    Phase phase() const { return m_phase; }
    // The outcome written to [STATUS] RES; empty before the end.
    const QString& result() const { return m_result; }
    // The kind acted on (read again after the login).
    const QString& kind() const { return m_kind; }
    QString meldung() const;
    const QStringList& statusHistory() const { return m_statusHistory; }
    QWebEngineView* browser() const { return m_browser; }

Q_SIGNALS:
    void finished(const QString& result);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void settleTick();
    void takeJob();
    void loggedIn();
    void tick();
    void loginTick(const QString& html);
    void formTick(const QString& html);
    void formFound(int fieldsSet);
    void checkValues(const QVariant& values);
    // The portal's error page: the error text with the page's message.
    void failWithPageMessage(const QString& prefix);
    void finish(const QString& result);
    void setMeldung(const QString& text, bool error = false);
    void describeJob();
    QString formWhat() const;

    AgentJobFile m_file;
    AgentTimings m_timings;
    QWebEngineView* m_browser;
    PortalEngine* m_engine;
    QLabel* m_auftrag;
    QLabel* m_meldung;
    QTimer m_settleTimer;
    QTimer m_tickTimer;
    QElapsedTimer m_clock;

    Phase m_phase = Phase::Idle;
    QByteArray m_settleBytes;
    qint64 m_settleSince = 0;
    qint64 m_settleStart = 0;
    qint64 m_deadline = 0;
    bool m_loginSubmitted = false;
    bool m_portalSeen = false; // a login or post-login page showed
    int m_loadsStarted = 0;
    bool m_busy = false;
    qint64 m_busySince = 0;
    AgentJob m_job;
    QString m_kind;
    AgentFormMap m_form;
    qsizetype m_nextOpener = 0;
    bool m_formSeen = false;
    QStringList m_missing;
    QString m_result;
    QStringList m_statusHistory;
};

// Shows the agent's window maximised on the console's screen: the screen at
// consoleCentre ("x,y", see agentjob::kConsoleCentreVariable), else the one under the
// pointer, else the primary one; in front and with the keyboard focus. Without a window
// manager to maximise it, the window takes the screen's available area itself.
void showOnConsoleScreen(QWidget& window, const QString& consoleCentre);

} // namespace korvalo
