#pragma once

#include <future>
#include <system_error>
#include <utility>

namespace korvalo {

// Lets large data go on a thread of its own: freeing the 100,000 guests of a big
// branch costs a thread tens of milliseconds, which the operator would wait for. One
// release at a time; the next one (and the destructor) waits for the last.
class BackgroundRelease {
public:
    BackgroundRelease() = default;
    BackgroundRelease(const BackgroundRelease&) = delete;
    BackgroundRelease& operator=(const BackgroundRelease&) = delete;
    ~BackgroundRelease() { wait(); }

    template <class T> void release(T value) {
        wait();
        try {
            m_done = std::async(std::launch::async,
                                [gone = std::move(value)]() mutable { T last = std::move(gone); });
        } catch (const std::system_error&) {
            // No thread to be had: it goes here.
        }
    }
    void wait() {
        if (m_done.valid())
            m_done.get();
    }

private:
    std::future<void> m_done;
};

} // namespace korvalo
