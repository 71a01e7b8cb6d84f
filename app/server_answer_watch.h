#pragma once

#include "io/data_server.h"

#include <functional>

namespace korvalo {

// Passes every request of a window on and tells when the server answers again: the
// first request that completes after one that did not.
class ServerAnswerWatch final : public DataServer {
public:
    explicit ServerAnswerWatch(DataServer& inner) : m_inner(inner) {}

    // Called after the request that brought the answer; the request's caller goes on
    // afterwards, so the handler must not send requests itself.
    void onAnswerAgain(std::function<void()> handler) { m_answerAgain = std::move(handler); }
    // A request did not complete since the server last answered.
    bool unanswered() const { return m_unanswered; }

    Reply Get_Text(const QByteArray& address) override {
        Reply reply = m_inner.Get_Text(address);
        note(reply::serverAnswered(reply));
        return reply;
    }
    bool Download_File(const QByteArray& address, const QString& file) override {
        // A failed download may still have been answered (an error status); only a
        // download that worked tells that the server answers.
        const bool done = m_inner.Download_File(address, file);
        if (done)
            note(true);
        return done;
    }
    bool Save_Data(const QByteArray& address, const QString& file, Reply& reply,
                   Markup markup = Markup::IsPage) override {
        const bool stored = m_inner.Save_Data(address, file, reply, markup);
        note(stored || reply::serverAnswered(reply));
        return stored;
    }

private:
    void note(bool completed) {
        if (!completed) {
            m_unanswered = true;
            return;
        }
        if (!m_unanswered)
            return;
        m_unanswered = false;
        if (m_answerAgain)
            m_answerAgain();
    }

    DataServer& m_inner;
    std::function<void()> m_answerAgain;
    bool m_unanswered = false;
};

} // namespace korvalo
