#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace korvalo::update {

// Where the runner works and how long its waits are.
struct RunnerSettings {
    QString staging;  // the console's temp folder
    QString programs; // the program folder
    // Instance of the console whose end is awaited (the single-instance socket).
    QString consoleInstance;
    // The console ends right after starting the runner: it is awaited this long
    // before the runner gives up.
    int consoleWaitMs = 15000;
    int consolePollMs = 250;
    // The pauses before and after copying, to let the file system settle.
    int pauseMs = 200;
    int tickMs = 500;
};

// The window `svr_up` of the update runner: checks that the console has ended and
// that an update is staged, installs it, shows "Moment bitte." gaining a dot every
// tick and starts the launcher at the sixth.
class RunnerWindow : public QWidget {
    Q_OBJECT
public:
    explicit RunnerWindow(RunnerSettings settings, QWidget* parent = nullptr);

    // The load: checks, installation, the timer. False when the runner ended on a
    // refusal.
    bool Form_Load();
    void Timer1_Timer();

    const QStringList& installed() const { return m_installed; }

private:
    bool consoleStillRuns() const;

    RunnerSettings m_settings;
    QLabel* m_logo;
    QLabel* m_moment;
    QLabel* m_running;
    QLabel* m_label1;
    QTimer* m_timer1;
    QStringList m_installed;
};

} // namespace korvalo::update
