// The deployment of the data server behind nginx: the site of dataserver/deploy/
// with a throwaway certificate on high ports, and the contract run through it over
// https with the console's own client.

#include "core/reply_rules.h"
#include "core/server_address.h"
#include "io/http_data_server.h"
#include "testkit/server_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvalo;
using korvalo::test::ServerFixture;

namespace {

// Runs the data server behind nginx over https and checks the client contract through it.
// initTestCase works in a fixed order: it writes a users file and starts the data server, creates
// a self-signed certificate with openssl, rewrites the shipped nginx site onto a random loopback
// port and temporary folders, then starts nginx in the foreground and polls until an https request
// completes. contractOverHttps checks anonymous refusal, files, scripts, records, messages,
// refused names and the nginx access log, and cleanupTestCase stops nginx. recordLine appends 15
// copies of one fixed field group to the index code, which gives a 16-field line joined by "---".
QByteArray recordLine(const QByteArray& indexCode) {
    QByteArray line = indexCode;
    for (int i = 1; i < 16; ++i)
        line += "---70-65-66";
    return line;
}

// Searches PATH first and then /usr/sbin and /sbin, so a program installed outside PATH is still
// found. It returns an empty string if the program is in none of these places, and that empty
// string makes initTestCase skip.
QString findProgram(const QString& name) {
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

} // namespace

class TestDataServerTls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void contractOverHttps();

private:
    // Holds the certificate, key, both nginx configs, the logs, the pid file and the nginx temp
    // paths, and is removed along with the test object.
    QTemporaryDir m_dir;
    // The server is not started here, so the users file and the --users argument can be set before
    // it launches.
    ServerFixture m_server{ServerFixture::StartMode::DontStart};
    QProcess m_nginx;
    // The https base URL on the port nginx actually got. It is set inside the port loop before the
    // probe runs.
    QString m_base;
    // The self-signed certificate. nginx uses it as its certificate, and the clients use it as
    // their CA file, so TLS verification passes without a system trust store.
    QString m_caFile;
};

