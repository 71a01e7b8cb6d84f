// Branch list and guest data against the reference data server: when a branch is
// downloaded again, and that a failed request leaves every local copy as it was.

#include "core/key_digit_source.h"
#include "io/http_data_server.h"
#include "io/profile_store.h"
#include "records/codec.h"
#include "records/guest_data_service.h"
#include "testkit/guest_fixture.h"
#include "testkit/raw_peer.h"
#include "testkit/server_fixture.h"
#include "tests/support/fault_proxy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace korvalo;
using korvalo::test::ServerFixture;

namespace {

// Account, server folder and branch shared by every test; kFolder and kBranch also appear spelled
// out in the paths below.
const QString kAccountId = QStringLiteral("K4711");
const QString kFolder = QStringLiteral("demo");
const QString kBranch = QStringLiteral("AB12C");
// Fixed "now" for the service's clock; a successful download records it as "10.06.2026 14:30:05".
const QDateTime kNow(QDate(2026, 6, 10), QTime(14, 30, 5));
// A download time stored before the test, compared with the server's time stamp in the refresh
// rows.
const QString kDownloaded = QStringLiteral("10.06.2026 12:00:00");

// Path of the branch's guest file under the data server's root.
QString dataFile() {
    return QStringLiteral("korvalo/DATA/demo/data/AB12C.ini");
}
// Path of the branch's time-stamp file, which the service reads to decide whether to download
// again.
QString stampFile() {
    return QStringLiteral("korvalo/DATA/demo/timestamp/AB12C.ini");
}

// A branch file of n guests, as the server keeps it.
QByteArray branchFile(int n, const QString& prefix) {
    // A new key-digit source is made on each call, so every file starts from the same digit
    // sequence.
    SequenceKeyDigits keys{2, 5, 8};
    QByteArray file;
    for (int i = 0; i < n; ++i) {
        // Guest i gets the index prefix+i and the family name prefix+"mann". Prefixes of equal
        // length therefore give files of equal size.
        const GuestRecord r = test::makeGuest({.index = prefix + QString::number(i),
                                               .family = prefix + QStringLiteral("mann"),
                                               .first = QStringLiteral("Gast"),
                                               .birthDate = QStringLiteral("01.01.1970"),
                                               .town = QStringLiteral("Halle"),
                                               .status = QStringLiteral("01.01.2024;AB12C;0")});
        // Each line is encoded for this account and branch, dated by kNow.
        file += test::branchFileLine(r, kAccountId, kBranch, kNow.date(), keys);
    }
    return file;
}

QByteArray readBytes(const QString& file) {
    QFile in(file);
    // A missing or unreadable file reads as empty bytes, so comparisons simply fail instead of
    // stopping the test.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void writeBytes(const QString& file, const QByteArray& bytes) {
    // Creates the parent folders first, because the cache paths lie in folders the service has not
    // yet made.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    // QVERIFY here only returns from this helper; the calling test goes on but is marked failed.
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

} // namespace

class TestGuestData : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<QTemporaryDir> m_local;
    std::unique_ptr<HttpDataServer> m_http;
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<GuestDataService> m_service;
    // Collects every text passed to onStatus, in order, for the refresh checks.
    QStringList m_status;

    const LocalFolders& folders() const { return m_service->folders(); }
    // Reads the stored download time of kBranch from the service's svr profile. "01.01.2000" is
    // returned when none has been written.
    QString downloadTime() const {
        return ProfileStore::Read_Profile(folders().svrIni(), QStringLiteral("temp"),
                                          QStringLiteral("timestamp") + kBranch,
                                          QStringLiteral("01.01.2000"));
    }
    // The log is written after each reply: a marker request makes sure that every
    // earlier request has reached it.
    void settleLog() { m_server->settledLog(); }
    // Counts how often the given text appears in the server's request log; call settleLog first.
    int requestsFor(const char* part) const { return int(m_server->log().count(part)); }

private Q_SLOTS:
    // Runs before each test function, so every test gets a fresh server, a fresh temporary local
    // folder and a service with the clock fixed at kNow.
    void init() {
        m_server = std::make_unique<ServerFixture>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        QVERIFY(m_server->addAccount(kAccountId, kFolder));
        m_local = std::make_unique<QTemporaryDir>();
        m_http = std::make_unique<HttpDataServer>(HttpSettings{2000, 5000});
        m_clock = std::make_unique<FixedClock>(kNow);
        const AccountConfig account{m_server->base(), kAccountId, kFolder};
        m_service =
            std::make_unique<GuestDataService>(*m_http, account, LocalFolders(m_local->path()), *m_clock);
        m_status.clear();
        // The status callback is attached after the list is cleared, so m_status holds only this
        // test's messages.
        m_service->onStatus = [this](const QString& text) { m_status << text; };
    }
    // The service is released before the HTTP object it was built with, and the temporary folder
    // last, after everything that writes into it.
    void cleanup() {
        m_service.reset();
        m_http.reset();
        m_server.reset();
        m_local.reset();
    }

