#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace korvalo {

namespace platform {
class SingleInstance;
}

// The OASIS agent's local channel, one per user and data folder: a later agent asks the
// running one to end and takes its place, so one agent window shows at a time.
class AgentChannel : public QObject {
    Q_OBJECT
public:
    // $KORVALO_INSTANCE (or the console's caption), "-OASIS-Agent-" and the user name.
    static QString defaultName();

    explicit AgentChannel(QString name = defaultName());
    ~AgentChannel() override;

    // Claims the channel; an agent holding it is asked to end and waited for (at most
    // timeoutMs). False when the channel could not be had.
    bool takeOver(int timeoutMs = 10000);
    bool isHeld() const;
    // Called (from the event loop, the channel already let go) when a later agent
    // takes over.
    void setEndHandler(std::function<void()> handler) { m_onEnd = std::move(handler); }

private:
    QString m_name;
    std::unique_ptr<platform::SingleInstance> m_instance;
    std::function<void()> m_onEnd;
};

} // namespace korvalo
