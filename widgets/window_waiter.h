#pragma once

#include "io/wait_job.h"

namespace korvalo {

// The waiter of the windows. While a job runs on its thread the windows keep
// painting and their timers run, but user input to them is dropped (a click made
// meanwhile never runs later; the release of a click that started the job is kept
// for after it). After kShowAfterMs a small box "waitBox" says what is waited for
// ("waitText"), with a progress bar ("waitProgress") where the size is known and the
// button "Abbrechen" ("waitCancel"; Esc too) while the step can be cancelled. Off the
// GUI thread it just blocks.
class WindowWaiter final : public Waiter {
public:
    static constexpr int kShowAfterMs = 300;
    void wait(WaitJob& job) override;
};

} // namespace korvalo