    // The server's list has two good lines and the broken line "kurz". The result drops "kurz",
    // turns %20 into blanks and puts the 12345 line first, the reverse of the file's order.
    void branchList() {
        QVERIFY(m_server->writeFile(QStringLiteral("korvalo/DATA/demo/flics.ini"),
                                    "99999---Zell---ZZ001---01.01.2020\r\n"
                                    "12345---Neustadt%20Halle%202---AB12C---01.02.2020\r\nkurz\r\n"));
        QVERIFY(m_service->Download_BranchList());
        QCOMPARE(m_service->Read_FilesLics(),
                 QStringList({QStringLiteral("12345---Neustadt Halle 2---AB12C---01.02.2020"),
                              QStringLiteral("99999---Zell---ZZ001---01.01.2020")}));
    }

    // The working copy is written while the guests are decoded: loads one right after
    // the other leave it holding the last branch, whatever their sizes.
    void workingCopyFollowsTheLastLoad() {
        const QString other = QStringLiteral("ZZ001");
        // A large and a tiny branch, so that a slow write of the large one could finish after the
        // tiny one if writes were not ordered.
        writeBytes(folders().branchCache(kBranch), branchFile(3000, QStringLiteral("Gross")));
        writeBytes(folders().branchCache(other), branchFile(1, QStringLiteral("Klein")));
        for (int round = 0; round < 3; ++round) {
            QCOMPARE(m_service->loadCache(kBranch).guests.size(), 3000);
            QCOMPARE(m_service->loadCache(other).guests.size(), 1);
        }
        // The working copy is written in the background; waitForWorkingCopy must come before its
        // file is read.
        m_service->waitForWorkingCopy();
        QCOMPARE(readBytes(folders().clientdataIni()), readBytes(folders().branchCache(other)));
        QCOMPARE(
            readGuestFile(readBytes(folders().clientdataIni()), accountKeyDigit(kAccountId)).guests.size(),
            1);
        // removeWorkingFiles deletes the working copy.
        m_service->removeWorkingFiles();
        QVERIFY(!QFileInfo::exists(folders().clientdataIni()));
    }

    // A branch chosen again is not decoded anew while its cache file is the very
    // same; any change of the file (written in place with the same size, replaced by
    // a download) is decoded.
    void branchChosenAgainDecodedOnlyWhenItsFileChanged() {
        const QByteArray first = branchFile(3, QStringLiteral("Erst"));
        writeBytes(folders().branchCache(kBranch), first);
        const GuestList once = m_service->loadCache(kBranch).guests;
        QCOMPARE(once.size(), 3);
        // Loading the unchanged file again returns the very same shared list, so nothing was
        // decoded.
        QVERIFY(m_service->loadCache(kBranch).guests.isSharedWith(once));

        QByteArray changed = branchFile(3, QStringLiteral("Zwei"));
        // "Erst" and "Zwei" have the same length, so the files match in size; the change must be
        // noticed by something other than size.
        QCOMPARE(changed.size(), first.size());
        writeBytes(folders().branchCache(kBranch), changed);
        const GuestList twice = m_service->loadCache(kBranch).guests;
        QVERIFY(!twice.isSharedWith(once));
        QVERIFY(twice.first().field(FieldFamilyName).startsWith(u"Zwei"));

        QVERIFY(m_server->writeFile(dataFile(), branchFile(4, QStringLiteral("Neu"))));
        // A download replaces the cache file, so the next load decodes the four new guests and the
        // working copy follows them.
        QVERIFY(m_service->Download_GuestData(kBranch));
        const GuestList downloaded = m_service->loadCache(kBranch).guests;
        QCOMPARE(downloaded.size(), 4);
        QVERIFY(downloaded.first().field(FieldFamilyName).startsWith(u"Neu"));
        m_service->waitForWorkingCopy();
        QCOMPARE(readBytes(folders().clientdataIni()), readBytes(folders().branchCache(kBranch)));
    }

