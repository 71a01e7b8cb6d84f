// Requests that the calling thread does not wait on: the request runs on a thread of
// its own, a waiter watches it and may cancel it; the texts shown meanwhile.

#include "core/wait_texts.h"
#include "io/http_data_server.h"
#include "io/wait_job.h"
#include "io/waiting_data_server.h"
#include "testkit/raw_peer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <thread>

using namespace korvalo;
using korvalo::test::RawPeer;
using namespace Qt::StringLiterals;

namespace {

// A waiter that looks at the job every few milliseconds, as a window would, and does
// what the test asks on the way.
class ScriptedWaiter final : public Waiter {
public:
    int cancelAfterMs = -1; // -1: never
    std::function<void(WaitJob&)> duringWait;
    int waits = 0;
    QStringList textsSeen;
    qint64 largestExpected = 0;
    qint64 largestReceived = 0;
    bool sawWaitRunning = false;

    void wait(WaitJob& job) override {
        ++waits;
        sawWaitRunning = waitRunning();
        QElapsedTimer clock;
        clock.start();
        if (duringWait)
            duringWait(job);
        while (!job.finished()) {
            if (!textsSeen.contains(job.what()))
                textsSeen << job.what();
            largestExpected = qMax(largestExpected, job.transfer().expected.load());
            largestReceived = qMax(largestReceived, job.transfer().received.load());
            if (cancelAfterMs >= 0 && clock.elapsed() >= cancelAfterMs && job.cancellable())
                job.cancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

const QByteArray kGuestFile = "korvalo/DATA/demo/data/AB12C.ini";

} // namespace

class TestWaiting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void waitText_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("text");
        const QByteArray base = "http://h/korvalo/DATA/";
        QTest::newRow("guest data") << base + "demo/data/AB12C.ini" << u"Filialdaten werden geladen …"_s;
        QTest::newRow("time stamp") << base + "demo/timestamp/AB12C.ini" << u"Filialdaten werden geladen …"_s;
        QTest::newRow("branch list") << base + "showflics.cgi?K4711" << u"Filialliste wird geladen …"_s;
        QTest::newRow("settings") << base + "demo/main.ini" << u"Einstellungen werden geladen …"_s;
        QTest::newRow("settings sent")
            << base + "mainini.cgi?demo;a,b" << u"Einstellungen werden gespeichert …"_s;
        QTest::newRow("branch settings")
            << base + "demo/xAB12C.ini" << u"Filialeinstellungen werden geladen …"_s;
        QTest::newRow("guest stored")
            << base + "addclientF.cgi?K4711;AB12C;1;2" << u"Gastdaten werden gespeichert …"_s;
        QTest::newRow("guest deleted")
            << base + "delclientF.cgi?K4711---AB12C---1" << u"Gastdaten werden gelöscht …"_s;
        QTest::newRow("messages") << base + "readmess.cgi?K4711" << u"Nachrichten werden abgerufen …"_s;
        QTest::newRow("message sent") << base + "addmess.cgi?K4711;a;b" << u"Nachricht wird gesendet …"_s;
        QTest::newRow("log") << base + "demo/log/2026_5_AB12C.ini" << u"Logdatei wird geladen …"_s;
        QTest::newRow("update check")
            << QByteArray("http://h/korvalo/update/main_n.ini") << u"Update wird geprüft …"_s;
        QTest::newRow("update") << QByteArray("http://h/korvalo/update/M421UP.exe")
                                << u"Update wird geladen …"_s;
        // A query that looks like a path does not count; a folder named like a kind
        // names only the files in it.
        QTest::newRow("query with a path")
            << base + "addmess.cgi?K4711;/data/x" << u"Nachricht wird gesendet …"_s;
        QTest::newRow("account folder data") << base + "data/main.ini" << u"Einstellungen werden geladen …"_s;
        QTest::newRow("unknown") << QByteArray("http://h/anything") << u"Daten werden vom Server geladen …"_s;
    }
    void waitText() {
        QFETCH(QByteArray, address);
        QFETCH(QString, text);
        QCOMPARE(waitTextFor(address), text);
    }

    // A request to a server that never answers: the caller's waiter is asked while
    // the request is under way, and its cancel ends the request within a poll, as one
    // that did not complete; a file it would have stored stays as it was.
    void cancelEndsTheRequest_data() {
        QTest::addColumn<int>("call");
        QTest::newRow("Get_Text") << 0;
        QTest::newRow("Save_Data") << 1;
        QTest::newRow("Download_File") << 2;
    }
    void cancelEndsTheRequest() {
        QFETCH(int, call);
        RawPeer silent(RawPeer::Mode::Silent);
        QVERIFY(silent.isListening());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("AB12C.ini"));
        {
            QFile before(file);
            QVERIFY(before.open(QIODevice::WriteOnly));
            before.write("the cache\r\n");
        }
        HttpDataServer http(HttpSettings{2000, 60000, 30});
        ScriptedWaiter waiter;
        waiter.cancelAfterMs = 150;
        bool requestArrivedDuringWait = false;
        waiter.duringWait = [&](WaitJob&) {
            QTRY_VERIFY_WITH_TIMEOUT(!silent.requestLines().isEmpty(), 2000);
            requestArrivedDuringWait = true;
        };
        WaitingDataServer server(http, waiter);
        const QByteArray address = silent.base() + kGuestFile;

