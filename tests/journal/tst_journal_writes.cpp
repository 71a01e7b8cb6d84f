// Every write of guests and OASIS jobs leaves its journal entry with the outcome it
// had: against the reference data server, a server that refuses, a reply that is
// lost, a request cancelled during the wait, and a journal that cannot be written.

#include "audit/journal_guest.h"
#include "core/key_digit_source.h"
#include "io/http_data_server.h"
#include "io/wait_job.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "journal/journaling_data_server.h"
#include "messages/message_service.h"
#include "oasis/agent_job.h"
#include "oasis/oasis_agent_job_file.h"
#include "records/codec.h"
#include "records/editor_rules.h"
#include "records/guest_list.h"
#include "records/record_store.h"
#include "settings/branch_settings_service.h"
#include "testkit/guest_fixture.h"
#include "testkit/server_fixture.h"
#include "tests/journal/journal_fixture.h"
#include "tests/support/fault_proxy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace korvalo;
using namespace Qt::StringLiterals;
using korvalo::test::FaultProxy;
using korvalo::test::ServerFixture;
using Result = RecordStore::Result;
using journal::Action;
using JOutcome = journal::Outcome;

namespace {

// Drives the RecordStore, the settings and message services and the OASIS agent job against a
// local reference server, then reads the journal back to check each write's entry and outcome.
// Faults are injected by a FaultProxy or by CancellingServer. init builds the chain of server
// fixture, HttpDataServer, CancellingServer and RecordStore, together with a fixed clock, a
// sequence of key digits and a journal Writer, and cleanup takes it down after every test. Guests
// a test needs are created before attachJournal, so only the write under test leaves an entry.
// Every entry carries kNow's date, the only day records reads.
const QString kAccountId = QStringLiteral("K4711");
const QString kFolder = QStringLiteral("demo");
const QString kBranch = QStringLiteral("AB12C");
const QString kBranchLabel = QStringLiteral("Neustadt Halle");
const QString kDataFile = QStringLiteral("korvalo/DATA/demo/data/AB12C.ini");
const QDateTime kNow = test::hallTime(2026, 6, 10, 14, 30, 5);

GuestRecord newGuest() {
    GuestRecord r = test::newGuest();
    r[FieldDocument] = QStringLiteral("Reisepass");
    return r;
}

// Passes requests on; a request whose address holds cancelAt is cancelled as the
// wait's "Abbrechen" does: the job is marked, the request ends without a reply, and
// every later request of the job ends so at once.
class CancellingServer final : public DataServer {
public:
    explicit CancellingServer(DataServer& inner) : m_inner(inner) {}
    // This works once: the first request whose address contains these bytes is cancelled and the
    // field is cleared. An empty value cancels nothing.
    QByteArray cancelAt;

    // A cancelled request returns a default-constructed Reply.
    Reply Get_Text(const QByteArray& address) override {
        if (cancelHere(address))
            return {};
        return m_inner.Get_Text(address);
    }
    bool Download_File(const QByteArray& address, const QString& file) override {
        return !cancelHere(address) && m_inner.Download_File(address, file);
    }
    bool Save_Data(const QByteArray& address, const QString& file, Reply& reply, Markup markup) override {
        if (cancelHere(address)) {
            reply = {};
            return false;
        }
        return m_inner.Save_Data(address, file, reply, markup);
    }

private:
    // Returns true to end the request without a reply, which makes Download_File and Save_Data
    // return false. Once the current WaitJob is cancelled, every request ends here. Without a
    // current job, only the request matching cancelAt is stopped.
    bool cancelHere(const QByteArray& address) {
        WaitJob* job = WaitJob::current();
        if (job && job->cancelled())
            return true;
        if (cancelAt.isEmpty() || !address.contains(cancelAt))
            return false;
        cancelAt.clear();
        if (job)
            job->cancel();
        return true;
    }
    DataServer& m_inner;
};

// The guest's block status as the status field holds it, with its reason.
void setBlock(GuestRecord& fields, int kind, const QString& end, const QString& reason) {
    // Builds the status field as date;branch;kind;end. For example, kind 3 with end '-' gives
    // '10.06.2026;AB12C;3;-'.
    fields[FieldStatus] = u"10.06.2026;AB12C;"_s + QString::number(kind) + u';' + end;
    fields[FieldBlockReason] = reason;
}

} // namespace