void TestDataServerTls::initTestCase() {
    const QString nginx = findProgram(QStringLiteral("nginx"));
    const QString openssl = findProgram(QStringLiteral("openssl"));
    // Skips rather than fails, so machines without these tools still pass the rest of the suite.
    if (nginx.isEmpty() || openssl.isEmpty())
        QSKIP("nginx (nginx-light) or openssl is not installed: the deployment is not tested");

    // The data server with one user.
    QProcess hasher;
    // The server binary is located through the KORVALO_BIN_DIR environment variable. With
    // --hash-password it reads the password from standard input and prints its hash.
    hasher.start(QString::fromLocal8Bit(qgetenv("KORVALO_BIN_DIR")) + QStringLiteral("/korvalo_dataserver"),
                 {QStringLiteral("--hash-password")});
    QVERIFY(hasher.waitForStarted());
    hasher.write("Kennwort1\n");
    // Closing stdin lets the hasher see the end of its input and finish.
    hasher.closeWriteChannel();
    QVERIFY(hasher.waitForFinished(30000));
    // The users file holds one line: the user name, a colon, and whatever the hasher printed.
    QVERIFY(m_server.writeFile(QStringLiteral("users"), "zentrale:" + hasher.readAllStandardOutput()));
    m_server.setExtraArguments({QStringLiteral("--users"), m_server.path(QStringLiteral("users"))});
    QVERIFY(m_server.addAccount(QStringLiteral("K4711"), QStringLiteral("acc")));
    // The server must run before the site is rewritten, because its port replaces the upstream
    // address 8470 below.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));

    // A throwaway certificate for 127.0.0.1.
    m_caFile = m_dir.filePath(QStringLiteral("cert.pem"));
    const QString key = m_dir.filePath(QStringLiteral("key.pem"));
    QProcess ssl;
    ssl.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                        QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                        QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                        QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                        QStringLiteral("-keyout"), key, QStringLiteral("-out"), m_caFile});
    QVERIFY(ssl.waitForFinished(60000));
    QVERIFY2(ssl.exitCode() == 0, ssl.readAllStandardError().constData());

    // The site as shipped, moved to high ports and the temporary folders.
    QFile siteFile(QStringLiteral(KORVALO_SOURCE_DIR "/dataserver/deploy/nginx-korvalo.conf"));
    QVERIFY(siteFile.open(QIODevice::ReadOnly));
    QString site = QString::fromUtf8(siteFile.readAll());
    // Up to five random ports are tried. Each attempt rewrites both config files from the
    // unchanged site text.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // bounded(30000) yields 0 to 29999, so the port lies in 20000 to 49999; for example, a
        // draw of 7123 gives 27123.
        const quint16 port = quint16(20000 + QRandomGenerator::global()->bounded(30000));
        QString mine = site;
        // Binds to the IPv4 loopback only, and the IPv6 listen line is dropped, so no second port
        // has to be free.
        mine.replace(QStringLiteral("listen 443 ssl;"), QStringLiteral("listen 127.0.0.1:%1 ssl;").arg(port));
        mine.replace(QStringLiteral("listen [::]:443 ssl;"), QString());
        mine.replace(QStringLiteral("server 127.0.0.1:8470;"),
                     QStringLiteral("server 127.0.0.1:%1;").arg(m_server.port()));
        mine.replace(QStringLiteral("/etc/ssl/korvalo/fullchain.pem"), m_caFile);
        mine.replace(QStringLiteral("/etc/ssl/korvalo/privkey.pem"), key);
        // The site root becomes the fixture's root, so the files the test writes through m_server
        // are the ones nginx serves.
        mine.replace(QStringLiteral("/srv/korvalo"), m_server.root());
        // The access log goes to the temporary folder so contractOverHttps can read it at the end.
        mine.replace(QStringLiteral("/var/log/nginx/korvalo.access.log"),
                     m_dir.filePath(QStringLiteral("access.log")));
        const QString d = m_dir.path();
        // "daemon off" and "master_process off" keep nginx a single foreground process that
        // QProcess owns and can terminate. The pid file, the error log and all temp paths point
        // into the temporary folder, so no system folders are written.
        const QString conf =
            QStringLiteral(
                "daemon off;\nmaster_process off;\npid %1/nginx.pid;\nerror_log %1/error.log;\n"
                "events { worker_connections 256; }\nhttp {\n  include /etc/nginx/mime.types;\n"
                "  default_type application/octet-stream;\n  client_body_temp_path %1/body;\n"
                "  proxy_temp_path %1/proxy;\n  fastcgi_temp_path %1/fastcgi;\n"
                "  uwsgi_temp_path %1/uwsgi;\n  scgi_temp_path %1/scgi;\n  include %1/site.conf;\n}\n")
                .arg(d);
        QFile out(m_dir.filePath(QStringLiteral("site.conf")));
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(mine.toUtf8());
        out.close();
        QFile main(m_dir.filePath(QStringLiteral("nginx.conf")));
        QVERIFY(main.open(QIODevice::WriteOnly | QIODevice::Truncate));
        main.write(conf.toUtf8());
        main.close();

        // Merging stdout and stderr lets readAll below see nginx's startup errors.
        m_nginx.setProcessChannelMode(QProcess::MergedChannels);
        // -p sets the prefix and -e sends early errors, logged before the config is read, into the
        // temporary folder.
        m_nginx.start(nginx, {QStringLiteral("-p"), d, QStringLiteral("-c"),
                              m_dir.filePath(QStringLiteral("nginx.conf")), QStringLiteral("-e"),
                              m_dir.filePath(QStringLiteral("error.log"))});
        if (!m_nginx.waitForStarted(5000))
            QSKIP("nginx cannot be started in this environment");
        m_base = QStringLiteral("https://127.0.0.1:%1/").arg(port);
        HttpSettings settings;
        settings.caFile = m_caFile;
        // The probe has the CA file but no credentials. Any completed reply, even an error page,
        // shows that TLS and the listener work.
        HttpDataServer probe(settings);
        const QDeadlineTimer deadline(10000);
        // Polls every 50 ms for up to 10 s. The loop stops early if nginx exits, as it does when
        // the port is taken, or once a request completes.
        while (!deadline.hasExpired() && m_nginx.state() == QProcess::Running &&
               !probe.Get_Text(ServerAddress(m_base).updateFile(u"x")).completed)
            QTest::qWait(50);
        // If nginx is still running, the setup is done, even when the deadline passed without a
        // completed probe.
        if (m_nginx.state() == QProcess::Running)
            return;
        const QByteArray why = m_nginx.readAll();
        // Only a port collision leads to another attempt. Any other startup failure skips the
        // whole test with nginx's own output.
        if (!why.contains("Address already in use"))
            QSKIP(qPrintable(QStringLiteral("nginx cannot start here: ") + QString::fromLocal8Bit(why)));
    }
    // Reached only after five port collisions in a row.
    QFAIL("no free port for nginx");
}

// Only a running nginx is stopped. It gets 5 s to exit on terminate before it is killed.
void TestDataServerTls::cleanupTestCase() {
    if (m_nginx.state() == QProcess::Running) {
        m_nginx.terminate();
        if (!m_nginx.waitForFinished(5000))
            m_nginx.kill();
    }
}

