/*
 * Wraps an HttpDataServer so that each call passes through request(). request picks one of three
 * paths: the call runs as a step of the job already on this thread, it is refused because a wait
 * is under way, or it runs on a worker under runWaiting. For the length of the call, the inner
 * server is given the job's TransferState. The public calls store their results in locals and pass
 * them on only when request reports that the call completed.
 */
#include "io/waiting_data_server.h"

#include "core/wait_texts.h"
#include "io/wait_job.h"

namespace korvalo {

bool WaitingDataServer::request(const QByteArray& address, const std::function<void()>& call) {
    // A step of the job running on this thread.
    m_lastCancelled = false;
    if (WaitJob* job = WaitJob::current()) {
        // A job that is already cancelled makes no call at all, and the request counts as
        // cancelled.
        if (job->cancelled()) {
            m_lastCancelled = true;
            return false;
        }
        // Shows this request's text as a cancellable step. The job's previous text comes back when
        // step goes out of scope.
        const WaitJob::Step step(*job, waitTextFor(address), true);
        m_inner.setTransferState(&job->transfer());
        call();
        m_inner.setTransferState(nullptr);
        // A cancel that arrives during the call makes the request count as not completed, even if
        // the call itself returned.
        m_lastCancelled = job->cancelled();
        return !m_lastCancelled;
    }
    // Asked from inside a wait: the one connection is busy.
    if (waitRunning())
        return false;
    WaitJob job(waitTextFor(address), true);
    runWaiting(&m_waiter, job, [this, &job, &call] {
        m_inner.setTransferState(&job.transfer());
        call();
        m_inner.setTransferState(nullptr);
    });
    m_lastCancelled = job.cancelled();
    return !m_lastCancelled;
}

Reply WaitingDataServer::Get_Text(const QByteArray& address) {
    Reply reply;
    if (!request(address, [&] { reply = m_inner.Get_Text(address); }))
        return {};
    return reply;
}

bool WaitingDataServer::Download_File(const QByteArray& address, const QString& file) {
    bool stored = false;
    return request(address, [&] { stored = m_inner.Download_File(address, file); }) && stored;
}

bool WaitingDataServer::Save_Data(const QByteArray& address, const QString& file, Reply& reply,
                                  Markup markup) {
    bool stored = false;
    Reply got;
    const bool ended = request(address, [&] { stored = m_inner.Save_Data(address, file, got, markup); });
    // On a cancelled or refused request the caller gets an empty Reply, never what the call may
    // have left in got.
    reply = ended ? got : Reply{};
    return ended && stored;
}

} // namespace korvalo
