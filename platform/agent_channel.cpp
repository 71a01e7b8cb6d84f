/*
 * Holds the per-user channel of the OASIS agent through platform::SingleInstance. takeOver claims
 * the channel, or asks the running holder to end and retries until the deadline. When a later
 * agent takes over, the end handler drops the instance from the event loop and then calls the
 * handler set with setEndHandler.
 */
#include "platform/agent_channel.h"

#include "platform/single_instance.h"
#include "platform/user_name.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace korvalo {

QString AgentChannel::defaultName() {
    return platform::instanceName() + QStringLiteral("-OASIS-Agent-") + platform::getUserName();
}

AgentChannel::AgentChannel(QString name) : m_name(std::move(name)) {}

AgentChannel::~AgentChannel() = default;

bool AgentChannel::isHeld() const {
    // False before takeOver and after the instance has been let go.
    return m_instance && m_instance->isClaimed();
}

bool AgentChannel::takeOver(int timeoutMs) {
    if (isHeld())
        return true;
    // A new instance on each call replaces one that failed to claim earlier.
    m_instance = std::make_unique<platform::SingleInstance>(m_name);
    m_instance->setEndHandler([this] {
        // Not from within the channel's own socket: let it go from the event loop.
        QTimer::singleShot(0, this, [this] {
            m_instance.reset();
            // The instance is reset before m_onEnd runs, so isHeld is already false inside the
            // handler.
            if (m_onEnd)
                m_onEnd();
        });
    });
    if (m_instance->claim())
        return true;
    platform::endRunningInstance(m_name);
    QElapsedTimer waited;
    waited.start();
    // Each try takes at least 50 ms: events for up to 50 ms, then 50 ms of sleep. The default
    // 10000 ms therefore allows at most about 200 claims, and a timeout of 0 or less allows none.
    while (waited.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
        if (m_instance->claim())
            return true;
    }
    return false;
}

} // namespace korvalo
