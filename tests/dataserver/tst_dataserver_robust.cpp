// The reference data server under attack and after crashes: ranges, slow and
// idle connections, pipelining, links in the tree, crash leftovers, file modes.

#include "core/server_limits.h"
#include "testkit/http_get.h"
#include "testkit/server_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

using korvalo::test::HttpClient;
using korvalo::test::httpGet;
using korvalo::test::HttpReply;
using korvalo::test::ServerFixture;

namespace {

const QByteArray kScripts = "korvalo/DATA/";

// Builds a record line from the index code and 15 copies of the field "---70-65-66". For example,
// "1" gives 1 + 15 × 11 = 166 bytes. Tests later recover the index as the text before the first
// "---".
QByteArray recordLine(const QByteArray& indexCode) {
    QByteArray line = indexCode;
    for (int i = 1; i < 16; ++i)
        line += "---70-65-66";
    return line;
}

// A plain TCP connection to the server, for requests no HTTP client would send.
class RawConnection {
public:
    // Connects to the loopback address on the given port. If connect fails the socket is closed
    // and m_fd stays -1, so connected() is false and send() returns false.
    explicit RawConnection(quint16 port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    // The object owns the socket, so the destructor closes it.
    ~RawConnection() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is deleted because two copies would close the same descriptor twice.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_fd >= 0; }
    // Returns true only when one send call takes every byte, so a partial send counts as failure.
    // Sending an empty array succeeds, because 0 bytes equals the size 0. MSG_NOSIGNAL makes a
    // peer that has closed produce an error instead of a SIGPIPE that would end the test process.
    bool send(const QByteArray& bytes) {
        return m_fd >= 0 &&
               ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // Everything that arrives until the server closes or timeoutMs pass.
    QByteArray readUntilClosed(int timeoutMs) {
        // The predicate never asks to stop, so only a close by the server, a quiet poll or the
        // deadline ends the read.
        return readWhile(timeoutMs, [](const QByteArray&) { return true; });
    }
    // Reads until the bytes hold count replies (header and body) or timeoutMs pass.
    QByteArray readReplies(int count, int timeoutMs) {
        // The predicate is checked before each read, so the loop stops as soon as complete()
        // counts the wanted replies in the bytes read so far.
        return readWhile(timeoutMs, [this, count](const QByteArray& all) { return complete(all) < count; });
    }
    // Reads while more is wanted, the server sends and timeoutMs have not passed.
    template <typename More> QByteArray readWhile(int timeoutMs, const More& more) {
        QByteArray all;
        // One deadline covers the whole read, not each recv.
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && more(all)) {
            pollfd p{m_fd, POLLIN, 0};
            // Polls for the remaining time, but for at least 1 ms. A poll that times out or fails
            // ends the loop without marking the connection closed.
            if (::poll(&p, 1, int(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
                break;
            char buffer[65536];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // Zero (an orderly close) or an error from recv sets m_closed. closedWithin() reports
            // this flag, and nothing clears it again.
            if (n <= 0) {
                m_closed = true;
                break;
            }
            all.append(buffer, n);
        }
        return all;
    }
    // True when the server closed the connection (waits at most timeoutMs).
    bool closedWithin(int timeoutMs) {
        // The bytes read here are thrown away; only the close flag matters.
        readUntilClosed(timeoutMs);
        return m_closed;
    }

    // The number of whole replies at the start of bytes.
    static int complete(const QByteArray& bytes) {
        int count = 0;
        qsizetype at = 0;
        for (;;) {
            const qsizetype end = bytes.indexOf("\r\n\r\n", at);
            if (end < 0)
                return count;
            // Lowercasing lets the header name match in any case.
            const QByteArray head = bytes.mid(at, end - at).toLower();
            const qsizetype cl = head.indexOf("content-length: ");
            const qsizetype length =
                cl < 0 ? 0 : head.mid(cl + 16, head.indexOf('\r', cl) - cl - 16).toLongLong();
            const bool isHead = false;
            const qsizetype next = end + 4 + (isHead ? 0 : length);
            if (next > bytes.size())
                return count;
            ++count;
            at = next;
        }
    }

private:
    int m_fd = -1;
    bool m_closed = false;
};

// Searches only the header block of the first reply. It matches the name without regard to case
// and returns the trimmed value, which also drops the '\r' left by splitting at '\n'. An absent
// header gives an empty array, so comparing with QByteArray() means the header is absent.
QByteArray header(const QByteArray& reply, const QByteArray& name) {
    for (const QByteArray& line : reply.left(reply.indexOf("\r\n\r\n")).split('\n')) {
        if (line.toLower().startsWith(name.toLower() + ": "))
            return line.mid(name.size() + 2).trimmed();
    }
    return {};
}

int statusOf(const QByteArray& reply) {
    // "HTTP/1.1 " is 9 bytes, so the three digits of the status code follow it. An empty or short
    // reply gives 0.
    return reply.mid(9, 3).toInt();
}

QByteArray bodyOf(const QByteArray& reply) {
    // Skips only the first header block, so any later pipelined replies stay in the result.
    return reply.mid(reply.indexOf("\r\n\r\n") + 4);
}

// Runs the server with one account, K4711, whose files live under korvalo/DATA/acc. It is built
// with DontStart so that the account and any extra arguments are given before start().
struct Setup {
    ServerFixture server{ServerFixture::StartMode::DontStart};

    explicit Setup(const QStringList& arguments = {}) {
        server.addAccount(QStringLiteral("K4711"), QStringLiteral("acc"));
        server.setExtraArguments(arguments);
        server.start();
    }
    // Prefixes kScripts. For example, "addclientF.cgi?K4711;…" is requested as
    // korvalo/DATA/addclientF.cgi?K4711;….
    HttpReply script(const QByteArray& nameAndQuery) const {
        return httpGet(server.url(kScripts + nameAndQuery));
    }
};

// A server that asks every request for the password "Kennwort" of the user "zentrale".
struct UsersSetup {
    ServerFixture server{ServerFixture::StartMode::DontStart};

    // Makes the stored hash with the server binary itself. The password goes to the hasher's
    // standard input, and its standard output becomes the hash part of the line "zentrale:<hash>"
    // in the users file. All of this happens before the server is started with --users pointing at
    // that file.
    UsersSetup() {
        server.addAccount(QStringLiteral("K4711"), QStringLiteral("acc"));
        QProcess hasher;
        hasher.start(QString::fromLocal8Bit(qgetenv("KORVALO_BIN_DIR")) +
                         QStringLiteral("/korvalo_dataserver"),
                     {QStringLiteral("--hash-password")});
        hasher.write("Kennwort\n");
        // Closing the write channel ends the hasher's input so that it can finish. The wait is at
        // most 30 s.
        hasher.closeWriteChannel();
        hasher.waitForFinished(30000);
        server.writeFile(QStringLiteral("users"), "zentrale:" + hasher.readAllStandardOutput());
        server.setExtraArguments({QStringLiteral("--users"), server.path(QStringLiteral("users"))});
        server.start();
    }
};

QByteArray basic(const QByteArray& user, const QByteArray& password) {
    // The value of a Basic Authorization header: "Basic " and the Base64 of "user:password".
    return "Basic " + (user + ":" + password).toBase64();
}

QByteArray getRequest(const QByteArray& target, const QByteArray& authorization) {
    // Without "Connection: close", so the server keeps the connection open and one RawConnection
    // can send several of these requests.
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\nAuthorization: " + authorization + "\r\n\r\n";
}

// One request on a fresh connection: the reply and how long it took.
struct Timed {
    QByteArray reply;
    qint64 ms = 0;
};
// The timer starts before the send. The time therefore covers sending, the server's work and
// reading one whole reply, for at most 30 s.
Timed timedRequest(quint16 port, const QByteArray& request) {
    RawConnection c(port);
    QElapsedTimer timer;
    timer.start();
    c.send(request);
    Timed t;
    t.reply = c.readReplies(1, 30000);
    t.ms = timer.elapsed();
    return t;
}

// A record line of about 1,800 bytes, as a guest with every field filled.
QByteArray longRecordLine(const QByteArray& indexCode) {
    // Each step adds "-" and a two-digit number from 65 to 90, three bytes at a time: 2, 5, 8, …
    // up to exactly 116 bytes. A line is then the index plus 15 × 119 = 1785 bytes. For example,
    // "1" gives 1786 bytes and "9-0" gives 1788.
    QByteArray field = "70";
    while (field.size() < 116)
        field += "-" + QByteArray::number(65 + field.size() % 26);
    QByteArray line = indexCode;
    for (int i = 1; i < 16; ++i)
        line += "---" + field;
    return line;
}

// A small tmpfs over a folder for one test; unmounted again at the end.
class ScopedTmpfs {
public:
    // Mounts a 64 KiB tmpfs over the folder, which needs the right to mount, usually root.
    // Whatever the folder held before is hidden while the tmpfs is mounted.
    explicit ScopedTmpfs(const QString& folder) : m_folder(QFile::encodeName(folder)) {
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=64k,mode=0755") == 0;
        // errno is read even after a successful mount, so error() means something only when
        // mounted() is false.
        m_error = std::strerror(errno);
    }
    ~ScopedTmpfs() {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
    bool mounted() const { return m_mounted; }
    QByteArray error() const { return m_error; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    QByteArray m_error;
};

// Writes to file until the file system is full.
bool fillUp(const QString& file) {
    // Writes 4 KiB blocks until write fails. It returns true only when that failure is ENOSPC; a
    // failed open or any other error gives false.
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    ssize_t n = 0;
    while ((n = ::write(fd, block.constData(), size_t(block.size()))) > 0) {
    }
    const bool full = n < 0 && errno == ENOSPC;
    ::close(fd);
    return full;
}

} // namespace

// Each slot ending in _data gives the rows for the slot of the same name without it. Every row
// runs against a freshly started server.
class TestDataServerRobust : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneRangeAtMost_data();
    void oneRangeAtMost();
    void pipelinedRequestsAreAnsweredInOrder();
    void headRunsNoScript();
    void requestTargetLimit();
    void slowClientsLockNobodyOut();
    void idleAndSlowConnectionsAreClosed();
    void fullServerDropsTheLongestIdleFirst();
    void linksAreNeverFollowedByScripts_data();
    void linksAreNeverFollowedByScripts();
    void crashLeftoversAreRepairedAtStart();
    void killedWhileWritingLosesNoAcknowledgedLine();
    void filesKeepTheUmaskAndSecretsStayPrivate();
    void publicAddressNeedsUsersOrConsent();
    void failedAppendLeavesNoPartOfALine_data();
    void failedAppendLeavesNoPartOfALine();
    void failedDeleteKeepsTheOldFile_data();
    void failedDeleteKeepsTheOldFile();
    void requestHeaderLimits_data();
    void requestHeaderLimits();
    void passwordFloodLeavesCheckedClientsServed();
    void credentialChecksTellNoNamesAndAreNotRepeated();
    void checksOfClientsThatHungUpAreNotMade();
};

void TestDataServerRobust::oneRangeAtMost_data() {
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("length");

    QTest::newRow("middle") << QByteArray("bytes=10-19") << 206 << QByteArray("bytes 10-19/3000") << 10 << 10;
    QTest::newRow("open end") << QByteArray("bytes=2990-") << 206 << QByteArray("bytes 2990-2999/3000")
                              << 2990 << 10;
    QTest::newRow("last bytes") << QByteArray("bytes=-5") << 206 << QByteArray("bytes 2995-2999/3000") << 2995
                                << 5;
    QTest::newRow("end beyond the file")
        << QByteArray("bytes=2999-5000") << 206 << QByteArray("bytes 2999-2999/3000") << 2999 << 1;
    QTest::newRow("start beyond the file")
        << QByteArray("bytes=3000-") << 416 << QByteArray("bytes */3000") << 0 << -1;
    // 49 copies of "0-," and a last "0-" make 50 ranges, each covering the whole file. The
    // expected reply is a plain 200 with the body sent once and no Content-Range.
    QTest::newRow("50 overlapping ranges: the whole file once")
        << ("bytes=" + QByteArray("0-,").repeated(49) + "0-") << 200 << QByteArray() << 0 << 3000;
    QTest::newRow("reversed range ignored") << QByteArray("bytes=20-10") << 200 << QByteArray() << 0 << 3000;
    QTest::newRow("other unit ignored") << QByteArray("items=0-1") << 200 << QByteArray() << 0 << 3000;
}

void TestDataServerRobust::oneRangeAtMost() {
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(int, first);
    QFETCH(int, length);
    Setup s;
    QByteArray content;
    // Each byte is 'a' + offset % 26, so every slice has known content. For example, offset 10
    // holds 'k'.
    for (int i = 0; i < 3000; ++i)
        content += char('a' + i % 26);
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/update/pkg.exe"), content));

    RawConnection c(s.server.port());
    // "Connection: close" lets readUntilClosed end when the server closes, instead of waiting the
    // full 5 s.
    QVERIFY(c.send("GET /korvalo/update/pkg.exe HTTP/1.1\r\nHost: x\r\nRange: " + range +
                   "\r\nConnection: close\r\n\r\n"));
    const QByteArray reply = c.readUntilClosed(5000);
    QCOMPARE(statusOf(reply), status);
    QCOMPARE(header(reply, "Content-Range"), contentRange);
    // For the ranges that succeed, both the body and Content-Length must match the slice.
    if (length >= 0) {
        QCOMPARE(bodyOf(reply), content.mid(first, length));
        QCOMPARE(header(reply, "Content-Length").toInt(), length);
    } else {
        QVERIFY(bodyOf(reply).contains("<HTML>"));
    }
}

void TestDataServerRobust::pipelinedRequestsAreAnsweredInOrder() {
    Setup s;
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/a.ini"), "erste"));
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/b.ini"), QByteArray(40000, 'b')));
    RawConnection c(s.server.port());
    // Four requests in one write: a file, a change, a large file, a missing file.
    QVERIFY(c.send("GET /korvalo/a.ini HTTP/1.1\r\nHost: x\r\n\r\n"
                   "GET /korvalo/DATA/addclientF.cgi?K4711;AB12C;" +
                   recordLine("1") +
                   " HTTP/1.1\r\nHost: x\r\n\r\n"
                   "GET /korvalo/b.ini HTTP/1.1\r\nHost: x\r\n\r\n"
                   "GET /korvalo/none.ini HTTP/1.1\r\nHost: x\r\n\r\n"));
    // Waits until complete() sees four replies, at most 10 s.
    const QByteArray all = c.readReplies(4, 10000);
    QCOMPARE(RawConnection::complete(all), 4);
    QList<QByteArray> replies;
    qsizetype at = 0;
    // Cuts the replies apart using each reply's own Content-Length, which header() reads from
    // all.mid(at) and so finds in that reply's header.
    for (int i = 0; i < 4; ++i) {
        const qsizetype end = all.indexOf("\r\n\r\n", at);
        const qsizetype next = end + 4 + header(all.mid(at), "Content-Length").toLongLong();
        replies << all.mid(at, next - at);
        at = next;
    }
    QCOMPARE(bodyOf(replies[0]), QByteArray("erste"));
    QCOMPARE(bodyOf(replies[1]), QByteArray("OK"));
    QCOMPARE(bodyOf(replies[2]), QByteArray(40000, 'b'));
    QCOMPARE(statusOf(replies[3]), 404);
    // The stored record with its CRLF shows that the pipelined append actually ran.
    QCOMPARE(s.server.readFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini")), recordLine("1") + "\r\n");
}

void TestDataServerRobust::headRunsNoScript() {
    Setup s;
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/DATA/acc/main.ini"), "49-,,,,,,"));
    RawConnection c(s.server.port());
    // The first HEAD names a script and must get 405. The second reads the same settings file as a
    // static file.
    QVERIFY(c.send("HEAD /korvalo/DATA/mainini.cgi?acc;,,,,,, HTTP/1.1\r\nHost: x\r\n\r\n"
                   "HEAD /korvalo/DATA/acc/main.ini HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const QByteArray all = c.readUntilClosed(5000);
    QCOMPARE(statusOf(all), 405);
    // Searching from offset 10 skips the first reply's status line and finds the start of the
    // second reply.
    const QByteArray second = all.mid(all.indexOf("HTTP/1.1", 10));
    QCOMPARE(statusOf(second), 200);
    // "49-,,,,,," is 9 bytes, so Content-Length gives the size even though no body follows.
    QCOMPARE(header(second, "Content-Length"), QByteArray("9"));
    QVERIFY(second.endsWith("\r\n\r\n")); // no body
    // The file is unchanged, so the HEAD did not run mainini.cgi.
    QCOMPARE(s.server.readFile(QStringLiteral("korvalo/DATA/acc/main.ini")), QByteArray("49-,,,,,,"));
}

void TestDataServerRobust::requestTargetLimit() {
    Setup s;
    const QByteArray prefix = "/korvalo/";
    // Builds a target of exactly size bytes that starts with "/korvalo/". mid(1) drops its leading
    // slash before it is appended to base().
    const auto target = [&](qsizetype size) { return prefix + QByteArray(size - prefix.size(), 'a'); };
    HttpClient client;
    // A target of exactly the limit is accepted and only not found (404). One byte more is refused
    // with 414.
    QCOMPARE(client.get(s.server.base().toLatin1() + target(korvalo::kMaxRequestTargetBytes).mid(1)).status,
             404);
    const HttpReply tooLong =
        client.get(s.server.base().toLatin1() + target(korvalo::kMaxRequestTargetBytes + 1).mid(1));
    QCOMPARE(tooLong.status, 414);
    QVERIFY(tooLong.body.contains("<HTML>"));
    // A record too long for the contract changes nothing.
    QByteArray line = recordLine("1");
    // kMaxRequestTargetBytes / 4 copies of the 4-byte "---1" alone reach the limit, so the whole
    // target exceeds it.
    line += QByteArray("---1").repeated(int(korvalo::kMaxRequestTargetBytes / 4));
    QCOMPARE(s.script("addclientF.cgi?K4711;AB12C;" + line).status, 414);
    QVERIFY(!s.server.fileExists(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini")));
}

void TestDataServerRobust::slowClientsLockNobodyOut() {
    Setup s;
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/a.ini"), "a"));
    // Many clients that send their headers slowly, and many that only connect.
    std::vector<std::unique_ptr<RawConnection>> slow;
    // Odd connections send an unfinished request line without the blank line that ends the
    // headers. Even ones send nothing at all.
    for (int i = 0; i < 100; ++i) {
        slow.push_back(std::make_unique<RawConnection>(s.server.port()));
        QVERIFY(slow.back()->send(i % 2 ? QByteArray("GET /korvalo/a.ini HTTP/1.1\r\n") : QByteArray()));
    }
    HttpClient client;
    QElapsedTimer timer;
    timer.start();
    // 20 requests from one ordinary client must all finish within 2 s in total while the 100
    // connections stay open.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(client.get(s.server.url("korvalo/a.ini")).body, QByteArray("a"));
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

void TestDataServerRobust::idleAndSlowConnectionsAreClosed() {
    Setup s;
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/a.ini"), "a"));
    // This connection finishes one request and then stays idle until it is checked at the end.
    RawConnection idle(s.server.port());
    QVERIFY(idle.send("GET /korvalo/a.ini HTTP/1.1\r\nHost: x\r\n\r\n"));
    QCOMPARE(RawConnection::complete(idle.readReplies(1, 5000)), 1);
    QElapsedTimer timer;
    timer.start();

    // A client that sends one header line every second never finishes its request.
    RawConnection slow(s.server.port());
    QVERIFY(slow.send("GET /korvalo/a.ini HTTP/1.1\r\n"));
    bool slowClosed = false;
    // Each round sends one more header line and then waits up to 1 s for a close. That gives at
    // most 14 rounds, about 14 s, and the loop stops as soon as the close is seen.
    for (int i = 0; i < 14 && !slowClosed; ++i) {
        slow.send("X-Slow-" + QByteArray::number(i) + ": 1\r\n");
        slowClosed = slow.closedWithin(1000);
    }
    const qint64 slowAfter = timer.elapsed();
    QVERIFY(idle.closedWithin(100)); // idle for 5 s: gone long ago
    QVERIFY2(slowClosed, "a request whose headers take longer than 10 s is cut");
    // The timer started before the slow client connected, so its close must come between 9 and
    // 12.5 s after that.
    QVERIFY2(slowAfter >= 9000 && slowAfter <= 12500, qPrintable(QString::number(slowAfter)));
}

void TestDataServerRobust::fullServerDropsTheLongestIdleFirst() {
    // Limits the server to three connections at once.
    Setup s({QStringLiteral("--max-connections"), QStringLiteral("3")});
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/a.ini"), "a"));
    std::vector<std::unique_ptr<RawConnection>> open;
    // Each connection is served and then left idle. The 50 ms waits give them different idle ages,
    // so open[0] has been idle longest.
    for (int i = 0; i < 3; ++i) {
        open.push_back(std::make_unique<RawConnection>(s.server.port()));
        QVERIFY(open.back()->send("GET /korvalo/a.ini HTTP/1.1\r\nHost: x\r\n\r\n"));
        QCOMPARE(RawConnection::complete(open.back()->readReplies(1, 5000)), 1);
        QTest::qWait(50);
    }
    // A fourth client is served; the connection idle longest made room for it.
    RawConnection fourth(s.server.port());
    QVERIFY(fourth.send("GET /korvalo/a.ini HTTP/1.1\r\nHost: x\r\n\r\n"));
    QCOMPARE(RawConnection::complete(fourth.readReplies(1, 5000)), 1);
    // open[0] is closed to make room, but open[1] stays open for 200 ms and is still served
    // afterwards.
    QVERIFY(open[0]->closedWithin(1000));
    QVERIFY(!open[1]->closedWithin(200));
    QVERIFY(open[1]->send("GET /korvalo/a.ini HTTP/1.1\r\nHost: x\r\n\r\n"));
    QCOMPARE(RawConnection::complete(open[1]->readReplies(1, 5000)), 1);
}

// Each row gives a path under korvalo/DATA/acc that is turned into a link, whether the link points
// at a folder, and the script request that would use it.
void TestDataServerRobust::linksAreNeverFollowedByScripts_data() {
    QTest::addColumn<QString>("link"); // made a link to the outside
    QTest::addColumn<bool>("folder");  // the link points to a folder
    QTest::addColumn<QByteArray>("request");

    const QByteArray line = recordLine("12-34");
    QTest::newRow("guest file: append")
        << QStringLiteral("data/AB12C.ini") << false << "addclientF.cgi?K4711;AB12C;" + line;
    QTest::newRow("guest file: delete")
        << QStringLiteral("data/AB12C.ini") << false << QByteArray("delclientF.cgi?K4711---AB12C---12-34");
    QTest::newRow("guest folder: append")
        << QStringLiteral("data") << true << "addclientF.cgi?K4711;AB12C;" + line;
    QTest::newRow("guest folder: delete")
        << QStringLiteral("data") << true << QByteArray("delclientF.cgi?K4711---AB12C---12-34");
    QTest::newRow("time stamp folder") << QStringLiteral("timestamp") << true
                                       << QByteArray("timestampF.cgi?K4711---AB12C---01.02.2024%2012:00:00");
    QTest::newRow("time stamp file") << QStringLiteral("timestamp/AB12C.ini") << false
                                     << QByteArray("timestampF.cgi?K4711---AB12C---01.02.2024%2012:00:00");
    QTest::newRow("settings file") << QStringLiteral("main.ini") << false
                                   << QByteArray("mainini.cgi?acc;,,,,,,");
    QTest::newRow("branch list") << QStringLiteral("flics.ini") << false << QByteArray("showflics.cgi?K4711");
    QTest::newRow("message folder: add")
        << QStringLiteral("mess") << true << QByteArray("addmess.cgi?K4711;n;x");
    QTest::newRow("message folder: delete")
        << QStringLiteral("mess") << true << QByteArray("delmess.cgi?acc;AB12C");
    QTest::newRow("message folder: list")
        << QStringLiteral("mess") << true << QByteArray("readmess.cgi?K4711");
    QTest::newRow("message file: delete")
        << QStringLiteral("mess/AB12C.ini") << false << QByteArray("delmess.cgi?acc;AB12C");
}

void TestDataServerRobust::linksAreNeverFollowedByScripts() {
    QFETCH(QString, link);
    QFETCH(bool, folder);
    QFETCH(QByteArray, request);
    Setup s;
    // Outside the tree: a folder with a file of every name the scripts use.
    const QByteArray secret = recordLine("12-34") + "\r\nSECRET\r\n";
    for (const QString& name :
         {QStringLiteral("AB12C.ini"), QStringLiteral("main.ini"), QStringLiteral("flics.ini")})
        QVERIFY(s.server.writeFile(QStringLiteral("outside/") + name, secret));
    // A folder link points at the whole outside folder. A file link points at the outside file of
    // the same name.
    const QString target = folder ? s.server.path(QStringLiteral("outside"))
                                  : s.server.path(QStringLiteral("outside/") + QFileInfo(link).fileName());
    const QString linkPath = s.server.path(QStringLiteral("korvalo/DATA/acc/") + link);
    // The link's parent folders, such as data or mess, are created first.
    QVERIFY(QDir().mkpath(QFileInfo(linkPath).absolutePath()));
    QVERIFY(QFile::link(target, linkPath));

    const HttpReply reply = s.script(request);
    QVERIFY2(!reply.body.contains("SECRET"), reply.body.constData());
    // The branch list has no error text (its lines would become branches): it is empty.
    if (request.startsWith("showflics"))
        QCOMPARE(reply.body, QByteArray());
    else
        QVERIFY2(reply.body.startsWith("ERROR"), reply.body.constData());
    // Exactly three files remain, hidden ones included, so no file or temporary file was made
    // outside the tree.
    QCOMPARE(QDir(s.server.path(QStringLiteral("outside"))).entryList(QDir::Files | QDir::Hidden).size(), 3);
    QCOMPARE(s.server.readFile(QStringLiteral("outside/AB12C.ini")), secret);
    QCOMPARE(s.server.readFile(QStringLiteral("outside/main.ini")), secret);
    // The path is still a link, so the script did not replace it with a regular file.
    QVERIFY(QFileInfo(linkPath).isSymLink());
}

void TestDataServerRobust::crashLeftoversAreRepairedAtStart() {
    ServerFixture server(ServerFixture::StartMode::DontStart);
    server.addAccount(QStringLiteral("K4711"), QStringLiteral("acc"));
    const QByteArray whole = recordLine("1") + "\r\n" + recordLine("2") + "\r\n";
    // A crash mid-append: the marker of a running append and a torn last line.
    QVERIFY(server.writeFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini"),
                             whole + recordLine("3").left(30)));
    QVERIFY(server.writeFile(QStringLiteral("korvalo/DATA/acc/data/.AB12C.ini.appending"), ""));
    // A file made by hand without a last line end, and no marker: left as it is.
    QVERIFY(server.writeFile(QStringLiteral("korvalo/DATA/acc/data/ZZ9ZZ.ini"), whole + recordLine("4")));
    // Temporary files of interrupted replaces, and a dot file that is none.
    QVERIFY(server.writeFile(QStringLiteral("korvalo/DATA/acc/.main.ini.tmp.a1B2c3"), "x"));
    QVERIFY(server.writeFile(QStringLiteral("korvalo/DATA/acc/mess/.n.ini.tmp.ZZZZZZ"), "x"));
    QVERIFY(server.writeFile(QStringLiteral("korvalo/.keep"), "x"));
    // The repairs are checked right after start, before any request is sent.
    QVERIFY(server.start());

    // The torn 30 bytes are cut away and the marker is gone, while ZZ9ZZ.ini, which had no marker,
    // keeps its line without an ending.
    QCOMPARE(server.readFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini")), whole);
    QVERIFY(!server.fileExists(QStringLiteral("korvalo/DATA/acc/data/.AB12C.ini.appending")));
    QCOMPARE(server.readFile(QStringLiteral("korvalo/DATA/acc/data/ZZ9ZZ.ini")), whole + recordLine("4"));
    // Files named ".<name>.tmp.<6 characters>" are removed at any depth, but .keep does not fit
    // that pattern and stays.
    QVERIFY(!server.fileExists(QStringLiteral("korvalo/DATA/acc/.main.ini.tmp.a1B2c3")));
    QVERIFY(!server.fileExists(QStringLiteral("korvalo/DATA/acc/mess/.n.ini.tmp.ZZZZZZ")));
    QVERIFY(server.fileExists(QStringLiteral("korvalo/.keep")));

    // The next append goes after the last whole line.
    QCOMPARE(httpGet(server.url(kScripts + "addclientF.cgi?K4711;AB12C;" + recordLine("5"))).body,
             QByteArray("OK"));
    QCOMPARE(server.readFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini")),
             whole + recordLine("5") + "\r\n");
    // A clean stop takes the marker of this run away again.
    QCOMPARE(server.stop(), 0);
    QVERIFY(!server.fileExists(QStringLiteral("korvalo/DATA/acc/data/.AB12C.ini.appending")));
}

void TestDataServerRobust::killedWhileWritingLosesNoAcknowledgedLine() {
    ServerFixture server(ServerFixture::StartMode::DontStart);
    server.addAccount(QStringLiteral("K4711"), QStringLiteral("acc"));
    QVERIFY(server.start());
    // Four writers upload while the server is killed with SIGKILL and restarted six times.
    constexpr int kWriters = 4;
    constexpr int kKills = 6;
    std::atomic<bool> stop{false};
    // The port is atomic because each restart may bring a new one, and writers read it again for
    // every upload.
    std::atomic<quint16> port{server.port()};
    // Each writer fills only its own set, so the sets need no lock. The vector is never resized,
    // so the references the threads hold stay valid.
    std::vector<QSet<QByteArray>> acknowledged(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            // A fresh connection for every upload: libcurl sends a request again by
            // itself when a kept-alive connection dies before any reply byte, which
            // here would store a line twice once the server is back.
            for (int n = 0; !stop; ++n) {
                // The index is the writer number from 1 to 4, a dash and a counter. For example,
                // writer 0's third upload is "1-2", so indexes never collide between writers.
                const QByteArray index = QByteArray::number(w + 1) + "-" + QByteArray::number(n);
                const QByteArray url = "http://127.0.0.1:" + QByteArray::number(port.load()) + "/" +
                                       kScripts + "addclientF.cgi?K4711;AB12C;" + recordLine(index);
                // Only a reply of "OK" counts as acknowledged. A line may also be stored without
                // an acknowledgement, which the later checks allow, since they look in one
                // direction only.
                if (httpGet(url).body == "OK")
                    acknowledged[size_t(w)].insert(index);
            }
        });
    }
    for (int k = 0; k < kKills; ++k) {
        QTest::qWait(150);
        ::kill(pid_t(server.processId()), SIGKILL);
        server.stop();
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        // The new port is published for the writers.
        port = server.port();
    }
    QTest::qWait(150);
    stop = true;
    for (std::thread& t : writers)
        t.join();
    // One more start repairs what the last kill left.
    ::kill(pid_t(server.processId()), SIGKILL);
    server.stop();
    QVERIFY(server.start());

    const QByteArray content = server.readFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini"));
    // An empty file passes, but otherwise the last line must be complete.
    QVERIFY(content.isEmpty() || content.endsWith("\r\n"));
    QSet<QByteArray> seen;
    for (const QByteArray& raw : content.split('\n')) {
        if (raw.isEmpty())
            continue;
        QVERIFY(raw.endsWith('\r'));
        const QByteArray line = raw.chopped(1);
        // The index ends at the first "---", which the single dashes inside an index like "1-2"
        // cannot match.
        const QByteArray index = line.left(line.indexOf("---"));
        QCOMPARE(line, recordLine(index));                  // whole, not torn
        QVERIFY2(!seen.contains(index), index.constData()); // never twice
        seen.insert(index);
    }
    int total = 0;
    for (const QSet<QByteArray>& mine : acknowledged) {
        total += int(mine.size());
        for (const QByteArray& index : mine)
            QVERIFY2(seen.contains(index), index.constData()); // acknowledged means stored
    }
    // At least one upload must have been acknowledged, or the comparison above would prove
    // nothing.
    QVERIFY(total > 0);
    QVERIFY(QDir(server.path(QStringLiteral("korvalo/DATA/acc/data")))
                .entryList(QStringList{QStringLiteral(".*.tmp.*")}, QDir::Hidden | QDir::Files)
                .isEmpty());
}

void TestDataServerRobust::filesKeepTheUmaskAndSecretsStayPrivate() {
    // A process inherits its umask, so setting 027 before Setup starts the server gives it that
    // umask. The test's own umask is restored right after.
    const mode_t previous = ::umask(027);
    Setup s;
    ::umask(previous);
    QCOMPARE(s.script("addclientF.cgi?K4711;AB12C;" + recordLine("1")).body, QByteArray("OK"));
    QCOMPARE(s.script("delclientF.cgi?K4711---AB12C---9").body, QByteArray("ok"));
    QCOMPARE(s.script("timestampF.cgi?K4711---AB12C---01.02.2024%2012:00:00").body, QByteArray("OK"));
    QCOMPARE(s.script("addmess.cgi?K4711;n;x").body, QByteArray("OK"));
    QCOMPARE(s.script("mainini.cgi?acc;49-,,,,,,").body, QByteArray("OK"));
    // Each call creates a different kind of file: a guest file, a time stamp, a message, the
    // settings file and a branch file.
    QCOMPARE(s.script("addfilialini.cgi?acc;AB12C;[clients],a=1").body, QByteArray("OK"));
    // The settings file was readable for all before: a replace makes it private.
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/DATA/acc/xZZ9ZZ.ini"), "[clients]"));
    // Owner read and write plus read for others makes the file 0604 before the script replaces it.
    QFile::setPermissions(s.server.path(QStringLiteral("korvalo/DATA/acc/xZZ9ZZ.ini")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    QCOMPARE(s.script("addfilialini.cgi?acc;ZZ9ZZ;[clients],b=1").body, QByteArray("OK"));

    const auto mode = [&](const char* file) {
        // The stat result is not checked, but st is zero-filled, so a missing file gives mode 0
        // and fails the comparison.
        struct stat st {};
        ::stat(QFile::encodeName(s.server.path(QString::fromLatin1(file))).constData(), &st);
        return int(st.st_mode & 07777);
    };
    // With umask 027, files come out as 0666 & ~027 = 0640 and folders as 0777 & ~027 = 0750. The
    // settings file and the x<code>.ini files are 0600 regardless.
    QCOMPARE(mode("korvalo/DATA/acc/data/AB12C.ini"), 0640);
    QCOMPARE(mode("korvalo/DATA/acc/timestamp/AB12C.ini"), 0640);
    QCOMPARE(mode("korvalo/DATA/acc/mess/n.ini"), 0640);
    QCOMPARE(mode("korvalo/DATA/acc/timestamp"), 0750);
    QCOMPARE(mode("korvalo/DATA/acc/main.ini"), 0600);
    QCOMPARE(mode("korvalo/DATA/acc/xAB12C.ini"), 0600);
    QCOMPARE(mode("korvalo/DATA/acc/xZZ9ZZ.ini"), 0600);
}

void TestDataServerRobust::publicAddressNeedsUsersOrConsent() {
    QTemporaryDir root;
    const QString program =
        QString::fromLocal8Bit(qgetenv("KORVALO_BIN_DIR")) + QStringLiteral("/korvalo_dataserver");
    // Listening on every address without --users or consent.
    const QStringList common{QStringLiteral("--root"),   root.path(),
                             QStringLiteral("--port"),   QStringLiteral("0"),
                             QStringLiteral("--listen"), QStringLiteral("0.0.0.0")};
    QProcess refused;
    refused.start(program, common);
    QVERIFY(refused.waitForFinished(10000));
    // The server must refuse to start, with exit code 2 and an error message that mentions
    // "loopback only".
    QCOMPARE(refused.exitCode(), 2);
    QVERIFY(refused.readAllStandardError().contains("loopback only"));

    QProcess consented;
    consented.start(program, common + QStringList{QStringLiteral("--insecure-public")});
    // With --insecure-public, the first output announces the public address. After terminate() the
    // server must exit with code 0.
    QVERIFY(consented.waitForReadyRead(10000));
    QVERIFY(consented.readAllStandardOutput().startsWith("korvalo_dataserver listening on http://0.0.0.0:"));
    consented.terminate();
    QVERIFY(consented.waitForFinished(10000));
    QCOMPARE(consented.exitCode(), 0);
}

void TestDataServerRobust::failedAppendLeavesNoPartOfALine_data() {
    QTest::addColumn<bool>("fullDisk"); // else a file-size limit of the server process
    QTest::newRow("full disk") << true;
    QTest::newRow("file size limit") << false;
}

void TestDataServerRobust::failedAppendLeavesNoPartOfALine() {
    QFETCH(bool, fullDisk);
    Setup s;
    const QString data = s.server.path(QStringLiteral("korvalo/DATA/acc/data"));
    QVERIFY(QDir().mkpath(data));
    // The tmpfs lives in an optional, so it is mounted only for the full-disk row and unmounted
    // when the test ends.
    std::optional<ScopedTmpfs> disk;
    if (fullDisk) {
        disk.emplace(data);
        if (!disk->mounted()) {
            const QByteArray reason = "no tmpfs can be mounted here (" + disk->error() +
                                      ", it needs root); the file size limit checks the same path";
            QSKIP(reason.constData());
        }
    }
    // Two lines end a few hundred bytes before the end of a memory page of the tmpfs:
    // the next line fits only in part.
    const QByteArray before = longRecordLine("1") + "\r\n" + longRecordLine("2") + "\r\n";
    // Two lines of 1788 bytes take 3576 bytes, and the 520 bytes left in the 4096-byte page are
    // fewer than one more line needs.
    QVERIFY(before.size() < 4096 && 4096 - before.size() < longRecordLine("9-0").size());
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini"), before));

    const pid_t pid = pid_t(s.server.processId());
    // In the size-limit row, the first prlimit fills this with the current limits. The hard
    // maximum is then kept when lowering and restoring the soft limit.
    rlimit unlimited{};
    if (fullDisk) {
        // The filler takes every free page of the tmpfs. The only room left is the unused tail of
        // AB12C.ini's last page.
        QVERIFY(fillUp(data + QStringLiteral("/.filler")));
    } else {
        QVERIFY(::prlimit(pid, RLIMIT_FSIZE, nullptr, &unlimited) == 0);
        // The limit is 3576 + 496 = 4072 bytes, so only 496 bytes of the next 1790-byte line could
        // be written.
        const rlimit small{rlim_t(before.size() + 496), unlimited.rlim_max};
        QVERIFY(::prlimit(pid, RLIMIT_FSIZE, &small, nullptr) == 0);
    }

    // Uploads at once, several of them in one write: every one fails and leaves nothing.
    constexpr int kUploads = 6;
    std::vector<HttpReply> replies(kUploads);
    std::vector<std::thread> uploads;
    // Six uploads run at once from separate threads. Each one must fail with 500 and must not
    // leave any of its bytes in the file.
    for (int i = 0; i < kUploads; ++i) {
        uploads.emplace_back([&, i] {
            replies[size_t(i)] = httpGet(s.server.url(kScripts + "addclientF.cgi?K4711;AB12C;" +
                                                      longRecordLine("9-" + QByteArray::number(i))));
        });
    }
    for (std::thread& t : uploads)
        t.join();
    for (const HttpReply& reply : replies) {
        QCOMPARE(reply.status, 500);
        QCOMPARE(reply.body, QByteArray("ERROR storage failure"));
    }
    QCOMPARE(s.server.readFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini")), before);

    // With room again the next line follows the last whole one, also after a restart.
    if (fullDisk)
        QVERIFY(QFile::remove(data + QStringLiteral("/.filler")));
    else
        QVERIFY(::prlimit(pid, RLIMIT_FSIZE, &unlimited, nullptr) == 0);
    QCOMPARE(s.script("addclientF.cgi?K4711;AB12C;" + longRecordLine("3")).body, QByteArray("OK"));
    const QByteArray after = before + longRecordLine("3") + "\r\n";
    QCOMPARE(s.server.readFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini")), after);
    // A killed server makes stop() return -1. The restart must not trim the whole lines the file
    // now holds.
    QCOMPARE(s.server.stop(SIGKILL), -1);
    QVERIFY(s.server.start());
    QCOMPARE(s.server.readFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini")), after);
}

void TestDataServerRobust::failedDeleteKeepsTheOldFile_data() {
    QTest::addColumn<bool>("fullDisk"); // else a file-size limit of the server process
    QTest::addColumn<QStringList>("arguments");
    const QStringList byRead{QStringLiteral("--copy-by-read")};
    QTest::newRow("full disk") << true << QStringList();
    QTest::newRow("full disk, copied by read") << true << byRead;
    QTest::newRow("file size limit") << false << QStringList();
    QTest::newRow("file size limit, copied by read") << false << byRead;
}

void TestDataServerRobust::failedDeleteKeepsTheOldFile() {
    QFETCH(bool, fullDisk);
    QFETCH(QStringList, arguments);
    // Each row is run with and without --copy-by-read.
    Setup s(arguments);
    const QString data = s.server.path(QStringLiteral("korvalo/DATA/acc/data"));
    QVERIFY(QDir().mkpath(data));
    std::optional<ScopedTmpfs> disk;
    if (fullDisk) {
        disk.emplace(data);
        if (!disk->mounted()) {
            const QByteArray reason = "no tmpfs can be mounted here (" + disk->error() +
                                      ", it needs root); the file size limit checks the same path";
            QSKIP(reason.constData());
        }
    }
    const QString file = QStringLiteral("korvalo/DATA/acc/data/AB12C.ini");
    // Three lines of 1788 bytes, 5364 bytes in all, written by the test process, which has no size
    // limit.
    const QByteArray before =
        longRecordLine("1") + "\r\n" + longRecordLine("2") + "\r\n" + longRecordLine("3") + "\r\n";
    QVERIFY(s.server.writeFile(file, before));

    const pid_t pid = pid_t(s.server.processId());
    rlimit unlimited{};
    if (fullDisk) {
        QVERIFY(fillUp(data + QStringLiteral("/.filler")));
    } else {
        // The copy without one line fits only in part.
        QVERIFY(::prlimit(pid, RLIMIT_FSIZE, nullptr, &unlimited) == 0);
        const rlimit small{rlim_t(longRecordLine("1").size()), unlimited.rlim_max};
        QVERIFY(::prlimit(pid, RLIMIT_FSIZE, &small, nullptr) == 0);
    }
    const HttpReply failed = s.script("delclientF.cgi?K4711---AB12C---2");
    QCOMPARE(failed.status, 500);
    QCOMPARE(failed.body, QByteArray("ERROR storage failure"));
    QCOMPARE(s.server.readFile(file), before);
    // A failed copy must leave no temporary file behind in the data folder.
    QCOMPARE(QDir(data).entryList(QStringList{QStringLiteral(".*.tmp.*")}, QDir::Hidden | QDir::Files),
             QStringList());

    // With room again the same delete goes through.
    if (fullDisk)
        QVERIFY(QFile::remove(data + QStringLiteral("/.filler")));
    else
        QVERIFY(::prlimit(pid, RLIMIT_FSIZE, &unlimited, nullptr) == 0);
    QCOMPARE(s.script("delclientF.cgi?K4711---AB12C---2").body, QByteArray("ok"));
    QCOMPARE(s.server.readFile(file), longRecordLine("1") + "\r\n" + longRecordLine("3") + "\r\n");
}

void TestDataServerRobust::requestHeaderLimits_data() {
    QTest::addColumn<QByteArray>("headers"); // header lines after "Host: x"
    QTest::addColumn<int>("status");

    // "Host: x" CR LF takes 9 bytes, "X-Fill: " and CR LF 10.
    const auto fill = [](qsizetype total) { return "X-Fill: " + QByteArray(total - 9 - 10, 'a') + "\r\n"; };
    QTest::newRow("header lines of 16 KB") << fill(16 * 1024) << 200;
    QTest::newRow("one byte more") << fill(16 * 1024 + 1) << 431;
    // 2400 lines of 8 bytes are 19200 bytes, over 16 KiB even though each line is short.
    QTest::newRow("many short lines beyond 16 KB") << QByteArray("X-A: 1\r\n").repeated(2400) << 431;
    QTest::newRow("unknown transfer coding") << QByteArray("Transfer-Encoding: gzip\r\n") << 501;
    QTest::newRow("unknown coding before chunked")
        << QByteArray("Transfer-Encoding: gzip, chunked\r\n") << 501;
    // A GET with a chunked body is refused with 400, not 501.
    QTest::newRow("chunked body") << QByteArray("Transfer-Encoding: chunked\r\n") << 400;
}

void TestDataServerRobust::requestHeaderLimits() {
    QFETCH(QByteArray, headers);
    QFETCH(int, status);
    Setup s;
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/a.ini"), "erste"));
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/b.ini"), "zweite"));
    RawConnection c(s.server.port());
    // What follows the header is a request of its own only when the first has no body.
    QVERIFY(c.send("GET /korvalo/a.ini HTTP/1.1\r\nHost: x\r\n" + headers +
                   "\r\n"
                   "GET /korvalo/b.ini HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    // The second request carries "Connection: close", so in the 200 case the server closes after
    // answering it. In the other cases the server closes after the error reply.
    const QByteArray all = c.readUntilClosed(5000);
    QCOMPARE(statusOf(all), status);
    if (status == 200) {
        QCOMPARE(RawConnection::complete(all), 2);
        QVERIFY(all.contains("zweite"));
    } else {
        // An error reply must be the only one and must announce "close", so the bytes after the
        // refused header are never read as a request.
        QCOMPARE(RawConnection::complete(all), 1);
        QCOMPARE(header(all, "Connection"), QByteArray("close"));
        QVERIFY2(!all.contains("zweite"), all.constData());
    }
}

void TestDataServerRobust::passwordFloodLeavesCheckedClientsServed() {
    UsersSetup s;
    QVERIFY(s.server.isRunning());
    const quint16 port = s.server.port();
    // This connection is checked once here. The same kept-alive connection then sends all 12
    // appends while the flood runs.
    RawConnection valid(port);
    QVERIFY(valid.send(getRequest("/auth", basic("zentrale", "Kennwort"))));
    QCOMPARE(statusOf(valid.readReplies(1, 30000)), 200);

    // 40 clients send wrong passwords, each a new one, and give up after 1 s.
    std::atomic<bool> stop{false};
    std::atomic<int> busy{0};
    std::atomic<int> denied{0};
    std::vector<std::thread> flood;
    for (int f = 0; f < 40; ++f) {
        // Every flood request uses a new wrong password, so no check can be skipped as a repeat,
        // and every request opens a fresh connection.
        flood.emplace_back([&, f] {
            for (int n = 0; !stop; ++n) {
                RawConnection c(port);
                c.send(getRequest(
                    "/korvalo/DATA/addclientF.cgi?K4711;AB12C;" + recordLine("9"),
                    basic("zentrale", "falsch-" + QByteArray::number(f) + "-" + QByteArray::number(n))));
                // A reply that does not arrive within 1 s gives status 0 and is counted in neither
                // total.
                const QByteArray reply = c.readReplies(1, 1000);
                if (statusOf(reply) == 503 && header(reply, "Retry-After").toInt() > 0)
                    ++busy;
                else if (statusOf(reply) == 401)
                    ++denied;
            }
        });
    }
    // The flood runs for 1 s first, so the queue of checks is full before the timed appends start.
    QThread::msleep(1000);

    // Meanwhile the client whose credentials passed appends without delay.
    qint64 slowest = 0;
    QList<QByteArray> replies;
    for (int i = 0; i < 12; ++i) {
        QElapsedTimer timer;
        timer.start();
        valid.send(
            getRequest("/korvalo/DATA/addclientF.cgi?K4711;AB12C;" + recordLine("1-" + QByteArray::number(i)),
                       basic("zentrale", "Kennwort")));
        replies << valid.readReplies(1, 10000);
        slowest = std::max(slowest, timer.elapsed());
        // Without a whole reply the loop ends early, which makes the later size check of 12 fail.
        if (RawConnection::complete(replies.last()) == 0)
            break; // no answer within 10 s
        QThread::msleep(100);
    }
    stop = true;
    for (std::thread& t : flood)
        t.join();
    QCOMPARE(replies.size(), 12);
    for (const QByteArray& reply : replies) {
        QCOMPARE(statusOf(reply), 200);
        QCOMPARE(bodyOf(reply), QByteArray("OK"));
    }
    QVERIFY2(slowest < 1000, qPrintable(QStringLiteral("slowest append: %1 ms").arg(slowest)));
    QVERIFY2(busy > 0, "a full queue of checks is refused with 503 and Retry-After");
    QVERIFY(denied > 0);
    // Exactly 12 lines show that none of the flood's appends, with their wrong passwords, were
    // stored.
    QCOMPARE(s.server.readFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini")).count('\n'), 12);
}

void TestDataServerRobust::credentialChecksTellNoNamesAndAreNotRepeated() {
    UsersSetup s;
    QVERIFY(s.server.isRunning());
    const quint16 port = s.server.port();
    // The first wrong password for a known name and one for an unknown name, each on a fresh
    // connection.
    const Timed knownName = timedRequest(port, getRequest("/auth", basic("zentrale", "falsch")));
    const Timed unknownName = timedRequest(port, getRequest("/auth", basic("niemand", "falsch")));
    // The same answer, after the same work: the names of the users stay unknown.
    QCOMPARE(statusOf(knownName.reply), 401);
    QCOMPARE(unknownName.reply, knownName.reply);
    // The unknown name must take more than a third of the known name's time. For example, with 300
    // ms for the known name, it must take over 100 ms, which shows comparable work was done.
    QVERIFY2(unknownName.ms * 3 > knownName.ms,
             qPrintable(QStringLiteral("%1 ms against %2 ms").arg(unknownName.ms).arg(knownName.ms)));

    // Credentials that failed are not hashed again, for a known name or another one.
    for (const QByteArray& name : {QByteArray("zentrale"), QByteArray("niemand")}) {
        // A repeat of failed credentials must take under a fifth of the first check. For example,
        // with 300 ms first, a repeat must take under 60 ms.
        const Timed again = timedRequest(port, getRequest("/auth", basic(name, "falsch")));
        QCOMPARE(again.reply, knownName.reply);
        QVERIFY2(again.ms * 5 < knownName.ms,
                 qPrintable(QStringLiteral("%1 ms against %2 ms").arg(again.ms).arg(knownName.ms)));
    }
    // The right password still passes.
    QCOMPARE(statusOf(timedRequest(port, getRequest("/auth", basic("zentrale", "Kennwort"))).reply), 200);
}

void TestDataServerRobust::checksOfClientsThatHungUpAreNotMade() {
    UsersSetup s;
    QVERIFY(s.server.isRunning());
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/a.ini"), "a"));
    {
        // Eight clients send wrong passwords and hang up while the first checks run.
        std::vector<std::unique_ptr<RawConnection>> gone;
        // Eight wrong passwords, each a different one, all ask for the same file.
        for (int i = 0; i < 8; ++i) {
            gone.push_back(std::make_unique<RawConnection>(s.server.port()));
            QVERIFY(gone.back()->send(
                getRequest("/korvalo/a.ini", basic("zentrale", "weg" + QByteArray::number(i)))));
        }
        // The connections stay open for 100 ms so the server reads the requests and starts the
        // first checks. The block then ends and the destructors hang up.
        QThread::msleep(100);
    }
    // A client that stays is answered once the running checks are done.
    const Timed stays = timedRequest(s.server.port(), getRequest("/auth", basic("zentrale", "Kennwort")));
    QCOMPARE(statusOf(stays.reply), 200);
    QThread::msleep(3000); // time for checks that were still made after all
    int checked = 0;
    // Each settled-log line for the a.ini request is counted as one check that was made.
    for (const QByteArray& line : s.server.settledLog().split('\n')) {
        if (line.startsWith("GET /korvalo/a.ini "))
            ++checked;
    }
    // The two checks that had started, and on a slow build (the sanitizers) the ones that
    // began on each thread just as their client left: never most of them, as a server
    // that checks every queued request would (7 or 8).
    QVERIFY2(checked <= 4, qPrintable(QStringLiteral("%1 of 8 checks made").arg(checked)));
}

// Creates a QCoreApplication without a GUI and runs every test slot.
QTEST_GUILESS_MAIN(TestDataServerRobust)
#include "tst_dataserver_robust.moc"