    void firstChoiceDownloadsWithoutTimestamp() {
        QVERIFY(m_server->writeFile(dataFile(), branchFile(3, QStringLiteral("Neu"))));
        // A time stamp on the server older than anything, which must not matter here.
        QVERIFY(m_server->writeFile(stampFile(), "01.01.2000%2000:00:00"));
        QVERIFY(!m_service->hasCache(kBranch));

        // Without a cache, loadBranch downloads the data directly and never asks for the time
        // stamp; the download time becomes kNow.
        const GuestDataService::Loaded loaded = m_service->loadBranch(kBranch);
        QCOMPARE(loaded.guests.size(), 3);
        QCOMPARE(loaded.skipped, 0);
        settleLog();
        QCOMPARE(requestsFor("/timestamp/"), 0);
        QCOMPARE(requestsFor("/data/AB12C.ini"), 1);
        QVERIFY(m_service->hasCache(kBranch));
        QCOMPARE(downloadTime(), QStringLiteral("10.06.2026 14:30:05"));
        m_service->waitForWorkingCopy();
        QCOMPARE(readBytes(folders().clientdataIni()), readBytes(folders().branchCache(kBranch)));
    }

    // The guests decoded straight from the file's bytes are those of its raw lines; a
    // line seen twice is one guest, a broken one is skipped, and every line is counted.
    void loadedGuestsAreThoseOfTheRawLines() {
        const QByteArray file = branchFile(6, QStringLiteral("Neu"));
        // Six guests, the first line once more, and a broken line: eight lines, which read as
        // seven raw lines, one of them skipped, leaving six guests.
        QVERIFY(
            m_server->writeFile(dataFile(), file + file.left(file.indexOf('\n') + 1) + "1-2-3-4-5-6-7\r\n"));
        const GuestDataService::Loaded loaded = m_service->loadBranch(kBranch);
        const QStringList rawLines = readRawLines(readBytes(folders().branchCache(kBranch)));
        QCOMPARE(rawLines.size(), 7);
        QCOMPARE(loaded.rawLineCount, 7);
        QCOMPARE(loaded.skipped, 1);
        // The service's result must equal decoding the cached raw lines with the account's key
        // digit.
        QCOMPARE(loaded.guests, decodeGuestList(rawLines, accountKeyDigit(kAccountId)).guests);
        QCOMPARE(loaded.guests.size(), 6);
        m_service->waitForWorkingCopy();
        QCOMPARE(readBytes(folders().clientdataIni()), readBytes(folders().branchCache(kBranch)));
    }

