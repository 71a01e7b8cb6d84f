// The settings file of a branch against the reference data server, directly and
// through a proxy that fails as real networks do: what a download leaves in
// filial.ini, and how an upload's reply is judged.

#include "io/http_data_server.h"
#include "io/profile_store.h"
#include "settings/branch_settings_service.h"
#include "testkit/server_fixture.h"
#include "tests/support/fault_proxy.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace korvalo;
using korvalo::test::FaultProxy;
using korvalo::test::ServerFixture;

namespace {

const QString kAccountId = u"K4711"_s;
const QString kFolder = u"demo"_s;
const QString kKey = u"AB12C"_s;
const QString kServerFile = u"korvalo/DATA/demo/xAB12C.ini"_s;

enum class Path { Direct, Proxy };

} // namespace

Q_DECLARE_METATYPE(BranchSettingsService::Download)
Q_DECLARE_METATYPE(reply::WriteOutcome)
Q_DECLARE_METATYPE(FaultProxy::Fault)

class TestBranchSettingsService : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<HttpDataServer> m_http;
    std::unique_ptr<QTemporaryDir> m_local;

    BranchSettingsService service(bool throughProxy) {
        const QString base = throughProxy ? QString::fromLatin1(m_proxy->base()) : m_server->base();
        return BranchSettingsService(*m_http, AccountConfig{base, kAccountId, kFolder},
                                     LocalFolders(m_local->path()));
    }
    QByteArray localFile() const {
        QFile f(LocalFolders(m_local->path()).filialIni());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init() {
        m_server = std::make_unique<ServerFixture>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        QVERIFY(m_server->addAccount(kAccountId, kFolder));
        m_proxy = std::make_unique<FaultProxy>(m_server->base().toLatin1());
        QVERIFY(m_proxy->isListening());
        m_http = std::make_unique<HttpDataServer>(HttpSettings{2000, 5000});
        m_local = std::make_unique<QTemporaryDir>();
        QVERIFY(m_local->isValid());
    }
    void cleanup() {
        m_http.reset();
        m_proxy.reset();
        m_server.reset();
        m_local.reset();
    }

    // Only a file the server sends is kept; filial.ini of the branch before is gone
    // in every case, and only the server's word that the file is missing stands for
    // "no settings": without an answer the settings are unknown.
    void download_data() {
        QTest::addColumn<QByteArray>("stored"); // on the server; empty: no file
        QTest::addColumn<bool>("fault");        // the proxy answers in the server's place
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<BranchSettingsService::Download>("expected");
        QTest::addColumn<QByteArray>("local"); // filial.ini afterwards; empty: none

        using D = BranchSettingsService::Download;
        QTest::newRow("file") << QByteArray("[clients],COVIDLOG=1,OASISSite=a%20b") << false << 0
                              << QByteArray() << D::Loaded
                              << QByteArray("[clients]\r\nCOVIDLOG=1\r\nOASISSite=a b\r\n");
        QTest::newRow("empty file") << QByteArray() << true << 200 << QByteArray() << D::Empty
                                    << QByteArray();
        QTest::newRow("blank file") << QByteArray() << true << 200 << QByteArray("\r\n") << D::Empty
                                    << QByteArray();
        QTest::newRow("no file") << QByteArray() << false << 0 << QByteArray() << D::NoFile << QByteArray();
        QTest::newRow("gone") << QByteArray() << true << 410 << QByteArray("gone") << D::NoFile
                              << QByteArray();
        QTest::newRow("server failure")
            << QByteArray("[clients]") << true << 500 << QByteArray("Error") << D::Failed << QByteArray();
        QTest::newRow("refused") << QByteArray("[clients]") << true << 403 << QByteArray("Forbidden")
                                 << D::Failed << QByteArray();
        QTest::newRow("page") << QByteArray("[clients]") << true << 200 << FaultProxy::portalPage()
                              << D::Failed << QByteArray();
        QTest::newRow("no reply") << QByteArray("[clients]") << true << -1 << QByteArray() << D::Failed
                                  << QByteArray();
    }
    void download() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, fault);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(BranchSettingsService::Download, expected);
        QFETCH(QByteArray, local);

        if (!stored.isEmpty())
            QVERIFY(m_server->writeFile(kServerFile, stored));
        if (fault) {
            if (status < 0)
                m_proxy->add("/xAB12C.ini", FaultProxy::Fault::DropAfter);
            else
                m_proxy->add("/xAB12C.ini", FaultProxy::Fault::Instead, status, body, "text/plain");
        }
        // The file of the branch shown before.
        QVERIFY(writeFileAtomically(LocalFolders(m_local->path()).filialIni(), "[clients]\r\nOASIS=1\r\n"));

        BranchSettingsService settings = service(true);
        QCOMPARE(settings.download(kKey), expected);
        QCOMPARE(localFile(), local);
        QCOMPARE(QFileInfo::exists(settings.localFile()), !local.isEmpty());
    }

    // Only the script's "OK" with a success status is done. The server refusing
    // (a 4xx, or a success status with another text, an empty one too) is told from
    // a failure after which the server may have stored the file (5xx, a page in place
    // of the reply, no reply).
    void upload_data() {
        QTest::addColumn<FaultProxy::Fault>("fault");
        QTest::addColumn<int>("status"); // 0: no fault, the server's own reply
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("key");
        QTest::addColumn<reply::WriteOutcome>("expected");
        QTest::addColumn<bool>("stored"); // the server holds the file afterwards

        using F = FaultProxy::Fault;
        using W = reply::WriteOutcome;
        QTest::newRow("OK") << F::Instead << 0 << QByteArray() << kKey << W::Done << true;
        QTest::newRow("empty 2xx") << F::Instead << 200 << QByteArray() << kKey << W::Refused << false;
        QTest::newRow("other text") << F::Instead << 200 << QByteArray("ok") << kKey << W::Refused << false;
        QTest::newRow("4xx of the proxy")
            << F::Instead << 403 << QByteArray("Forbidden") << kKey << W::Refused << false;
        QTest::newRow("4xx of the server")
            << F::Instead << 0 << QByteArray() << u"A/B"_s << W::Refused << false;
        QTest::newRow("5xx after the server")
            << F::AfterServer << 500 << QByteArray("Internal Server Error") << kKey << W::Failed << true;
        QTest::newRow("page in place")
            << F::AfterServer << 200 << FaultProxy::portalPage() << kKey << W::Failed << true;
        QTest::newRow("no reply") << F::DropAfter << -1 << QByteArray() << kKey << W::Failed << true;
    }
    void upload() {
        QFETCH(FaultProxy::Fault, fault);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, key);
        QFETCH(reply::WriteOutcome, expected);
        QFETCH(bool, stored);

        if (status != 0)
            m_proxy->add("/addfilialini.cgi", fault, qMax(status, 0), body, "text/html");
        BranchSettingsService settings = service(true);
        settings.storeLocally({{u"clients"_s, u"COVIDLOG"_s, u"1"_s, {}, {}, {}},
                               {u"settings"_s, u"FPaktiv"_s, u"1"_s, {}, {}, {}}});
        QCOMPARE(settings.upload(key), expected);
        QCOMPARE(m_server->readFile(kServerFile),
                 stored ? QByteArray("[clients],COVIDLOG=1,[settings],FPaktiv=1") : QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestBranchSettingsService)
#include "tst_branch_settings_service.moc"
