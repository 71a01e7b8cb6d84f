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

namespace {

// What a later start sends over the socket; a mere look sends nothing.
constexpr char kRaiseRequest[] = "raise\n";
constexpr char kEndRequest[] = "end\n";

bool sendRequest(const QString& name, const char* request) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(request);
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return true;
}

} // namespace

bool raiseRunningConsole(const QString& name) {
    return sendRequest(name, kRaiseRequest);
}

bool endRunningInstance(const QString& name) {
    return sendRequest(name, kEndRequest);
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
    // A peer asks whether we are there (and says nothing), asks us to come to the
    // front or to end; each peer is read once and let go.
    QLocalServer* raw = server.get();
    const std::shared_ptr<std::function<void()>> raise = m_raise;
    const std::shared_ptr<std::function<void()>> end = m_end;
    QObject::connect(raw, &QLocalServer::newConnection, raw, [raw, raise, end] {
        while (QLocalSocket* peer = raw->nextPendingConnection()) {
            const auto read = [peer, raise, end] {
                if (!peer->canReadLine())
                    return false;
                const QByteArray request = peer->readLine();
                if (request == kRaiseRequest && *raise)
                    (*raise)();
                else if (request == kEndRequest && *end)
                    (*end)(); // must not end the socket's holder at once: queue it
                peer->disconnectFromServer();
                return true;
            };
            QObject::connect(peer, &QLocalSocket::readyRead, peer, read);
            QObject::connect(peer, &QLocalSocket::disconnected, peer, [peer, read] {
                read(); // a request and the hang-up may arrive together
                peer->deleteLater();
            });
            read();
        }
    });
    m_server = std::move(server);
    return true;
}

void SingleInstance::setRaiseHandler(std::function<void()> handler) {
    *m_raise = std::move(handler);
}

void SingleInstance::setEndHandler(std::function<void()> handler) {
    *m_end = std::move(handler);
}

bool SingleInstance::isClaimed() const {
    return m_server && m_server->isListening();
}

} // namespace korvalo::platform
