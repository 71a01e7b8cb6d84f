#include "core/cp1252.h"
#include "core/reply_rules.h"
#include "core/server_address.h"
#include "io/account_config.h"
#include "io/data_server.h"
#include "io/http_data_server.h"
#include "io/local_folders.h"
#include "io/profile_store.h"
#include "platform/secret_seal.h"
#include "testkit/raw_peer.h"
#include "testkit/server_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace korvalo;
using korvalo::test::RawPeer;
using korvalo::test::ServerFixture;

class TestDataServerClient : public QObject {
    Q_OBJECT

    static QByteArray bytesOf(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static bool writeBytes(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    // The most memory this process has held so far.
    static qint64 peakMemoryKb() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

private Q_SLOTS:
    void basicAuthentication() {
        // The hash of the users file comes from the server program itself.
        QProcess hasher;
        hasher.start(QString::fromLocal8Bit(qgetenv("KORVALO_BIN_DIR")) +
                         QStringLiteral("/korvalo_dataserver"),
                     {QStringLiteral("--hash-password")});
        QVERIFY(hasher.waitForStarted());
        hasher.write("Kenn wort:1\n");
        hasher.closeWriteChannel();
        QVERIFY(hasher.waitForFinished(30000));
        const QByteArray hash = hasher.readAllStandardOutput().trimmed();
        QVERIFY2(hash.startsWith("$argon2id$"), hash.constData());

        ServerFixture server(ServerFixture::StartMode::DontStart);
        QVERIFY(server.writeFile(QStringLiteral("users"), "# Zentrale\nzentrale:" + hash + "\n"));
        server.setExtraArguments({QStringLiteral("--users"), server.path(QStringLiteral("users"))});
        QVERIFY(server.addAccount(QStringLiteral("K4711"), QStringLiteral("demo")));
        QVERIFY(server.writeFile(QStringLiteral("korvalo/DATA/demo/flics.ini"),
                                 "12345---Halle---AB12C---01.02.2020"));
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const ServerAddress address(server.base());
        const QByteArray list = address.script(u"showflics.cgi", u"K4711");

        // Without or with wrong credentials: the error page, nothing of the data.
        HttpDataServer anonymous;
        QVERIFY(reply::isErrorPage(anonymous.Get_Text(list)));
        HttpSettings wrong;
        wrong.user = QStringLiteral("zentrale");
        wrong.password = QStringLiteral("Kenn wort:2");
        HttpDataServer guessing(wrong);
        QVERIFY(reply::isErrorPage(guessing.Get_Text(list)));
        QVERIFY(reply::isErrorPage(guessing.Get_Text(address.accountFile(u"demo", u"flics.ini"))));

        HttpSettings right = wrong;
        right.password = QStringLiteral("Kenn wort:1");
        HttpDataServer client(right);
        QCOMPARE(client.Get_Text(list).text, QStringLiteral("12345---Halle---AB12C---01.02.2020"));
        QCOMPARE(client.Get_Text(list).text,
                 QStringLiteral("12345---Halle---AB12C---01.02.2020")); // remembered
        QCOMPARE(client.Get_Text(address.script(u"mainini.cgi", u"demo;1,,,,,,")).text, QStringLiteral("OK"));

        // Credentials in the base address work the same way.
        QString base = server.base();
        base.replace(QStringLiteral("http://"), QStringLiteral("http://zentrale:Kenn%20wort%3A1@"));
        HttpDataServer fromAddress;
        QCOMPARE(fromAddress.Get_Text(ServerAddress(base).script(u"showflics.cgi", u"K4711")).text,
                 QStringLiteral("12345---Halle---AB12C---01.02.2020"));
    }

    void accountPasswordIsSealed() {
        QTemporaryDir dir;
        const LocalFolders folders(dir.path());
        // A password written by hand is read and sealed in place.
        QDir().mkpath(folders.root());
        ProfileStore::Write_Profile(folders.accountIni(), QStringLiteral("account"), QStringLiteral("user"),
                                    QStringLiteral("zentrale"));
        ProfileStore::Write_Profile(folders.accountIni(), QStringLiteral("account"),
                                    QStringLiteral("password"), QStringLiteral("Kennwort1"));
        AccountConfig c = AccountConfig::load(folders);
        QCOMPARE(c.user, QStringLiteral("zentrale"));
        QCOMPARE(c.password, QStringLiteral("Kennwort1"));
        QVERIFY(!bytesOf(folders.accountIni()).contains("Kennwort1"));
        QVERIFY(SecretSeal::isSealed(ProfileStore::Read_Profile(
            folders.accountIni(), QStringLiteral("account"), QStringLiteral("password"), {})));
        QCOMPARE(AccountConfig::load(folders).password, QStringLiteral("Kennwort1"));

        c.password = QStringLiteral("Neu");
        c.save(folders);
        QVERIFY(!bytesOf(folders.accountIni()).contains("Neu"));
        QCOMPARE(AccountConfig::load(folders).password, QStringLiteral("Neu"));
    }

    void getTextReadsWindows1252AndErrorPages() {
        // A server that writes its error pages in small letters, as many do.
        ServerFixture server(ServerFixture::StartMode::DontStart);
        server.setExtraArguments({QStringLiteral("--lowercase-error-pages")});
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QVERIFY(server.addAccount(QStringLiteral("K4711"), QStringLiteral("demo")));
        QVERIFY(server.writeFile(QStringLiteral("korvalo/DATA/demo/main.ini"), "a,b,M\xFCller\r\n"));
        HttpDataServer client;
        const ServerAddress address(server.base());

        const Reply file = client.Get_Text(address.accountFile(u"demo", u"main.ini"));
        QVERIFY(file.completed);
        QCOMPARE(file.status, 200);
        QCOMPARE(file.text, QStringLiteral("a,b,Müller\r\n"));
        QVERIFY(!reply::isErrorPage(file));
        QVERIFY(reply::isData(file));

        // A missing file comes back as the server's error page: the status tells it,
        // and so does its markup.
        const Reply missing = client.Get_Text(address.accountFile(u"demo", u"x12345.ini"));
        QVERIFY(missing.completed);
        QCOMPARE(missing.status, 404);
        QVERIFY(reply::isMissingFile(missing));
        QVERIFY(reply::isErrorPage(missing.text));
        QVERIFY(reply::isErrorPage(missing));
        QVERIFY(reply::isErrorText(missing));
        QVERIFY(!reply::isData(missing));

        // A key cannot climb out of the account folder.
        const Reply climbing = client.Get_Text(address.accountFile(u"demo", u"data/../main.ini"));
        QVERIFY(reply::isErrorPage(climbing));
    }

    void unreachableServerGivesEmptyIncompleteReply() {
        ServerFixture server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        const ServerAddress address(server.base());
        server.stop();
        HttpDataServer client;
        const Reply r = client.Get_Text(address.script(u"showflics.cgi", u"K4711"));
        QVERIFY(!r.completed);
        QVERIFY(r.text.isEmpty());

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("keep.exe"));
        QVERIFY(Save_Reply(QStringLiteral("old"), target));
        QVERIFY(!client.Download_File(address.updateFile(u"4.2.2.exe"), target));
        QCOMPARE(bytesOf(target), QByteArray("old\r\n"));
    }

    // A large reply goes straight into its file, stored as a text reply would be; a
    // reply that is no data leaves the file as it was, also when the error-page
    // marker arrives split over two pieces.
    void saveData_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("trickleMs"); // 0: all at once
        QTest::addColumn<bool>("stored");
        const QByteArray big = QByteArray(300 * 1024, 'a');
        QTest::newRow("data") << 200 << QByteArray("line1\r\nline2 \xe4\x81") << 0 << true;
        QTest::newRow("large data") << 200 << big << 0 << true;
        QTest::newRow("empty data") << 200 << QByteArray() << 0 << true;
        QTest::newRow("error page deep inside") << 200 << big + "<HTML>" + big << 0 << false;
        QTest::newRow("error page over two pieces") << 200 << QByteArray("ab<HTML>cd") << 5 << false;
        QTest::newRow("small tags over two pieces") << 200 << QByteArray("ab</body>cd") << 3 << false;
        QTest::newRow("small page deep inside") << 200 << big + "<html lang=de>" + big << 0 << false;
        QTest::newRow("a less-than that is no tag") << 200 << QByteArray("a<1 b<c") << 0 << true;
        QTest::newRow("error status") << 404 << QByteArray("<html>not found") << 0 << false;
        QTest::newRow("server error") << 500 << QByteArray("kaputt") << 0 << false;
    }
    void saveData() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, trickleMs);
        QFETCH(bool, stored);
        RawPeer peer(trickleMs ? RawPeer::Mode::Trickle : RawPeer::Mode::Answer,
                     RawPeer::httpReply(status, body), trickleMs);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("data.ini"));
        QVERIFY(Save_Reply(QStringLiteral("old"), target));

        HttpDataServer client;
        Reply reply;
        QCOMPARE(client.Save_Data(peer.base() + "data.ini", target, reply), stored);
        QVERIFY(reply.completed);
        QCOMPARE(reply.status, status);
        QCOMPARE(bytesOf(target), stored ? body + "\r\n" : QByteArray("old\r\n"));
        if (!stored)
            QCOMPARE(reply.text, fromCp1252(body.left(64 * 1024)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.ini")});
    }

    void saveDataUnreachable() {
        ServerFixture server;
        const QByteArray address = server.url("korvalo/DATA/demo/data/AB12C.ini");
        server.stop();
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("data.ini"));
        QVERIFY(Save_Reply(QStringLiteral("old"), target));
        HttpDataServer client;
        Reply reply;
        QVERIFY(!client.Save_Data(address, target, reply));
        QVERIFY(!reply.completed);
        QCOMPARE(bytesOf(target), QByteArray("old\r\n"));
    }

    void valuesTravelUnchanged_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("blank kept as %20")
            << QStringLiteral("15.12.2026 10:00:00") << QByteArray("15.12.2026%2010:00:00");
        QTest::newRow("query characters") << QStringLiteral("a&b=c#d?e+f") << QByteArray("a&b=c#d?e+f");
        QTest::newRow("percent") << QStringLiteral("100%25") << QByteArray("100%25");
    }
    void valuesTravelUnchanged() {
        QFETCH(QString, value);
        QFETCH(QByteArray, stored);
        ServerFixture server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        QVERIFY(server.addAccount(QStringLiteral("K4711"), QStringLiteral("demo")));
        HttpDataServer client;
        const ServerAddress address(server.base());
        const Reply r =
            client.Get_Text(address.script(u"timestampF.cgi", QStringLiteral("K4711---AB12C---") + value));
        QVERIFY(reply::isExactOK(r.text));
        QCOMPARE(server.readFile(QStringLiteral("korvalo/DATA/demo/timestamp/AB12C.ini")).trimmed(), stored);
        // The log never shows the query: it may carry passwords.
        QVERIFY(!server.log().contains("AB12C"));
    }

    // A peer that stores the query as it receives it gets every query character raw.
    void peerReceivesQueryRaw() {
        RawPeer peer(RawPeer::Mode::Answer, RawPeer::httpReply(200, "OK"));
        QVERIFY(peer.isListening());
        HttpDataServer client;
        const ServerAddress address(QString::fromLatin1(peer.base()));
        const Reply r = client.Get_Text(
            address.script(u"mainini.cgi", u"demo;,,,https://portal.example/login?a=1&b=(2)*,,0 1,x#y"));
        QCOMPARE(r.text, QStringLiteral("OK"));
        QCOMPARE(
            peer.requestLines(),
            QList<QByteArray>{
                "GET /korvalo/DATA/mainini.cgi?demo;,,,https://portal.example/login?a=1&b=(2)*,,0%201,x%23y "
                "HTTP/1.1"});
    }

    // A server that accepts and then never answers is given up after the idle limit
    // (10 s by default, shortened here), not after a total time-out.
    void silentServerIsGivenUpAfterIdleLimit() {
        const HttpSettings defaults;
        QCOMPARE(defaults.connectTimeoutMs, 5000);
        QCOMPARE(defaults.idleSeconds, 10);
        QCOMPARE(defaults.totalTimeoutMs, 10 * 60 * 1000);

        RawPeer peer(RawPeer::Mode::Silent);
        QVERIFY(peer.isListening());
        HttpSettings settings;
        settings.idleSeconds = 1;
        HttpDataServer client(settings);
        QElapsedTimer clock;
        clock.start();
        const Reply r = client.Get_Text(peer.base() + "korvalo/DATA/demo/main.ini");
        QVERIFY(!r.completed);
        QVERIFY(r.text.isEmpty());
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(peer.requestLines().size(), 1);
    }

    // A reply that keeps coming, if slowly, is read to its end although it takes
    // longer than the idle limit.
    void slowReplyThatKeepsComingCompletes() {
        const QByteArray body(100, 'x');
        RawPeer peer(RawPeer::Mode::Trickle, RawPeer::httpReply(200, body), 25);
        HttpSettings settings;
        settings.idleSeconds = 2;
        HttpDataServer client(settings);
        QElapsedTimer clock;
        clock.start();
        const Reply r = client.Get_Text(peer.base() + "korvalo/DATA/demo/data/AB12C.ini");
        QVERIFY2(r.completed, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(r.text, QString::fromLatin1(body));
        QVERIFY(clock.elapsed() > 2000);
    }

    // Every request, completed or not, tells the busy hook its start and its end.
    void busyHookFramesEveryRequest() {
        ServerFixture server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        QVERIFY(server.writeFile(QStringLiteral("korvalo/update/a.exe"), "x"));
        HttpDataServer client;
        QList<bool> calls;
        client.setBusyHook([&calls](bool busy) { calls << busy; });
        const ServerAddress address(server.base());
        QVERIFY(client.Get_Text(address.rootFile(u"oasis2.ini")).completed);
        QTemporaryDir dir;
        QVERIFY(client.Download_File(address.updateFile(u"a.exe"), dir.filePath(QStringLiteral("a.exe"))));
        server.stop();
        QVERIFY(!client.Get_Text(address.rootFile(u"oasis2.ini")).completed);
        QCOMPARE(calls, QList<bool>({true, false, true, false, true, false}));
    }

    void downloadIsByteForByte() {
        ServerFixture server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        QByteArray binary;
        for (int i = 0; i < 70000; ++i)
            binary += char(i * 7);
        QVERIFY(server.writeFile(QStringLiteral("korvalo/update/4.2.2.exe"), binary));
        HttpDataServer client;
        const ServerAddress address(server.base());
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("4.2.2.exe"));
        QVERIFY(client.Download_File(address.updateFile(u"4.2.2.exe"), target));
        QCOMPARE(bytesOf(target), binary);
        // A missing file is a failed download, not an error page saved as the program.
        QVERIFY(!client.Download_File(address.updateFile(u"9.9.9.exe"), target));
        QCOMPARE(bytesOf(target), binary);
    }

    void saveReplyWritesWindows1252WithCrLf() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("flics.ini"));
        QVERIFY(Save_Reply(QStringLiteral("12345---Köln---AB12C---01.02.2020"), file));
        QCOMPARE(bytesOf(file), QByteArray("12345---K\xF6ln---AB12C---01.02.2020\r\n"));
    }

    void replyRules_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("errorPage");
        QTest::addColumn<bool>("exactOK");
        QTest::addColumn<bool>("exactOk");
        QTest::newRow("error page") << QStringLiteral("<HTML><BODY>404</BODY></HTML>") << true << false
                                    << false;
        QTest::newRow("small tags") << QStringLiteral("<html>x</html>") << true << false << false;
        QTest::newRow("mixed case doctype")
            << QStringLiteral("<!DocType html>\n<p>Anmelden") << true << false << false;
        QTest::newRow("closing tag only") << QStringLiteral("Wartung</BODY>") << true << false << false;
        QTest::newRow("a less-than in text") << QStringLiteral("a<b, 3<4") << false << false << false;
        QTest::newRow("a word after <") << QStringLiteral("Umsatz <Vorjahr") << false << false << false;
        QTest::newRow("record line") << QStringLiteral("4711---50-51-52---1-2") << false << false << false;
        QTest::newRow("OK") << QStringLiteral("OK") << false << true << false;
        QTest::newRow("OK with blank") << QStringLiteral("OK ") << false << false << false;
        QTest::newRow("Ok") << QStringLiteral("Ok") << false << false << false;
        QTest::newRow("ok") << QStringLiteral("ok") << false << false << true;
    }
    void replyRules() {
        QFETCH(QString, reply);
        QFETCH(bool, errorPage);
        QFETCH(bool, exactOK);
        QFETCH(bool, exactOk);
        QCOMPARE(reply::isErrorPage(reply), errorPage);
        QCOMPARE(reply::hasMarkup(QByteArrayView(reply.toLatin1())), errorPage);
        QCOMPARE(reply::isExactOK(reply), exactOK);
        QCOMPARE(reply::isExactOk(reply), exactOk);
    }

    // Only a completed reply with a status of success that holds no page is data; a
    // page (an error status, markup in any letter case, or the type text/html) is an
    // error page for every rule that looks for one.
    void errorStatusRules_data() {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("htmlType");
        QTest::addColumn<bool>("errorPage");
        QTest::addColumn<bool>("data");
        QTest::newRow("200 with data") << true << 200 << QStringLiteral("a,b") << false << false << true;
        QTest::newRow("200 with <HTML>") << true << 200 << QStringLiteral("<HTML>") << false << true << false;
        QTest::newRow("200 hotel page")
            << true << 200 << QStringLiteral("<html><body>WLAN</body></html>") << true << true << false;
        QTest::newRow("200 called a web page")
            << true << 200 << QStringLiteral("a,b") << true << true << false;
        QTest::newRow("204 empty") << true << 204 << QString() << false << false << true;
        QTest::newRow("302 not followed") << true << 302 << QStringLiteral("x") << false << true << false;
        QTest::newRow("400") << true << 400 << QStringLiteral("ERROR x") << false << true << false;
        QTest::newRow("404 in small letters")
            << true << 404 << QStringLiteral("<html><body>404</body></html>") << true << true << false;
        QTest::newRow("500 empty") << true << 500 << QString() << false << true << false;
        QTest::newRow("not completed") << false << 0 << QString() << false << false << false;
    }
    void errorStatusRules() {
        QFETCH(bool, completed);
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(bool, htmlType);
        QFETCH(bool, errorPage);
        QFETCH(bool, data);
        const Reply r{text, completed, status, htmlType};
        QCOMPARE(reply::isErrorPage(r), errorPage);
        QCOMPARE(reply::isErrorText(r), errorPage || text.contains(u"HTML"));
        QCOMPARE(reply::isData(r), data);
    }

    // How a writing script's request ended: only the server's own refusal is one; a
    // failure of the server or a page in place of the reply leaves the outcome open.
    void writeOutcomes_data() {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("outcome");
        const int done = int(reply::WriteOutcome::Done);
        const int refused = int(reply::WriteOutcome::Refused);
        const int failed = int(reply::WriteOutcome::Failed);
        QTest::newRow("OK") << true << 200 << QStringLiteral("OK") << done;
        QTest::newRow("ERROR text") << true << 200 << QStringLiteral("ERROR account") << refused;
        QTest::newRow("empty 200") << true << 200 << QString() << refused;
        QTest::newRow("403") << true << 403 << QStringLiteral("ERROR forbidden") << refused;
        QTest::newRow("414") << true << 414 << QString() << refused;
        QTest::newRow("OK with 500") << true << 500 << QStringLiteral("OK") << failed;
        QTest::newRow("502 page") << true << 502 << QStringLiteral("<html>Bad Gateway</html>") << failed;
        QTest::newRow("503") << true << 503 << QString() << failed;
        QTest::newRow("429") << true << 429 << QString() << failed;
        QTest::newRow("200 hotel page") << true << 200 << QStringLiteral("<!doctype html><html>") << failed;
        QTest::newRow("no reply") << false << 0 << QString() << failed;
    }
    void writeOutcomes() {
        QFETCH(bool, completed);
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(int, outcome);
        QCOMPARE(int(reply::writeOutcome(Reply{text, completed, status}, reply::isExactOK)), outcome);
    }

    // Replies without an end: a text reply stops at its cap, a download at its own, and
    // nothing is replaced; the memory stays small.
    void repliesHaveABound() {
        test::RawPeer endless(test::RawPeer::Mode::Endless,
                              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" +
                                  QByteArray(64 * 1024, 'a'));
        QVERIFY(endless.isListening());
        HttpSettings settings;
        settings.maxFileBytes = 32 << 20;
        HttpDataServer client(settings);
        const qint64 peakBefore = peakMemoryKb();
        QElapsedTimer timer;
        timer.start();
        const Reply text = client.Get_Text(endless.base() + "korvalo/DATA/demo/main.ini");
        QVERIFY(!text.completed);
        QVERIFY(text.text.isEmpty());

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("AB12C.ini"));
        QVERIFY(writeBytes(file, "old\r\n"));
        Reply data;
        QVERIFY(!client.Save_Data(endless.base() + "korvalo/DATA/demo/data/AB12C.ini", file, data));
        QVERIFY(!data.completed);
        QCOMPARE(bytesOf(file), QByteArray("old\r\n"));
        QVERIFY(!client.Download_File(endless.base() + "korvalo/update/x.exe", file));
        QCOMPARE(bytesOf(file), QByteArray("old\r\n"));
        const qint64 grown = peakMemoryKb() - peakBefore;
        qInfo("endless replies: given up after %lld ms, peak memory grew by %lld KB", timer.elapsed(), grown);
        QVERIFY2(grown < 100 * 1024, qPrintable(QString::number(grown)));
        QVERIFY(timer.elapsed() < 20000);
    }

    void timeStampReplies() {
        QCOMPARE(reply::asDateTime(u"15.12.2026%2010:11:12\r\n"),
                 QDateTime(QDate(2026, 12, 15), QTime(10, 11, 12)));
        QCOMPARE(reply::asDateTime(u"01.01.2000"), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        QVERIFY(!reply::asDateTime(u"<HTML>404</HTML>").isValid());
        QVERIFY(!reply::asDateTime(u"31.02.2026 10:00:00").isValid());
        QVERIFY(!reply::asDateTime(u"").isValid());
    }
};

QTEST_GUILESS_MAIN(TestDataServerClient)
#include "tst_dataserver_client.moc"
