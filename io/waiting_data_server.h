#pragma once

#include "io/http_data_server.h"
#include "io/wait_job.h"

namespace korvalo {

// The data server of the windows: the thread that asks never waits on the network.
// A request made on the waiting side runs on a thread of its own while the waiter
// keeps the windows going and shows what is waited for (waitTextFor); one made by
// work that already runs in a job (a branch load) runs there, as a step of that job.
// Either way the caller gets its answer when the request has ended, as before, and
// the time limits of HttpSettings hold.
//
// A cancelled request returns as one that did not complete: a read leaves the local
// copies as they were, a write whose outcome is unknown is treated as a lost reply.
// Once a job is cancelled, its later requests return so at once. A request asked for
// while a wait is under way on the same thread (a timer that did not skip its turn)
// is not made: it did not complete.
class WaitingDataServer final : public DataServer {
public:
    WaitingDataServer(HttpDataServer& inner, Waiter& waiter) : m_inner(inner), m_waiter(waiter) {}

    Reply Get_Text(const QByteArray& address) override;
    bool Download_File(const QByteArray& address, const QString& file) override;
    bool Save_Data(const QByteArray& address, const QString& file, Reply& reply,
                   Markup markup = Markup::IsPage) override;

    Waiter& waiter() const { return m_waiter; }
    // The last request ended because the operator cancelled it (or its job was
    // cancelled before): it did not complete, and nothing more is known of it.
    bool lastRequestCancelled() const { return m_lastCancelled; }

private:
    // Runs call as the request to address; false when it was cancelled or not made.
    bool request(const QByteArray& address, const std::function<void()>& call);

    HttpDataServer& m_inner;
    Waiter& m_waiter;
    bool m_lastCancelled = false;
};

} // namespace korvalo