class TestJournalWrites : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<QTemporaryDir> m_local;
    std::unique_ptr<HttpDataServer> m_http;
    std::unique_ptr<CancellingServer> m_cancelling;
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<SequenceKeyDigits> m_keys;
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<journal::Writer> m_journal;
    std::unique_ptr<RecordStore> m_store;

    QString journalFolder() const { return m_local->filePath(u"journal"_s); }
    // The store reaches base through m_cancelling, so cancelling works whether base is the server
    // or a proxy. The store is built on the test's clock and key digits.
    std::unique_ptr<RecordStore> makeStore(const QString& base) {
        auto store = std::make_unique<RecordStore>(*m_cancelling, AccountConfig{base, kAccountId, kFolder},
                                                   LocalFolders(m_local->path()), *m_clock, *m_keys);
        return store;
    }
    void attachJournal() {
        // The label lookup knows only kBranch, and any other key gets an empty label.
        m_store->setJournal(m_journal.get(),
                            [](const QString& key) { return key == kBranch ? kBranchLabel : QString(); });
    }
    // From now on the store reaches the server through a proxy that fails as told.
    FaultProxy& throughProxy() {
        // The proxy forwards to the real server. Replacing m_store drops the old store, and the
        // new one gets the journal only if the old one had it.
        m_proxy = std::make_unique<FaultProxy>(m_server->base().toLatin1());
        // QVERIFY returns from the function it is in, so it is wrapped in a lambda to be used in a
        // function that returns a value. A failure is recorded and the function goes on.
        [&] { QVERIFY(m_proxy->isListening()); }();
        journal::Writer* attached = m_store->journal();
        m_store = makeStore(QString::fromLatin1(m_proxy->base()));
        if (attached)
            attachJournal();
        return *m_proxy;
    }
    QStringList serverLines() const {
        // Data lines are separated by CRLF, and an empty file gives an empty list.
        return QString::fromLatin1(m_server->readFile(kDataFile)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    }
    QList<journal::Record> records() const {
        QString error;
        // Reads only kNow's day, and a read error fails the test.
        const QList<journal::Record> all =
            journal::readPeriod(journalFolder(), kNow.date(), kNow.date(), &error);
        [&] { QVERIFY2(error.isEmpty(), qPrintable(error)); }();
        return all;
    }

    // A stored guest as the window holds it after loading.
    struct Loaded {
        GuestRecord fields;
        QString encodedIndex;
        GuestList guests;
        DecodedGuest guest;
    };
    // Expects exactly one stored guest. The encoded index is the text before the first '---', and
    // the line is decoded with the account's key digit and unescaped. The editor's placeholder for
    // an empty house number is removed.
    Loaded loadFromServer() {
        Loaded g;
        const QStringList lines = serverLines();
        [&] { QCOMPARE(lines.size(), 1); }();
        g.encodedIndex = lines.value(0).section(u"---"_s, 0, 0);
        g.guest = Decode_RecordLine(QStringView(lines.value(0)), accountKeyDigit(kAccountId))
                      .value_or(DecodedGuest());
        g.guests = {g.guest};
        g.fields = g.guest.record();
        Unescape_Fields(g.fields);
        g.fields[FieldHouseNumber].remove(editor::kEmptyPlaceholder);
        return g;
    }
    // Runs before the journal is attached, so neither the create nor the optional block leaves an
    // entry. blockKind 0 leaves the guest unblocked, and any other kind is stored with end
    // 31.12.2026 and loaded again.
    Loaded createAndLoad(int blockKind = 0) {
        GuestRecord fields = newGuest();
        GuestList guests;
        [&] { QCOMPARE(m_store->Create_Record(fields, guests, kBranch).result, Result::Created); }();
        Loaded g = loadFromServer();
        if (blockKind != 0) {
            setBlock(g.fields, blockKind, u"31.12.2026"_s, u"Wunsch des Gastes"_s);
            [&] { QCOMPARE(change(g).result, Result::Changed); }();
            g = loadFromServer();
        }
        return g;
    }
    RecordStore::Outcome change(Loaded& g) {
        return m_store->Change_Record(g.fields, g.encodedIndex, g.guest, g.guests, kBranch);
    }

private Q_SLOTS:
    // The writes of the settings and the messages pass the journaling server: each
    // leaves its entry with the outcome its reply had.
    void settingsAndMessages_data() {
        QTest::addColumn<bool>("deleteMessage");
        QTest::addColumn<int>("fault"); // -1: none
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("outcome");
        const int after = int(FaultProxy::Fault::AfterServer);
        const int instead = int(FaultProxy::Fault::Instead);
        const int dropped = int(FaultProxy::Fault::DropAfter);
        QTest::newRow("branch settings stored") << false << -1 << 0 << int(JOutcome::Ok);
        // Instead answers without reaching the server. AfterServer lets the server act and then
        // answers with the given status. DropAfter lets it act and loses the reply.
        QTest::newRow("branch settings refused") << false << instead << 403 << int(JOutcome::Refused);
        QTest::newRow("branch settings, 500 after the server")
            << false << after << 500 << int(JOutcome::Failed);
        QTest::newRow("branch settings, reply lost") << false << dropped << 0 << int(JOutcome::Failed);
        QTest::newRow("message deleted") << true << -1 << 0 << int(JOutcome::Ok);
        // A 200 that carries the portal page instead of the expected reply still counts as a
        // failure.
        QTest::newRow("message delete, page in place") << true << after << 200 << int(JOutcome::Failed);
    }
    void settingsAndMessages() {
        QFETCH(bool, deleteMessage);
        QFETCH(int, fault);
        QFETCH(int, status);
        QFETCH(int, outcome);
        FaultProxy proxy(m_server->base().toLatin1());
        QVERIFY(proxy.isListening());
        const QByteArray script = deleteMessage ? "delmess.cgi" : "addfilialini.cgi";
        // With status 200 the body is the portal page, otherwise a small error page.
        if (fault >= 0)
            proxy.add(script, FaultProxy::Fault(fault), status,
                      status == 200 ? FaultProxy::portalPage() : QByteArray("<HTML>Fehler</HTML>"));
        // The journaling wrapper sits on m_http directly, so CancellingServer is not in this path.
        journal::JournalingDataServer journaling(*m_http);
        journaling.setJournal(m_journal.get());
        const AccountConfig account{QString::fromLatin1(proxy.base()), kAccountId, kFolder};
        if (deleteMessage)
            MessageService(journaling, account).Delete_Message(u"Hinweis_1"_s);
        else {
            BranchSettingsService settings(journaling, account, LocalFolders(m_local->path()));
            settings.storeLocally({{u"clients"_s, u"COVIDLOG"_s, u"1"_s, {}, {}, {}}});
            settings.upload(kBranch);
        }

        // There is exactly one entry, the service's write, and for settings it carries the branch
        // key the upload was for.
        const QList<journal::Record> written = records();
        QCOMPARE(written.size(), 1);
        QCOMPARE(written[0].entry.action,
                 deleteMessage ? Action::MessageDeleted : Action::UploadBranchSettings);
        if (!deleteMessage)
            QCOMPARE(written[0].entry.branchKey, kBranch);
        QCOMPARE(int(written[0].outcome()), outcome);
    }

    void init() {
        m_server = std::make_unique<ServerFixture>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        QVERIFY(m_server->addAccount(kAccountId, kFolder));
        m_local = std::make_unique<QTemporaryDir>();
        m_http = std::make_unique<HttpDataServer>(HttpSettings{2000, 5000});
        m_cancelling = std::make_unique<CancellingServer>(*m_http);
        m_clock = std::make_unique<FixedClock>(kNow);
        m_keys = std::make_unique<SequenceKeyDigits>(std::initializer_list<int>{1, 2, 3, 4, 5, 6, 7, 8, 9});
        // Entries name the user kasse1 and, from the next line on, the access level Vollzugriff.
        m_journal = std::make_unique<journal::Writer>(journalFolder(), *m_clock, u"kasse1"_s);
        m_journal->setAccessLevel(u"Vollzugriff"_s);
        m_store = makeStore(m_server->base());
    }
    void cleanup() {
        // The store goes first because it was built on the cancelling server, the clock and the
        // key digits and holds the journal pointer. m_clock and m_keys are replaced by the next
        // init.
        m_store.reset();
        m_proxy.reset();
        m_journal.reset();
        m_cancelling.reset();
        m_http.reset();
        m_server.reset();
        m_local.reset();
    }

    // Each write of a guest, as it ends: done, refused by the server (the account is
    // gone there), its reply lost after the server acted, or cancelled by the operator
    // while it waited. One entry per write, begun before it was sent and completed with
    // its outcome; the chain stays intact.
    void guestWrites_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text");

        const struct {
            const char* write;
            Action action;
            QByteArray script; // the request whose reply is lost or that is cancelled
        } writes[] = {
            {"create", Action::Create, "addclientF"},
            {"change", Action::Change, "addclientF"},
            {"block entry", Action::BlockEntry, "addclientF"},
            {"block lift", Action::BlockLift, "addclientF"},
            {"delete", Action::Delete, "delclientF"},
        };
        for (const auto& w : writes) {
            const QString write = QString::fromLatin1(w.write);
            // Delete differs in two rows. A lost delete reply fails with 'Keine Antwort vom
            // Server' while the other writes go to the outbox, and a cancelled delete has no
            // outbox text.
            const bool deletes = w.action == Action::Delete;
            QTest::addRow("%s done", w.write)
                << write << u"none"_s << int(w.action) << int(JOutcome::Ok) << QString();
            QTest::addRow("%s refused", w.write)
                << write << u"refused"_s << int(w.action) << int(JOutcome::Refused) << u"ERROR"_s;
            QTest::addRow("%s reply lost", w.write)
                << write << u"lost"_s << int(w.action) << int(deletes ? JOutcome::Failed : JOutcome::InOutbox)
                << (deletes ? u"Keine Antwort vom Server"_s : QString());
            QTest::addRow("%s cancelled", w.write)
                << write << u"cancelled"_s << int(w.action) << int(JOutcome::Cancelled)
                << (deletes ? QString() : u"Wartet im Postausgang."_s);
        }
    }
    void guestWrites() {
        QFETCH(QString, write);
        QFETCH(QString, fault);
        QFETCH(int, action);
        QFETCH(int, outcome);
        QFETCH(QString, text);

        // The request the fault is aimed at is delclientF for a delete and addclientF for every
        // other write.
        const QByteArray script = write == u"delete"_s ? "delclientF" : "addclientF";
        Loaded g;
        // Lifting a block starts from a guest stored with kind 5, which the journal reads as
        // Spielpause ending 31.12.2026.
        if (write != u"create"_s)
            g = createAndLoad(write == u"block lift"_s ? 5 : 0);
        attachJournal();

        // An empty accounts.ini makes the server refuse the write with a text starting with
        // 'ERROR'.
        if (fault == u"refused"_s)
            QVERIFY(m_server->writeFile(u"accounts.ini"_s, QByteArray()));
        else if (fault == u"lost"_s)
            throughProxy().add(script, FaultProxy::Fault::DropAfter);
        else if (fault == u"cancelled"_s)
            m_cancelling->cancelAt = script;

        GuestRecord created = newGuest();
        QString encodedIndex = g.encodedIndex;
        // The write runs under this job, which CancellingServer reaches through
        // WaitJob::current(). The check after it expects the job to be cancelled exactly in the
        // cancelled rows.
        WaitJob job(u"Speichern"_s, true);
        runWaiting(nullptr, job, [&] {
            if (write == u"create"_s) {
                GuestList guests;
                encodedIndex = m_store->Create_Record(created, guests, kBranch).encodedIndex;
            } else if (write == u"change"_s) {
                g.fields[FieldPhone] = u"0170 1234"_s;
                change(g);
            } else if (write == u"block entry"_s) {
                setBlock(g.fields, 3, u"-"_s, u"Wunsch des Gastes"_s);
                change(g);
            } else if (write == u"block lift"_s) {
                setBlock(g.fields, 0, u"-"_s, QString());
                change(g);
            } else {
                m_store->Delete_Record(g.fields, g.encodedIndex, g.guests, kBranch);
            }
        });
        QCOMPARE(job.cancelled(), fault == u"cancelled"_s);

        const QList<journal::Record> all = records();
        QCOMPARE(all.size(), 1);
        const journal::Record& r = all.first();
        QCOMPARE(int(r.entry.action), action);
        QVERIFY2(r.completion.has_value(), "the write was never completed in the journal");
        QCOMPARE(int(r.outcome()), outcome);
        QVERIFY2(r.outcomeText().startsWith(text), qPrintable(r.outcomeText()));
        QCOMPARE(r.entry.outcome, JOutcome::Pending); // recorded before it was sent
        QCOMPARE(r.entry.branchKey, kBranch);
        QCOMPARE(r.entry.branchLabel, kBranchLabel);
        // The journal's guest index must equal the index the store returned or that was loaded,
        // and also the one derived from the index number and the account id.
        QCOMPARE(r.entry.guestIndex, encodedIndex);
        const QString indexNumber = write == u"create"_s ? created[FieldIndex] : g.fields[FieldIndex];
        QVERIFY(!indexNumber.isEmpty());
        QCOMPARE(r.entry.guestIndex, journal::encodedIndexOf(indexNumber, kAccountId));
        QVERIFY2(r.entry.guestName.startsWith(u"Müller Hans"_s), qPrintable(r.entry.guestName));
        QCOMPARE(r.entry.user, u"kasse1"_s);
        QCOMPARE(r.entry.accessLevel, u"Vollzugriff"_s);

        // Kind 5 with an end date reads as Spielpause with that date, and kind 3 with end '-'
        // reads as Selbstsperre without one. Creating, changing the phone and deleting leave both
        // states empty.
        const journal::BlockStatus spielpause{u"Spielpause"_s, QDate(2026, 12, 31), u"Wunsch des Gastes"_s};
        const journal::BlockStatus selbstsperre{u"Selbstsperre"_s, QDate(), u"Wunsch des Gastes"_s};
        if (write == u"block entry"_s) {
            QCOMPARE(r.entry.before, journal::BlockStatus{});
            QCOMPARE(r.entry.after, selbstsperre);
        } else if (write == u"block lift"_s) {
            QCOMPARE(r.entry.before, spielpause);
            QCOMPARE(r.entry.after, journal::BlockStatus{});
        } else {
            QVERIFY(r.entry.before.isEmpty());
            QVERIFY(r.entry.after.isEmpty());
        }
        // The chain of every month file still verifies after the entry was begun and then
        // completed.
        QVERIFY(journal::verify(journalFolder()).ok());
    }

    // Sending a change kept in the outbox is a write of its own, with its final outcome:
    // the server now takes it, held it already (the earlier reply was lost), refuses it,
    // or is still out of reach.
    void outboxSend_data() {
        QTest::addColumn<bool>("storedEarlier");
        QTest::addColumn<QString>("atFlush");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("waiting");
        QTest::newRow("sent now") << false << u"none"_s << int(JOutcome::Ok) << QString() << 0;
        QTest::newRow("held already")
            << true << u"none"_s << int(JOutcome::Ok) << u"Der Server hatte den Datensatz bereits."_s << 0;
        QTest::newRow("refused") << false << u"refused"_s << int(JOutcome::Refused)
                                 << u"ERROR nicht erlaubt"_s << 1;
        QTest::newRow("still unreachable") << false << u"lost"_s << int(JOutcome::InOutbox) << QString() << 1;
    }
    void outboxSend() {
        QFETCH(bool, storedEarlier);
        QFETCH(QString, atFlush);
        QFETCH(int, outcome);
        QFETCH(QString, text);
        QFETCH(int, waiting);

        Loaded g = createAndLoad();
        attachJournal();
        // From here on the store goes through the proxy, so the next addclientF meets the fault
        // set below.
        FaultProxy& proxy = throughProxy();
        // The upload after the delete: its reply lost, or it never reached the server.
        if (storedEarlier)
            proxy.add("addclientF", FaultProxy::Fault::DropAfter);
        else
            proxy.add("addclientF", FaultProxy::Fault::Instead, 503, "<html><body>down</body></html>");
        // Kind 2 is a general ban with the reason Randale. With its upload faulted, the change is
        // kept in the outbox and journaled as InOutbox.
        setBlock(g.fields, 2, u"-"_s, u"Randale"_s);
        QCOMPARE(change(g).result, Result::KeptInOutbox);

        // A 200 reply whose text is 'ERROR nicht erlaubt' counts as a refusal, and losing the
        // reply again leaves the change waiting.
        if (atFlush == u"refused"_s)
            proxy.add("addclientF", FaultProxy::Fault::Instead, 200, "ERROR nicht erlaubt", "text/plain");
        else if (atFlush == u"lost"_s)
            proxy.add("addclientF", FaultProxy::Fault::DropAfter);
        // waiting counts the changes left in the outbox: 0 once sent or already held, 1 after a
        // refusal or another lost reply.
        QCOMPARE(m_store->flushOutbox().waiting, waiting);

        const QList<journal::Record> all = records();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].entry.action, Action::BlockEntry);
        QCOMPARE(all[0].outcome(), JOutcome::InOutbox);
        const journal::Record& sent = all[1];
        QCOMPARE(sent.entry.action, Action::OutboxSend);
        QCOMPARE(int(sent.outcome()), outcome);
        // The outcome text is empty except when the server refused the record or already held it.
        QCOMPARE(sent.outcomeText(), text);
        QCOMPARE(sent.entry.guestIndex, g.encodedIndex);
        QCOMPARE(sent.entry.branchLabel, kBranchLabel);
        QVERIFY(sent.entry.before.isEmpty());
        // The send records only the state it sends, so before stays empty and after holds the ban.
        QCOMPARE(sent.entry.after.kind, u"Generelles Hausverbot"_s);
        QCOMPARE(sent.entry.after.reason, u"Randale"_s);
    }

    // A journal that cannot be written never stops a write or holds it up: the guest is
    // stored, changed and deleted, and the failure is told once.
    void unwritableJournal() {
        // The journal's folder is taken by a file: no line can be written (also as root).
        QVERIFY(test::putBytes(journalFolder(), "kein Ordner"));
        QStringList failures;
        // The Writer reports its failures through this handler, and the test collects them to
        // count them.
        m_journal->setFailureHandler([&](const QString& message) { failures << message; });
        attachJournal();

        QElapsedTimer timer;
        // The create, change and delete must all finish within five seconds even though no journal
        // line can be written.
        timer.start();
        GuestRecord fields = newGuest();
        GuestList guests;
        QCOMPARE(m_store->Create_Record(fields, guests, kBranch).result, Result::Created);
        Loaded g = loadFromServer();
        setBlock(g.fields, 3, u"-"_s, u"Wunsch"_s);
        QCOMPARE(change(g).result, Result::Changed);
        g = loadFromServer();
        QCOMPARE(m_store->Delete_Record(g.fields, g.encodedIndex, g.guests, kBranch).result, Result::Deleted);
        QVERIFY(serverLines().isEmpty());
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));

        // Three writes meet the broken journal, yet the failure is reported once and the writer
        // stays marked unhealthy.
        QCOMPARE(failures.size(), 1);
        QVERIFY(!failures.first().isEmpty());
        QVERIFY(!m_journal->healthy());
    }

    // An OASIS job is recorded with its kind and guest and whether the agent started;
    // the login's password never reaches the journal.
    void oasisJob_data() {
        QTest::addColumn<QString>("kind"); // empty: log in only
        QTest::addColumn<bool>("agentThere");
        QTest::addColumn<int>("outcome");
        QTest::newRow("block") << agentjob::kBlock << true << int(JOutcome::Ok);
        QTest::newRow("query") << agentjob::kQuery << true << int(JOutcome::Ok);
        QTest::newRow("log in only") << QString() << true << int(JOutcome::Ok);
        QTest::newRow("agent missing") << agentjob::kBlock << false << int(JOutcome::Failed);
    }
    void oasisJob() {
        QFETCH(QString, kind);
        QFETCH(bool, agentThere);
        QFETCH(int, outcome);

        const LocalFolders folders(m_local->path());
        OasisAgentJobFile job(folders, [](const QString&) { return true; });
        if (agentThere) {
            // With agentThere, the agent program is placed as a shell stub in the OASISM folder.
            // Without it the job's outcome is Failed.
            QVERIFY(QDir().mkpath(folders.file(u"OASISM")));
            QVERIFY(test::putBytes(job.agentProgram(), "#!/bin/sh\n"));
        }
        job.setJournal(m_journal.get(), [] {
            return OasisAgentJobFile::JournalBranch{kBranch, kBranchLabel, kAccountId};
        });
        GuestRecord guest = newGuest();
        setBlock(guest, 3, u"-"_s, u"Wunsch"_s);
        // The index number is set here so that the expected encoded index can be derived from it.
        guest[FieldIndex] = u"HMMrHsMr01061980He"_s;
        // Logging in only writes no guest data and sets no kind, so the entry carries
        // agentjob::kRun and no guest.
        if (!kind.isEmpty())
            job.Write_OASISData(guest);
        // The login carries the user hall1 and a password, and the loop at the end checks that
        // neither string reached any month file.
        job.Start_OASISAgent(OasisLogin{u"hall1"_s, u"0815"_s, u"Geheim-Passwort-42"_s},
                             u"https://oasis.test/"_s);
        if (!kind.isEmpty())
            job.setToDo(kind);

        const QList<journal::Record> all = records();
        QCOMPARE(all.size(), 1);
        const journal::Entry& e = all.first().entry;
        QCOMPARE(e.action, Action::OasisJob);
        QCOMPARE(e.detail, kind.isEmpty() ? agentjob::kRun : kind);
        QCOMPARE(int(all.first().outcome()), outcome);
        QCOMPARE(e.branchKey, kBranch);
        if (kind.isEmpty()) {
            QVERIFY(e.guestIndex.isEmpty());
            QVERIFY(e.guestName.isEmpty());
        } else {
            QCOMPARE(e.guestIndex, journal::encodedIndexOf(guest[FieldIndex], kAccountId));
            QVERIFY2(e.guestName.startsWith(u"Müller Hans"_s), qPrintable(e.guestName));
            QCOMPARE(e.after.kind, u"Selbstsperre"_s);
        }
        // Every month the journal holds is searched, not only kNow's.
        for (const QString& month : journal::months(journalFolder())) {
            const QByteArray bytes = test::fileBytes(journal::monthFile(journalFolder(), month));
            QVERIFY(!bytes.contains("Geheim-Passwort-42"));
            QVERIFY(!bytes.contains("hall1"));
        }
    }
};

QTEST_GUILESS_MAIN(TestJournalWrites)
#include "tst_journal_writes.moc"
