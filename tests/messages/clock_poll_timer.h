#pragma once

// A poll timer driven by the test's clock: moving time on fires the ticks that fall
// into it, without waiting.

#include "core/clock.h"
#include "io/poll_timer.h"

namespace korvalo::test {

class ClockPollTimer final : public PollTimer {
public:
    ClockPollTimer(FixedClock& clock, int intervalMs) : m_clock(clock), m_interval(intervalMs) {}

    void setEnabled(bool enabled) override {
        if (enabled && !m_enabled)
            m_sinceTick = 0;
        m_enabled = enabled;
    }
    bool isEnabled() const override { return m_enabled; }
    int interval() const override { return m_interval; }

    // Moves the clock on by ms, a tick at every full interval while enabled.
    void advance(int ms) {
        int left = ms;
        while (left > 0) {
            const int part = m_enabled ? qMin(m_interval - m_sinceTick, left) : left;
            m_clock.set(m_clock.now().addMSecs(part));
            left -= part;
            if (!m_enabled)
                continue;
            m_sinceTick += part;
            if (m_sinceTick >= m_interval) {
                m_sinceTick = 0;
                tick();
            }
        }
    }
    void advanceSeconds(int seconds) { advance(seconds * 1000); }

private:
    FixedClock& m_clock;
    int m_interval;
    int m_sinceTick = 0;
    bool m_enabled = false;
};

} // namespace korvalo::test
