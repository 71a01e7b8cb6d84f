#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

namespace korvalo::test {

// Runs the reference data server korvalo_dataserver (found in $KORVALO_BIN_DIR) on a
// fresh, empty storage root for one test:
//
//   ServerFixture server;
//   QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
//   server.addAccount(u"K4711"_s, u"demo"_s);
//   server.writeFile(u"korvalo/DATA/demo/flics.ini"_s, "12345---Neustadt%20Halle---AB12C---01.02.2020\r\n");
//   ... requests to server.base() + "korvalo/DATA/showflics.cgi?K4711" ...
//
// The server reads the root on every request, so files and accounts may be written
// before or after it starts. Its output (the access log) goes to a file, see log().
// The destructor stops the server.
class ServerFixture {
public:
    enum class StartMode { Start, DontStart };

    explicit ServerFixture(StartMode mode = StartMode::Start);
    ~ServerFixture();
    ServerFixture(const ServerFixture&) = delete;
    ServerFixture& operator=(const ServerFixture&) = delete;

    // ---- storage root ----
    // Absolute path of the storage root (accounts.ini, korvalo/...).
    QString root() const;
    // Absolute path of a file under the root.
    QString path(const QString& relativePath) const;
    // Writes content as the whole file (parent folders are created). False on failure.
    bool writeFile(const QString& relativePath, const QByteArray& content);
    // The file's content; empty when it does not exist.
    QByteArray readFile(const QString& relativePath) const;
    bool fileExists(const QString& relativePath) const;
    // Appends "id---folder" CR LF to accounts.ini and creates korvalo/DATA/<folder>/.
    bool addAccount(const QString& id, const QString& folder);

    // ---- server process ----
    // Starts the server and waits (at most 10 s) for its "listening" line. After a
    // stop() it uses the same port again when it can, else any free port.
    bool start();
    // Sends signal (SIGTERM by default) and waits for the end. Returns the exit code,
    // or -1 when the server was not running, crashed or had to be killed.
    int stop(int signal = SIGTERM);
    bool isRunning() const;
    // Further command-line arguments for the next start() (such as "--users FILE").
    void setExtraArguments(const QStringList& arguments) { m_extraArguments = arguments; }
    // The process id of the running server, 0 when there is none.
    qint64 processId() const { return isRunning() ? m_process->processId() : 0; }
    // Why start() failed.
    QString errorString() const { return m_error; }

    // "http://127.0.0.1:PORT/"; empty before the first successful start.
    QString base() const;
    quint16 port() const { return m_port; }
    // base() + relative, as raw bytes for an HTTP client.
    QByteArray url(const QByteArray& relative) const;

    // Everything the server has printed since its last start (the first line is the
    // "listening" line, then one access log line per request).
    QByteArray log() const;
    // The access log once every request answered before this call is in it (the
    // server writes its log lines after answering).
    QByteArray settledLog();

private:
    bool startOnPort(quint16 port);

    QTemporaryDir m_root;
    QTemporaryDir m_logDir;
    std::unique_ptr<QProcess> m_process;
    QString m_logFile;
    quint16 m_port = 0;
    int m_starts = 0;
    QString m_error;
    int m_markers = 0;
    QStringList m_extraArguments;
};

} // namespace korvalo::test
