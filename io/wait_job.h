#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace korvalo {

// How far a transfer has come, and the flag that tells it to stop; shared between the
// thread that runs the transfer and the one that waits for it.
struct TransferState {
    std::atomic<bool> cancelled{false};
    std::atomic<qint64> received{0};
    std::atomic<qint64> expected{0}; // 0: not known
};

// Work that runs on a thread of its own while the thread that started it waits: what
// it is doing (the text a waiting window shows), whether that step can be cancelled
// (a request can, decoding cannot), its transfer and whether it has finished. The
// text and the step change while the work goes on; every member is safe to call from
// both threads.
class WaitJob {
public:
    explicit WaitJob(QString what, bool cancellable = false);
    WaitJob(const WaitJob&) = delete;
    WaitJob& operator=(const WaitJob&) = delete;

    QString what() const;
    bool cancellable() const { return m_cancellable; }
    // The step the work is in now; the previous one comes back when the step ends.
    class Step {
    public:
        Step(WaitJob& job, const QString& what, bool cancellable);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        WaitJob& m_job;
        QString m_what;
        bool m_cancellable;
    };

    // Stops what can be stopped: the transfer under way ends, and every later request
    // of this work returns at once as one that did not complete.
    void cancel() { m_transfer.cancelled = true; }
    bool cancelled() const { return m_transfer.cancelled; }
    TransferState& transfer() { return m_transfer; }
    const TransferState& transfer() const { return m_transfer; }

    bool finished() const;
    // Called by the worker when the work has ended: wakes the waiter.
    void finish();
    // What wakes the waiter (called on the worker thread, at most once, after the
    // work has ended); empty: nothing. After it is set the waiter looks at
    // finished() once more, so no end is missed.
    void setWakeUp(std::function<void()> wake);
    // Blocks the calling thread until the work has finished.
    void waitUntilFinished() const;

    // The job whose work runs on the calling thread (null on any other thread).
    static WaitJob* current();

private:
    void setStep(const QString& what, bool cancellable);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_ended;
    QString m_what;
    std::atomic<bool> m_cancellable;
    bool m_finished = false;
    std::function<void()> m_wake;
    TransferState m_transfer;
};

// Waits for a job on the thread that started it. The window layer's waiter keeps the
// windows painting and shows what is waited for; see WindowWaiter.
class Waiter {
public:
    virtual ~Waiter() = default;
    // Returns once job.finished(); meanwhile it may call job.cancel().
    virtual void wait(WaitJob& job) = 0;
};

// Runs work on a thread of its own while waiter waits for it, and returns when work
// has ended. Without a waiter, inside a wait already, or without a thread to be had,
// work runs on the calling thread.
void runWaiting(Waiter* waiter, WaitJob& job, const std::function<void()>& work);
// The same with a job of its own that cannot be cancelled (local work).
void runWaiting(Waiter* waiter, const QString& what, const std::function<void()>& work);

// True while runWaiting waits on the calling thread: a timer that polls skips its
// turn then, instead of starting a request inside the wait.
bool waitRunning();

} // namespace korvalo
