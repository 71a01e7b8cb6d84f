/*
 * Runs work on a thread of its own while the starting thread waits through a Waiter. Per-thread
 * variables record which job's work runs on the current thread and whether a wait is under way
 * there. Each job's text, step flag, finished flag and wake-up are guarded by its mutex. finish
 * sets the flag, calls the wake-up and releases waitUntilFinished. runWaiting either runs the work
 * inline or starts a worker, then holds the starting thread until the job has finished and the
 * worker is joined.
 */
#include "io/wait_job.h"

#include <system_error>
#include <thread>

namespace korvalo {

namespace {

// Set on whichever thread runs the work, so WaitJob::current can find the job from deep inside
// that work.
thread_local WaitJob* t_currentJob = nullptr;
thread_local int t_waitDepth = 0;

} // namespace

WaitJob::WaitJob(QString what, bool cancellable) : m_what(std::move(what)), m_cancellable(cancellable) {}

QString WaitJob::what() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_what;
}

void WaitJob::setStep(const QString& what, bool cancellable) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_what = what;
    m_cancellable = cancellable;
}

// The job's current text and flag are saved before the new step replaces them. The destructor
// restores them, so nested steps unwind in reverse order.
WaitJob::Step::Step(WaitJob& job, const QString& what, bool cancellable)
    : m_job(job), m_what(job.what()), m_cancellable(job.cancellable()) {
    m_job.setStep(what, cancellable);
}

WaitJob::Step::~Step() {
    m_job.setStep(m_what, m_cancellable);
}

bool WaitJob::finished() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished;
}

void WaitJob::finish() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_finished = true;
    if (m_wake)
        m_wake();
    m_ended.notify_all();
}

void WaitJob::setWakeUp(std::function<void()> wake) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_wake = std::move(wake);
}

void WaitJob::waitUntilFinished() const {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ended.wait(lock, [this] { return m_finished; });
}

WaitJob* WaitJob::current() {
    return t_currentJob;
}

void runWaiting(Waiter* waiter, WaitJob& job, const std::function<void()>& work) {
    // Work started from inside a job, or while a wait is under way, runs here: one
    // wait at a time.
    if (!waiter || t_currentJob || t_waitDepth > 0) {
        // The outer job is restored afterwards, so work nested in another job's work hands
        // current() back to that job.
        WaitJob* const outer = t_currentJob;
        t_currentJob = &job;
        work();
        t_currentJob = outer;
        job.finish();
        return;
    }
    std::thread worker;
    try {
        worker = std::thread([&job, &work] {
            t_currentJob = &job;
            work();
            t_currentJob = nullptr;
            job.finish();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the work runs here.
        t_currentJob = &job;
        work();
        t_currentJob = nullptr;
        job.finish();
        return;
    }
    // Raised before the wait so that anything this thread runs meanwhile, such as a timer tick or
    // another runWaiting, sees waitRunning() and does not start a second wait.
    ++t_waitDepth;
    waiter->wait(job);
    // This holds the thread until finish has run, whatever the waiter did. Only then is the worker
    // joined. The join must come before returning, because the worker holds references to job and
    // work in this frame.
    job.waitUntilFinished();
    --t_waitDepth;
    worker.join();
}

void runWaiting(Waiter* waiter, const QString& what, const std::function<void()>& work) {
    WaitJob job(what);
    runWaiting(waiter, job, work);
}

bool waitRunning() {
    return t_waitDepth > 0;
}

} // namespace korvalo