    void refresh_data() {
        // Time stamps are written as the server keeps them, with %20 for the blank between date
        // and time.
        QTest::addColumn<QByteArray>("stamp");
        QTest::addColumn<QString>("downloaded"); // empty: never downloaded
        QTest::addColumn<bool>("loads");
        QTest::newRow("server older") << QByteArray("10.06.2026%2011:59:59") << kDownloaded << false;
        // An equal time, even with a trailing CR LF, does not load.
        QTest::newRow("equal") << QByteArray("10.06.2026%2012:00:00\r\n") << kDownloaded << false;
        QTest::newRow("one second later") << QByteArray("10.06.2026%2012:00:01") << kDownloaded << true;
        QTest::newRow("a day later, date only") << QByteArray("11.06.2026") << kDownloaded << true;
        // With no download time stored, the default 01.01.2000 is older than the stamp, so the
        // branch loads.
        QTest::newRow("no download time yet") << QByteArray("02.01.2000%2000:00:00") << QString() << true;
        // A stamp that is no date, or no stamp file at all, keeps the old cache.
        QTest::newRow("stamp is no date") << QByteArray("kaputt") << kDownloaded << false;
        QTest::newRow("no stamp file") << QByteArray() << kDownloaded << false;
    }
    void refresh() {
        QFETCH(QByteArray, stamp);
        QFETCH(QString, downloaded);
        QFETCH(bool, loads);
        const QByteArray oldCache = branchFile(1, QStringLiteral("Alt"));
        const QByteArray serverFile = branchFile(4, QStringLiteral("Neu"));
        writeBytes(folders().branchCache(kBranch), oldCache);
        // The download time is stored only when the row gives one.
        if (!downloaded.isEmpty())
            ProfileStore::Write_Profile(folders().svrIni(), QStringLiteral("temp"),
                                        QStringLiteral("timestamp") + kBranch, downloaded);
        QVERIFY(m_server->writeFile(dataFile(), serverFile));
        if (!stamp.isEmpty())
            QVERIFY(m_server->writeFile(stampFile(), stamp));

        // As the window refreshes a branch: new data is loaded from the cache.
        const bool refreshed = m_service->refreshCache(kBranch);
        if (refreshed)
            m_service->loadCache(kBranch);
        QCOMPARE(refreshed, loads);
        settleLog();
        // Every row asks for the time stamp exactly once, including when the stamp file is
        // missing.
        QCOMPARE(requestsFor("/timestamp/AB12C.ini"), 1);
        if (loads) {
            QCOMPARE(m_status, QStringList({QStringLiteral("Moment bitte..."),
                                            QStringLiteral("Moment bitte. Neueste Daten werden geladen.")}));
            // The stored cache is the server file with CR LF appended.
            QCOMPARE(readBytes(folders().branchCache(kBranch)), serverFile + "\r\n");
            m_service->waitForWorkingCopy();
            QCOMPARE(readBytes(folders().clientdataIni()), serverFile + "\r\n");
            QCOMPARE(downloadTime(), QStringLiteral("10.06.2026 14:30:05"));
        } else {
            // Without a download, only the first status text appears and no data request is made.
            QCOMPARE(m_status, QStringList({QStringLiteral("Moment bitte...")}));
            QCOMPARE(requestsFor("/data/"), 0);
            QCOMPARE(readBytes(folders().branchCache(kBranch)), oldCache);
            QCOMPARE(downloadTime(), downloaded.isEmpty() ? QStringLiteral("01.01.2000") : downloaded);
        }
        // loadBranch afterwards reads the existing cache: four guests after a download, the single
        // old one otherwise.
        const GuestDataService::Loaded loaded = m_service->loadBranch(kBranch);
        QCOMPARE(loaded.guests.size(), loads ? 4 : 1);
    }

    // A server that cannot be reached changes nothing: the branch keeps its guests.
    void unreachableServerKeepsLocalCopies() {
        const QByteArray cache = branchFile(2, QStringLiteral("Alt"));
        const QByteArray flics = "12345---Neustadt%20Halle---AB12C---01.02.2020\r\n";
        writeBytes(folders().branchCache(kBranch), cache);
        writeBytes(folders().flicsIni(), flics);
        ProfileStore::Write_Profile(folders().svrIni(), QStringLiteral("temp"),
                                    QStringLiteral("timestamp") + kBranch, kDownloaded);
        // Snapshot of the profile bytes, so that any rewrite, even with the same value, would
        // show.
        const QByteArray svr = readBytes(folders().svrIni());
        m_service->loadCache(kBranch);
        // A far-future stamp that would force a download if the server answered.
        QVERIFY(m_server->writeFile(stampFile(), "31.12.2030%2000:00:00"));
        // From here on, every request fails to connect.
        m_server->stop();

        QVERIFY(!m_service->Download_BranchList());
        QVERIFY(!m_service->refreshCache(kBranch));
        QVERIFY(!m_service->Download_GuestData(kBranch));
        QVERIFY(!m_service->Download_GuestData(QStringLiteral("ZZ001")));

        QCOMPARE(readBytes(folders().flicsIni()), flics);
        QCOMPARE(readBytes(folders().branchCache(kBranch)), cache);
        QCOMPARE(readBytes(folders().svrIni()), svr);
        m_service->waitForWorkingCopy();
        QCOMPARE(readBytes(folders().clientdataIni()), cache);
        // The failed download of ZZ001 leaves no cache file behind, so ZZ001 loads with no guests.
        QVERIFY(!m_service->hasCache(QStringLiteral("ZZ001")));
        QCOMPARE(m_service->Read_FilesLics().size(), 1);
        QCOMPARE(m_service->loadBranch(kBranch).guests.size(), 2);
        QCOMPARE(m_service->loadBranch(QStringLiteral("ZZ001")).guests.size(), 0);

        // Back online, the branch that could not be fetched is fetched on its next choice.
        QVERIFY(m_server->writeFile(QStringLiteral("korvalo/DATA/demo/data/ZZ001.ini"),
                                    branchFile(5, QStringLiteral("Zell"))));
        // The server starts again with the ZZ001 file now in place; choosing the branch again
        // downloads it.
        QVERIFY(m_server->start());
        QCOMPARE(m_service->loadBranch(QStringLiteral("ZZ001")).guests.size(), 5);
    }