void TestDataServerTls::contractOverHttps() {
    const ServerAddress address(m_base);
    QVERIFY(m_server.writeFile(QStringLiteral("korvalo/oasis2.ini"), "[map]\r\nname=Feld\r\n"));
    // A 100000-byte binary file, so the download must arrive whole and unchanged.
    QVERIFY(m_server.writeFile(QStringLiteral("korvalo/update/4.2.2.exe"), QByteArray(100000, '\x7F')));
    QVERIFY(m_server.writeFile(QStringLiteral("korvalo/DATA/acc/flics.ini"),
                               "12345---Halle%202---AB12C---01.02.2020\r\n"));
    // A dot file, used later to check that hidden names are refused and their content never leaks.
    QVERIFY(m_server.writeFile(QStringLiteral("korvalo/DATA/acc/.secret.ini"), "SECRET"));

    // Without credentials: the error page for files nginx serves and for scripts.
    HttpSettings anonymousSettings;
    anonymousSettings.caFile = m_caFile;
    HttpDataServer anonymous(anonymousSettings);
    const Reply refused = anonymous.Get_Text(address.rootFile(u"oasis2.ini"));
    // The request must complete with an error page rather than fail in transport.
    QVERIFY(refused.completed);
    QVERIFY2(reply::isErrorPage(refused), qPrintable(refused.text));
    QVERIFY(reply::isErrorPage(anonymous.Get_Text(address.script(u"showflics.cgi", u"K4711"))));

    // Copying the anonymous settings keeps the CA file; only the credentials are added.
    HttpSettings settings = anonymousSettings;
    settings.user = QStringLiteral("zentrale");
    settings.password = QStringLiteral("Kennwort1");
    HttpDataServer client(settings);
    // Files by nginx, scripts by the data server.
    QCOMPARE(client.Get_Text(address.rootFile(u"oasis2.ini")).text, QStringLiteral("[map]\r\nname=Feld\r\n"));
    QCOMPARE(client.Get_Text(address.script(u"showflics.cgi", u"K4711")).text,
             QStringLiteral("12345---Halle%202---AB12C---01.02.2020\r\n"));
    const QString exe = m_dir.filePath(QStringLiteral("update.exe"));
    // Download_File writes the body to the given path, and the bytes are compared below.
    QVERIFY(client.Download_File(address.updateFile(u"4.2.2.exe"), exe));
    QFile downloaded(exe);
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.readAll(), QByteArray(100000, '\x7F'));

    // Records: added, read back as a file, deleted.
    const QString line = QString::fromLatin1(recordLine("12-34"));
    // addclientF takes "account;branch;line" and answers "OK". The record then appears as one
    // CRLF-terminated line in the branch file.
    QCOMPARE(client.Get_Text(address.script(u"addclientF.cgi", QStringLiteral("K4711;AB12C;") + line)).text,
             QStringLiteral("OK"));
    QCOMPARE(client.Get_Text(address.accountFile(u"acc", u"data/AB12C.ini")).text,
             line + QStringLiteral("\r\n"));
    // delclientF takes account, branch and index joined by "---" and answers in lowercase.
    // Afterwards the branch file reads as empty text.
    QCOMPARE(client.Get_Text(address.script(u"delclientF.cgi", u"K4711---AB12C---12-34")).text,
             QStringLiteral("ok"));
    QCOMPARE(client.Get_Text(address.accountFile(u"acc", u"data/AB12C.ini")).text, QString());

    // Settings with passwords only through the data server; they come back whole.
    QCOMPARE(client.Get_Text(address.script(u"mainini.cgi", u"acc;49-50-,,,,,001,")).text,
             QStringLiteral("OK"));
    QCOMPARE(client.Get_Text(address.accountFile(u"acc", u"main.ini")).text,
             QStringLiteral("49-50-,,,,,001,"));

    // Messages whose names keep "%20", and their listing.
    QCOMPARE(client.Get_Text(address.script(u"addmess.cgi", u"K4711;2024_8_5_9:7_Halle 2;Bitte melden")).text,
             QStringLiteral("OK"));
    QCOMPARE(client.Get_Text(address.script(u"readmess.cgi", u"K4711")).text,
             QStringLiteral("2024_8_5_9:7_Halle%202.ini<br>"));
    QCOMPARE(client.Get_Text(address.accountFile(u"acc", u"mess/2024_8_5_9:7_Halle%202.ini")).text,
             QStringLiteral("Bitte%20melden"));

    // Missing, hidden and climbing names: the data server's error page.
    QVERIFY(reply::isErrorPage(client.Get_Text(address.accountFile(u"acc", u"x99999.ini"))));
    const Reply hidden = client.Get_Text(address.accountFile(u"acc", u".secret.ini"));
    QVERIFY(reply::isErrorPage(hidden));
    QVERIFY(!hidden.text.contains(QStringLiteral("SECRET")));
    // A root-level file, a path climbing with "..", and a doubled slash must all be refused.
    QVERIFY(reply::isErrorPage(client.Get_Text(m_base.toLatin1() + "accounts.ini")));
    QVERIFY(reply::isErrorPage(client.Get_Text(m_base.toLatin1() + "korvalo/DATA/../../users")));
    QVERIFY(reply::isErrorPage(client.Get_Text(m_base.toLatin1() + "korvalo//DATA/acc/flics.ini")));

    // The access log of nginx holds no query (queries carry passwords).
    QTest::qWait(200);
    QFile log(m_dir.filePath(QStringLiteral("access.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // The script path is logged, but the account code from the showflics query and the settings
    // value from the mainini query are not.
    QVERIFY(logged.contains("showflics.cgi"));
    QVERIFY(!logged.contains("K4711"));
    QVERIFY(!logged.contains("49-50"));
}

QTEST_GUILESS_MAIN(TestDataServerTls)
#include "tst_dataserver_tls.moc"
