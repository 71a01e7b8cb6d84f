#pragma once

#include "io/wait_job.h"

#include <QTimer>

#include <functional>

namespace korvalo {

// The timer of a window that polls: an interval, on or off, and what a tick does.
// Windows get it handed in, so tests move time on themselves instead of waiting.
class PollTimer {
public:
    virtual ~PollTimer() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual int interval() const = 0;

    void onTick(std::function<void()> handler) { m_handler = std::move(handler); }

protected:
    // A tick during a wait (a request or long work under way) is skipped: the next
    // one comes after it.
    void tick() {
        if (m_handler && !waitRunning())
            m_handler();
    }

private:
    std::function<void()> m_handler;
};

// A Qt timer: ticks on the GUI thread's event loop.
class QtPollTimer final : public PollTimer {
public:
    explicit QtPollTimer(int intervalMs) {
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    }
    void setEnabled(bool enabled) override {
        if (enabled)
            m_timer.start();
        else
            m_timer.stop();
    }
    bool isEnabled() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }

private:
    QTimer m_timer;
};

} // namespace korvalo