    // A page in place of the data (a hotel or train login, a proxy's error page, in any
    // letter case, called a web page or not) is no guest data: cache, working copy,
    // branch list and download time stay as they were, also for the next refresh.
    void pageInPlaceOfDataKeepsLocalCopies_data() {
        QTest::addColumn<QByteArray>("match");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        // The same portal page is used as the body for several rows.
        const QByteArray page = test::FaultProxy::portalPage();
        QTest::newRow("guest data: hotel page")
            << QByteArray("/data/AB12C.ini") << 200 << page << QByteArray("text/html");
        QTest::newRow("guest data: page called text")
            << QByteArray("/data/AB12C.ini") << 200 << page << QByteArray("text/plain");
        // Only the content type marks this reply as a page; its body is plain text.
        QTest::newRow("guest data: web page type only")
            << QByteArray("/data/AB12C.ini") << 200 << QByteArray("Bitte anmelden")
            << QByteArray("text/html");
        // An error status that carries an HTML body.
        QTest::newRow("guest data: 502 page")
            << QByteArray("/data/AB12C.ini") << 502 << QByteArray("<html><body>Bad Gateway</body></html>")
            << QByteArray("text/html");
        QTest::newRow("time stamp: hotel page")
            << QByteArray("/timestamp/AB12C.ini") << 200 << page << QByteArray("text/html");
        // The branch list is fetched through /showflics.cgi, which the branch-list row replaces.
        QTest::newRow("branch list: hotel page")
            << QByteArray("/showflics.cgi") << 200 << page << QByteArray("text/html");
    }
    void pageInPlaceOfDataKeepsLocalCopies() {
        QFETCH(QByteArray, match);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        const QByteArray cache = branchFile(5, QStringLiteral("Alt"));
        const QByteArray flics = "12345---Neustadt%20Halle---AB12C---01.02.2020\r\n";
        writeBytes(folders().branchCache(kBranch), cache);
        writeBytes(folders().flicsIni(), flics);
        ProfileStore::Write_Profile(folders().svrIni(), QStringLiteral("temp"),
                                    QStringLiteral("timestamp") + kBranch, kDownloaded);
        const QByteArray svr = readBytes(folders().svrIni());
        m_service->loadCache(kBranch);
        m_service->waitForWorkingCopy();
        // The server holds newer data, a future stamp and a doubled branch list. Any reply that
        // got through would therefore change the local copies.
        QVERIFY(m_server->writeFile(dataFile(), branchFile(7, QStringLiteral("Neu"))));
        QVERIFY(m_server->writeFile(stampFile(), "31.12.2030%2000:00:00"));
        QVERIFY(m_server->writeFile(QStringLiteral("korvalo/DATA/demo/flics.ini"), flics + flics));

        // The proxy forwards to the data server and replaces replies whose path contains match
        // with the row's status, body and type.
        test::FaultProxy proxy(m_server->base().toLatin1());
        proxy.add(match, test::FaultProxy::Fault::Instead, status, body, type, -1);
        // A second service reaches the server through the proxy but shares the same local folders,
        // HTTP object and clock.
        GuestDataService viaProxy(*m_http,
                                  AccountConfig{QString::fromLatin1(proxy.base()), kAccountId, kFolder},
                                  folders(), *m_clock);
        // The branch-list download must fail when the branch list is the faulted path; otherwise
        // it may succeed.
        QVERIFY(!viaProxy.Download_BranchList() || !match.contains("showflics"));
        // The refresh must fail unless only the branch list is faulted.
        QVERIFY(!viaProxy.refreshCache(kBranch) || match.contains("showflics"));
        // Makes sure the page was actually served at least once.
        QVERIFY(proxy.faulted(match) >= 1);
        // The local branch list is not compared in this branch because its download may have gone
        // through.
        if (!match.contains("showflics")) {
            QCOMPARE(readBytes(folders().branchCache(kBranch)), cache);
            QCOMPARE(readBytes(folders().svrIni()), svr);
            viaProxy.waitForWorkingCopy();
            QCOMPARE(readBytes(folders().clientdataIni()), cache);
            QCOMPARE(viaProxy.loadBranch(kBranch).guests.size(), 5);
        } else {
            QCOMPARE(readBytes(folders().flicsIni()), flics);
        }

        // The page is gone: the next refresh brings the server's data.
        proxy.clear();
        // With the faults cleared, the refresh downloads the seven guests.
        QVERIFY(viaProxy.refreshCache(kBranch));
        QCOMPARE(viaProxy.loadBranch(kBranch).guests.size(), 7);
    }