        QElapsedTimer clock;
        clock.start();
        bool completed = true;
        Reply reply{u"x"_s, true, 200};
        if (call == 0)
            completed = server.Get_Text(address).completed;
        else if (call == 1)
            completed = server.Save_Data(address, file, reply) || reply.completed;
        else
            completed = server.Download_File(address, file);
        const qint64 took = clock.elapsed();

        QVERIFY(requestArrivedDuringWait);
        QVERIFY(!completed);
        QVERIFY(server.lastRequestCancelled()); // a write's journal says "abgebrochen"
        QVERIFY2(took < 150 + 300, qPrintable(QString::number(took)));
        QCOMPARE(waiter.waits, 1);
        QVERIFY(waiter.sawWaitRunning);
        QVERIFY(waiter.textsSeen.contains(u"Filialdaten werden geladen …"_s));
        QFile after(file);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), QByteArray("the cache\r\n"));
        QVERIFY(!waitRunning());
    }

    // A reply that comes: its text as before, and how far it has come while it
    // arrives (the size from its head).
    void completedRequestReportsProgress() {
        const QByteArray body(300, 'a');
        RawPeer trickle(RawPeer::Mode::Trickle, RawPeer::httpReply(200, body), 2);
        HttpDataServer http;
        ScriptedWaiter waiter;
        WaitingDataServer server(http, waiter);
        const Reply reply = server.Get_Text(trickle.base() + kGuestFile);
        QVERIFY(reply.completed);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.text, QString::fromLatin1(body));
        QCOMPARE(waiter.largestExpected, 300);
        QVERIFY(waiter.largestReceived > 0);
        QVERIFY(!server.lastRequestCancelled());
    }

    // Work that asks the server (a branch load) waits once; its request is a step
    // with the request's text. After a cancel its later requests return at once and
    // reach no server.
    void cancelledJobMakesNoMoreRequests() {
        RawPeer silent(RawPeer::Mode::Silent);
        HttpDataServer http(HttpSettings{2000, 60000, 30});
        ScriptedWaiter waiter;
        waiter.cancelAfterMs = 100;
        WaitingDataServer server(http, waiter);
        WaitJob job(u"Filialdaten werden gelesen …"_s);
        Reply first{u"x"_s, true, 200};
        Reply second = first;
        QString textAfterRequest;
        bool secondCancelled = false;
        bool workOnOtherThread = false;
        const auto caller = std::this_thread::get_id();
        QElapsedTimer clock;
        clock.start();
        runWaiting(&waiter, job, [&] {
            workOnOtherThread = std::this_thread::get_id() != caller;
            first = server.Get_Text(silent.base() + kGuestFile);
            textAfterRequest = job.what();
            second = server.Get_Text(silent.base() + "korvalo/DATA/showflics.cgi?K4711");
            secondCancelled = server.lastRequestCancelled();
        });
        QVERIFY(workOnOtherThread);
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(!first.completed);
        QVERIFY(!second.completed);
        QVERIFY(secondCancelled);
        QCOMPARE(silent.requestLines().size(), 1);
        QCOMPARE(waiter.waits, 1);
        QVERIFY(waiter.textsSeen.contains(u"Filialdaten werden geladen …"_s));
        QCOMPARE(textAfterRequest, u"Filialdaten werden gelesen …"_s);
    }

    // Asked for while a wait is under way (a timer during the wait): no request is
    // made, the one connection stays with the request it serves.
    void requestDuringAWaitIsNotMade() {
        RawPeer answer(RawPeer::Mode::Answer, RawPeer::httpReply(200, "OK"));
        HttpDataServer http;
        ScriptedWaiter waiter;
        WaitingDataServer server(http, waiter);
        Reply inner{u"x"_s, true, 200};
        waiter.duringWait = [&](WaitJob&) {
            inner = server.Get_Text(answer.base() + "korvalo/DATA/readmess.cgi");
        };
        const Reply outer = server.Get_Text(answer.base() + kGuestFile);
        QVERIFY(outer.completed);
        QCOMPARE(outer.text, u"OK"_s);
        QVERIFY(!inner.completed);
        QCOMPARE(answer.requestLines().size(), 1);
    }

    // Without a waiter the work runs on the calling thread, as tools need it.
    void withoutWaiterWorkRunsHere() {
        std::thread::id ranOn;
        runWaiting(nullptr, u"Suchindex wird aufgebaut …"_s, [&] { ranOn = std::this_thread::get_id(); });
        QCOMPARE(ranOn, std::this_thread::get_id());
    }
};

QTEST_GUILESS_MAIN(TestWaiting)
#include "tst_waiting.moc"
