#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace korvalo::platform {

// Watches a program started by startWatchedProgram: tells when it ends within its first
// moments with a code other than 0 or by a signal, and reaps it whenever it ends (so no
// finished program is left behind). The program is never ended from here: it keeps
// running when the watch or the console goes.
class ProgramWatch : public QObject {
    Q_OBJECT
public:
    // earlyMs: how long after the start an end counts as a failed start.
    ProgramWatch(qint64 pid, int earlyMs, QObject* parent = nullptr);

    qint64 pid() const { return m_pid; }

Q_SIGNALS:
    // It ended within earlyMs and not well: the cause in German ("Es endete gleich nach
    // dem Start mit dem Code 1.").
    void failedEarly(const QString& cause);
    // It ended (after failedEarly, if that came); the watch may go.
    void ended();

private:
    void look();

    qint64 m_pid;
    int m_earlyMs;
    QElapsedTimer m_since;
    QTimer m_timer;
};

} // namespace korvalo::platform