    // An error status (the file is missing: 404 in small letters) is no guest data:
    // the cache, the branch list and the download time stay as they were.
    void errorStatusKeepsLocalCopies() {
        // The data server again, writing its pages in small letters as many servers do.
        const QString base = m_server->base();
        // Restarted with lowercase error pages; the base address must stay the same, or the
        // service would call the wrong address.
        m_server->stop();
        m_server->setExtraArguments({QStringLiteral("--lowercase-error-pages")});
        QVERIFY(m_server->start());
        QCOMPARE(m_server->base(), base);
        const QByteArray cache = branchFile(2, QStringLiteral("Alt"));
        const QByteArray flics = "12345---Neustadt%20Halle---AB12C---01.02.2020\r\n";
        writeBytes(folders().branchCache(kBranch), cache);
        writeBytes(folders().flicsIni(), flics);
        // No profile is written here, so this snapshot may be empty bytes; the profile must stay
        // that way.
        const QByteArray svr = readBytes(folders().svrIni());
        QVERIFY(m_server->writeFile(stampFile(), "31.12.2030%2000:00:00"));

        // No data file on the server.
        QVERIFY(!m_service->Download_GuestData(kBranch));
        // The future stamp asks for a download, which fails in the same way, so the refresh
        // reports false.
        QVERIFY(!m_service->refreshCache(kBranch));
        // A server that fails with 500 for the branch list.
        test::RawPeer failing(
            test::RawPeer::Mode::Answer,
            test::RawPeer::httpReply(500, "<html><body>500 Internal Server Error</body></html>"));
        GuestDataService other(*m_http,
                               AccountConfig{QString::fromLatin1(failing.base()), kAccountId, kFolder},
                               folders(), *m_clock);
        QVERIFY(!other.Download_BranchList());
        // Exactly one request reached the peer.
        QCOMPARE(failing.requestLines().size(), 1);

        QCOMPARE(readBytes(folders().branchCache(kBranch)), cache);
        QCOMPARE(readBytes(folders().flicsIni()), flics);
        QCOMPARE(readBytes(folders().svrIni()), svr);
        QCOMPARE(m_service->loadBranch(kBranch).guests.size(), 2);

        // A time stamp file that is missing is no date either.
        QVERIFY(QFile::remove(m_server->path(stampFile())));
        QVERIFY(!m_service->refreshCache(kBranch));
        QCOMPARE(readBytes(folders().branchCache(kBranch)), cache);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestGuestData)
#include "tst_guest_data.moc"
