#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace korvalo::platform {

// The caption every console window carries; also names the local socket by which a
// running console is found.
inline constexpr char16_t kConsoleCaption[] = u"KORVALO-Spielerschutz";

// Name of the console's local socket: $KORVALO_INSTANCE when set (so parallel test
// runs keep apart), otherwise the caption.
QString instanceName();

// True when a console holds the socket of that name.
bool isConsoleRunning(const QString& name = instanceName());

// Asks the console holding the socket to bring its window to the front. False when
// none runs.
bool raiseRunningConsole(const QString& name = instanceName());

// Asks the program holding the socket to end (a later OASIS agent taking over the
// job). False when none runs.
bool endRunningInstance(const QString& name);

// Holds the console's local socket for as long as it lives.
class SingleInstance {
public:
    explicit SingleInstance(QString name = instanceName());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the socket. False when another console already holds it. A socket left
    // behind by a console that ended abnormally is taken over.
    bool claim();
    bool isClaimed() const;
    // Called when a later start asks this console to come to the front.
    void setRaiseHandler(std::function<void()> handler);
    // Called when a later start asks this program to end.
    void setEndHandler(std::function<void()> handler);
    const QString& name() const { return m_name; }

private:
    QString m_name;
    std::unique_ptr<QLocalServer> m_server;
    std::shared_ptr<std::function<void()>> m_raise = std::make_shared<std::function<void()>>();
    std::shared_ptr<std::function<void()>> m_end = std::make_shared<std::function<void()>>();
};

} // namespace korvalo::platform
