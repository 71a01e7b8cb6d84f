/*
 * Runs the reference data server as a child process over a temporary storage root, with its merged
 * output sent to a log file. start() tries the previous port first and then port 0, and
 * startOnPort() waits until the log names the port in use; base() and url() build addresses from
 * that port. stop() signals the process and kills it if it does not end in time. settledLog()
 * sends a marker request and waits for it in the log so that earlier requests are logged too.
 */
#include "testkit/server_fixture.h"

#include "testkit/http_get.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTest>

#include <signal.h>

namespace korvalo::test {

namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 10000;
const QByteArray kListeningPrefix = "korvalo_dataserver listening on http://";

// KORVALO_BIN_DIR is used when it is set; otherwise the server is looked for in ../bin next to the
// test program.
QString serverProgram() {
    QString dir = qEnvironmentVariable("KORVALO_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    return QDir(dir).filePath(QStringLiteral("korvalo_dataserver"));
}

// The port of the "listening" line in the server's output, 0 while there is none.
quint16 listeningPort(const QByteArray& output) {
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith(kListeningPrefix) || !line.endsWith('/'))
            continue;
        const qsizetype colon = line.lastIndexOf(':');
        bool ok = false;
        const uint port = line.mid(colon + 1, line.size() - colon - 2).toUInt(&ok);
        if (ok && port > 0 && port <= 65535)
            return static_cast<quint16>(port);
    }
    return 0;
}

} // namespace

ServerFixture::ServerFixture(StartMode mode) {
    if (mode == StartMode::Start)
        start();
}

ServerFixture::~ServerFixture() {
    if (isRunning())
        stop();
}

QString ServerFixture::root() const {
    return m_root.path();
}

QString ServerFixture::path(const QString& relativePath) const {
    return m_root.filePath(relativePath);
}

bool ServerFixture::writeFile(const QString& relativePath, const QByteArray& content) {
    const QString file = path(relativePath);
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

QByteArray ServerFixture::readFile(const QString& relativePath) const {
    QFile f(path(relativePath));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool ServerFixture::fileExists(const QString& relativePath) const {
    return QFileInfo::exists(path(relativePath));
}

bool ServerFixture::addAccount(const QString& id, const QString& folder) {
    QFile f(path(QStringLiteral("accounts.ini")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Adding the same id twice leaves two lines, because the file is only ever appended to.
    const QByteArray line = id.toUtf8() + "---" + folder.toUtf8() + "\r\n";
    return f.write(line) == line.size() && QDir(root()).mkpath(QStringLiteral("korvalo/DATA/") + folder);
}

bool ServerFixture::start() {
    if (isRunning())
        return true;
    m_error.clear();
    if (!m_root.isValid() || !m_logDir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    QDir(root()).mkpath(QStringLiteral("korvalo/DATA"));
    // After a stop() m_port still holds the old port, so a restart keeps base() unchanged whenever
    // that port is still free.
    if (m_port != 0 && startOnPort(m_port))
        return true;
    return startOnPort(0);
}

bool ServerFixture::startOnPort(quint16 port) {
    // Each start writes to its own file, server-1.log, server-2.log and so on, so log() shows only
    // the output since the latest start.
    m_logFile = m_logDir.filePath(QStringLiteral("server-%1.log").arg(++m_starts));
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(m_logFile);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->start(serverProgram(), QStringList{QStringLiteral("--root"), root(), QStringLiteral("--port"),
                                                  QString::number(port)} +
                                          m_extraArguments);
    if (!m_process->waitForStarted(kStartTimeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(serverProgram(), m_process->errorString());
        m_process.reset();
        return false;
    }
    // The log is checked about every 20 ms for up to 10 s; if the process ends first, its output
    // becomes the error text.
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        const quint16 found = listeningPort(log());
        if (found != 0) {
            m_port = found;
            return true;
        }
        // Waiting for the end doubles as the pause between two looks at the output.
        if (m_process->waitForFinished(20)) {
            m_error = QStringLiteral("the server ended at once: %1").arg(QString::fromLocal8Bit(log()));
            m_process.reset();
            return false;
        }
    }
    m_error = QStringLiteral("the server did not report listening within 10 s");
    m_process->kill();
    m_process->waitForFinished(kStopTimeoutMs);
    m_process.reset();
    return false;
}

int ServerFixture::stop(int signal) {
    if (!isRunning()) {
        m_process.reset();
        return -1;
    }
    ::kill(static_cast<pid_t>(m_process->processId()), signal);
    int code = -1;
    // A server that has not ended within 10 s is killed, and the result stays -1, as it does after
    // a crash.
    if (m_process->waitForFinished(kStopTimeoutMs)) {
        if (m_process->exitStatus() == QProcess::NormalExit)
            code = m_process->exitCode();
    } else {
        m_process->kill();
        m_process->waitForFinished(kStopTimeoutMs);
    }
    m_process.reset();
    return code;
}

bool ServerFixture::isRunning() const {
    return m_process && m_process->state() == QProcess::Running;
}

QString ServerFixture::base() const {
    return m_port == 0 ? QString() : QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QByteArray ServerFixture::url(const QByteArray& relative) const {
    return base().toLatin1() + relative;
}

QByteArray ServerFixture::settledLog() {
    // Markers are numbered per fixture, e.g. "korvalo/settled3" on the third call, so the wait
    // looks for this call's own request. After 500 waits of 10 ms the log is returned as it
    // stands.
    const QByteArray marker = "korvalo/settled" + QByteArray::number(++m_markers);
    httpGet(url(marker));
    QByteArray current;
    for (int wait = 0; wait < 500 && !(current = log()).contains(marker); ++wait)
        QTest::qWait(10);
    return current;
}

// The whole file is read on every call; the result is empty before the first start.
QByteArray ServerFixture::log() const {
    QFile f(m_logFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace korvalo::test
