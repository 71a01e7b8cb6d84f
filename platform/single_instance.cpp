#include "platform/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace korvalo::platform {

QString instanceName() {
    const QString fromEnvironment = qEnvironmentVariable("KORVALO_INSTANCE");
    return fromEnvironment.isEmpty() ? QString::fromUtf16(kConsoleCaption) : fromEnvironment;
}

bool isConsoleRunning(const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    const bool connected = socket.waitForConnected(1000);
    if (connected)
        socket.disconnectFromServer();
    return connected;
}

SingleInstance::SingleInstance(QString name) : m_name(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    if (isClaimed())
        return true;
    if (isConsoleRunning(m_name))
        return false;
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        // Nobody answered, so the name is held only by what a crashed console left.
        QLocalServer::removeServer(m_name);
        if (!server->listen(m_name))
            return false;
    }
    // A peer only asks whether we are there; drop its connection at once.
    QLocalServer* raw = server.get();
    QObject::connect(raw, &QLocalServer::newConnection, raw, [raw] {
        while (QLocalSocket* peer = raw->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            peer->disconnectFromServer();
        }
    });
    m_server = std::move(server);
    return true;
}

bool SingleInstance::isClaimed() const {
    return m_server && m_server->isListening();
}

} // namespace korvalo::platform
