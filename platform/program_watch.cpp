/*
 * Polls a child process with waitpid(WNOHANG) on a timer, outside Windows, until the child is
 * reaped. It polls fast while an end still counts as a failed start and once a second afterwards.
 * An early exit with a nonzero code, or an early signal, is reported with failedEarly before
 * ended.
 */
#include "platform/program_watch.h"

#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/wait.h>
#endif

namespace korvalo::platform {

namespace {

constexpr int kEarlyPollMs = 50;   // while an end is a failed start
constexpr int kLaterPollMs = 1000; // afterwards, only to reap it

} // namespace

ProgramWatch::ProgramWatch(qint64 pid, int earlyMs, QObject* parent)
    : QObject(parent), m_pid(pid), m_earlyMs(earlyMs) {
    m_since.start();
    m_timer.setInterval(kEarlyPollMs);
    connect(&m_timer, &QTimer::timeout, this, &ProgramWatch::look);
    // With a pid of 0 or less the timer never starts, so such a watch reports nothing.
    if (m_pid > 0)
        m_timer.start();
}

void ProgramWatch::look() {
#ifdef Q_OS_WIN
    m_timer.stop();
#else
    int status = 0;
    const pid_t done = ::waitpid(pid_t(m_pid), &status, WNOHANG);
    // 0 means the child still runs; once earlyMs has passed, the poll slows to kLaterPollMs.
    if (done == 0) {
        if (m_since.elapsed() > m_earlyMs)
            m_timer.setInterval(kLaterPollMs);
        return;
    }
    // An interrupted call is tried again on the next tick; any other error stops the watch and
    // emits ended.
    if (done < 0 && errno == EINTR)
        return;
    m_timer.stop();
    const bool early = m_since.elapsed() <= m_earlyMs;
    // A clean exit with code 0 is no failure, even when it comes early.
    if (done > 0 && early) {
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            Q_EMIT failedEarly(
                QStringLiteral("Es endete gleich nach dem Start mit dem Code %1.").arg(WEXITSTATUS(status)));
        else if (WIFSIGNALED(status))
            Q_EMIT failedEarly(
                QStringLiteral("Es brach gleich nach dem Start ab (Signal %1).").arg(WTERMSIG(status)));
    }
    Q_EMIT ended();
#endif
}

} // namespace korvalo::platform
