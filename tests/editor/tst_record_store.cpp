// Creating, changing and deleting guests against the reference data server, and the
// outbox that keeps a changed guest whose upload failed after its delete.

#include "core/dataserver.h"
#include "records/codec.h"
#include "records/editor_rules.h"
#include "records/record_store.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/server_fixture.h"
#include "tests/support/watched_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace korvalo;
using namespace korvalo::editor;
using korvalo::test::ServerFixture;
using korvalo::test::WatchedServer;
using Result = RecordStore::Result;

namespace {

// Each test runs against a fresh reference data server with account K4711 in folder demo and a
// RecordStore built on a temporary local folder, a fixed clock and a fixed sequence of key digits.
// The store talks through a WatchedServer wrapping the HTTP client, so a test can hook afterDelete
// to stop the server or remove the account between the delete and the upload of a change. Tests
// read back the server's branch data file and timestamp file, decoding each line with the
// account's key digit, and use the request log to prove what was sent. When the re-upload after a
// delete fails, the record goes to an outbox file and memory, and flushOutbox delivers it later,
// also from a new store.
const QString kAccountId = QStringLiteral("K4711");
const QString kFolder = QStringLiteral("demo");
const QString kBranch = QStringLiteral("AB12C");
const QString kDataFile = QStringLiteral("korvalo/DATA/demo/data/AB12C.ini");
const QString kStampFile = QStringLiteral("korvalo/DATA/demo/timestamp/AB12C.ini");
// Timestamps follow from this clock: kNow is stored as "10.06.2026%2014:30:05", one minute later
// as 14:31:05, and one hour later as 15:30:05.
const QDateTime kNow(QDate(2026, 6, 10), QTime(14, 30, 5));

// The editor's new guest with a passport as document.
GuestRecord newGuest() {
    GuestRecord r = test::newGuest();
    r[FieldDocument] = QStringLiteral("Reisepass");
    return r;
}

// Element 0 is the encoded index. Each later element is an encoded field whose first "-" section
// changeKeepsIndexNumber reads as its key.
QStringList codeFields(const QString& recordLine) {
    return recordLine.split(QStringLiteral("---"));
}

} // namespace

// Every member is rebuilt per test in init, so no server, outbox or clock state carries over from
// one test to the next.
class TestRecordStore : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<QTemporaryDir> m_local;
    std::unique_ptr<HttpDataServer> m_http;
    // The store sends every request through this wrapper, which is what gives tests the
    // afterDelete hook.
    std::unique_ptr<WatchedServer> m_hooked;
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<SequenceKeyDigits> m_keys;
    std::unique_ptr<RecordStore> m_store;
    // Counts markers so that each settle request has a path not seen before in the log.
    int m_markers = 0;

    AccountConfig account() const { return AccountConfig{m_server->base(), kAccountId, kFolder}; }
    // Builds a store on the same local folder each time, so a new store sees an outbox file left
    // by an earlier one; this is how a restart is simulated.
    std::unique_ptr<RecordStore> makeStore() {
        return std::make_unique<RecordStore>(*m_hooked, account(), LocalFolders(m_local->path()), *m_clock,
                                             *m_keys);
    }
    QString outboxFile() const { return LocalFolders(m_local->path()).outboxIni(); }

    // A missing or empty data file gives an empty list, because empty parts are skipped.
    QStringList serverLines() const {
        const QString text = QString::fromLatin1(m_server->readFile(kDataFile));
        return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // If either the decoding or the splitting fails, the result is an empty record, which makes
    // field comparisons fail visibly.
    GuestRecord decoded(const QString& recordLine) const {
        const std::optional<QString> list =
            Decode_RecordLine(QStringView(recordLine), accountKeyDigit(kAccountId));
        if (!list)
            return {};
        return splitListLine(*list).value_or(GuestRecord{});
    }
    // Every request so far has reached the server's log once a marker request has.
    QByteArray settledLog() {
        const QByteArray marker = "korvalo/settled" + QByteArray::number(++m_markers);
        m_http->Get_Text(m_server->url(marker));
        // QtTest's check macros return void on failure, so they are wrapped in a lambda to be
        // usable inside a function that returns a value.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(m_server->log().contains(marker), 5000); }();
        return m_server->log();
    }
    // Emptying accounts.ini makes the server refuse K4711's requests, which is how the tests
    // produce refused uploads and deletes.
    void removeAccount() { QVERIFY(m_server->writeFile(QStringLiteral("accounts.ini"), QByteArray())); }
    void restoreAccount() { QVERIFY(m_server->addAccount(kAccountId, kFolder)); }

    // A stored guest as the window holds it after loading: fields and encoded index.
    struct Loaded {
        GuestRecord fields;
        QString encodedIndex;
        QStringList guests;
    };
    // Creates the test guest and rebuilds it the way the editor would hold it. The index code is
    // taken from field 0 of the stored line, the fields are decoded and unescaped, and the
    // empty-value placeholder is stripped from the house number.
    Loaded createAndLoad() {
        Loaded loaded;
        GuestRecord fields = newGuest();
        const RecordStore::Outcome created = m_store->Create_Record(fields, loaded.guests, kBranch);
        [&] { QCOMPARE(created.result, Result::Created); }();
        const QStringList lines = serverLines();
        [&] { QCOMPARE(lines.size(), 1); }();
        // value(0) avoids a crash when the QCOMPARE above has already failed.
        loaded.encodedIndex = codeFields(lines.value(0)).value(0);
        loaded.fields = decoded(lines.value(0));
        Unescape_Fields(loaded.fields);
        loaded.fields[FieldHouseNumber].remove(kEmptyPlaceholder);
        return loaded;
    }

private Q_SLOTS:
    // A new server process is started for each test, so logs and files begin empty.
    void init() {
        m_server = std::make_unique<ServerFixture>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        QVERIFY(m_server->addAccount(kAccountId, kFolder));
        m_local = std::make_unique<QTemporaryDir>();
        m_http = std::make_unique<HttpDataServer>(HttpSettings{2000, 5000});
        m_hooked = std::make_unique<WatchedServer>(*m_http);
        m_clock = std::make_unique<FixedClock>(kNow);
        m_keys = std::make_unique<SequenceKeyDigits>(std::initializer_list<int>{1, 2, 3, 4, 5, 6, 7, 8, 9});
        m_store = makeStore();
    }
    // Torn down in dependency order: the store refers to the wrapper, the wrapper to the client,
    // and the client uses the server.
    void cleanup() {
        m_store.reset();
        m_hooked.reset();
        m_http.reset();
        m_server.reset();
        m_local.reset();
    }

    // Empty postcode, town and street travel as "xy", a one-character house number
    // with "xy"; the editor shows them as typed again.
    void createWithEmptyOptionalFields() {
        GuestRecord fields = newGuest();
        fields[FieldPostcode].clear();
        fields[FieldTown].clear();
        fields[FieldStreet].clear();
        fields[FieldHouseNumber] = QStringLiteral("5");
        QStringList guests;
        const RecordStore::Outcome o = m_store->Create_Record(fields, guests, kBranch);
        QCOMPARE(o.result, Result::Created);
        QCOMPARE(o.message, kCreatedOnServer);
        QVERIFY(o.searchPromptReset);

        // Create_Record fills the index field of the caller's record and restores the other fields
        // as typed.
        QCOMPARE(fields[FieldIndex], QStringLiteral("HMMrHsMr01061980He"));
        QCOMPARE(fields[FieldPostcode], QString());
        QCOMPARE(fields[FieldTown], QString());
        QCOMPARE(fields[FieldStreet], QString());
        QCOMPARE(fields[FieldHouseNumber], QStringLiteral("5"));
        QCOMPARE(fields[FieldFamilyName], QStringLiteral("Müller"));

        const QStringList lines = serverLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(o.encodedIndex, codeFields(lines[0]).value(0));
        const GuestRecord stored = decoded(lines[0]);
        QCOMPARE(stored[FieldPostcode], kEmptyPlaceholder);
        QCOMPARE(stored[FieldTown], kEmptyPlaceholder);
        QCOMPARE(stored[FieldStreet], kEmptyPlaceholder);
        QCOMPARE(stored[FieldHouseNumber], QStringLiteral("5xy"));
        QCOMPARE(stored[FieldFamilyName], QStringLiteral("Müller"));
        QCOMPARE(stored[FieldDocument], QStringLiteral("Reisepass"));
        // The status combines the clock's date, the branch and 0.
        QCOMPARE(stored[FieldStatus], QStringLiteral("10.06.2026;AB12C;0"));

        // The guest list gets the line the branch load would give.
        QCOMPARE(guests, QStringList{*Decode_RecordLine(QStringView(lines[0]), accountKeyDigit(kAccountId))});
        // The stamp file holds the clock's time, with its space sent as %20.
        QCOMPARE(m_server->readFile(kStampFile), QByteArray("10.06.2026%2014:30:05"));
    }

    void internalContact() {
        GuestRecord fields = newGuest();
        fields[FieldBirthDate].clear();
        fields[FieldBirthplace].clear();
        // Both birth date and birthplace are empty here, so checkCreate asks the operator before a
        // create.
        QCOMPARE(checkCreate(kBranch, fields), CreateStart::AskInternalContact);
        Make_InternalContact(fields, m_clock->today()); // the operator said Yes
        QStringList guests;
        QCOMPARE(m_store->Create_Record(fields, guests, kBranch).result, Result::Created);
        const GuestRecord stored = decoded(serverLines().value(0));
        QCOMPARE(stored[FieldBirthplace], kInternal);
        QCOMPARE(stored[FieldBirthName], kInternal);
        QCOMPARE(stored[FieldBirthDate], QStringLiteral("10.06.2026"));
    }

    void duplicateSendsNothing() {
        // The listed line's first field wraps the same index this guest gets, so the store finds a
        // duplicate without sending anything.
        QStringList guests = {QStringLiteral("XHMMrHsMr01061980He08HeMtX---Andere---")};
        GuestRecord fields = newGuest();
        const RecordStore::Outcome o = m_store->Create_Record(fields, guests, kBranch);
        QCOMPARE(o.result, Result::Duplicate);
        QCOMPARE(o.message, kDuplicate);
        QCOMPARE(guests.size(), 1);
        // Reading the log after a marker ensures that the absence of addclientF is not just log
        // lag.
        QVERIFY(!settledLog().contains("addclientF"));
        QVERIFY(!m_server->fileExists(kDataFile));
        QCOMPARE(fields[FieldFamilyName], QStringLiteral("Müller")); // the editor shows letters again
    }

    void createRefused() {
        removeAccount();
        GuestRecord fields = newGuest();
        QStringList guests;
        const RecordStore::Outcome o = m_store->Create_Record(fields, guests, kBranch);
        QCOMPARE(o.result, Result::UploadFailed);
        QCOMPARE(o.message, kUploadFailed);
        QVERIFY(guests.isEmpty());
        QCOMPARE(fields[FieldFamilyName], QStringLiteral("Müller"));
        // The create failed before any delete happened, so nothing is queued for a retry.
        QCOMPARE(m_store->pendingCount(), 0); // nothing was deleted, nothing waits
    }

    // A change deletes and stores again: one line, the same index code, new key digits.
    void changeKeepsIndexNumber() {
        Loaded g = createAndLoad();
        const QString before = serverLines().value(0);
        g.fields[FieldPhone] = QStringLiteral("Cola");
        // The "unknown" document choice is stored as an empty field, as checked below.
        g.fields[FieldDocument] = *documentField(kDocumentUnknown);
        // Moving the clock one minute ahead shows that the stamp is written again on a change.
        m_clock->set(kNow.addSecs(60));

        const RecordStore::Outcome o = m_store->Change_Record(g.fields, g.encodedIndex, g.guests, kBranch);
        QCOMPARE(o.result, Result::Changed);
        QCOMPARE(o.message, kChanged);
        QCOMPARE(o.encodedIndex, g.encodedIndex);

        const QStringList lines = serverLines();
        QCOMPARE(lines.size(), 1);
        const QStringList oldCodes = codeFields(before);
        const QStringList newCodes = codeFields(lines[0]);
        QCOMPARE(newCodes[0], oldCodes[0]);
        // Starts at 1 because field 0 is the index code, which must stay equal; every other field
        // must get a new key.
        for (int i = 1; i < kGuestFieldCount; ++i) {
            const QString oldKey = oldCodes[i].section(u'-', 0, 0);
            const QString newKey = newCodes[i].section(u'-', 0, 0);
            QVERIFY2(oldKey != newKey, qPrintable(QStringLiteral("field %1").arg(i)));
        }
        const GuestRecord stored = decoded(lines[0]);
        QCOMPARE(stored[FieldIndex], g.fields[FieldIndex]);
        QCOMPARE(stored[FieldPhone], QStringLiteral("Cola"));
        QCOMPARE(stored[FieldDocument], QString());
        QCOMPARE(g.guests.size(), 1);
        QVERIFY(g.guests[0].contains(QStringLiteral("---Cola---")));
        QCOMPARE(m_server->readFile(kStampFile), QByteArray("10.06.2026%2014:31:05"));
    }

    // Whatever would stop the upload is found before the delete.
    void changeCheckedBeforeDelete() {
        Loaded g = createAndLoad();
        GuestRecord missing = g.fields;
        missing[FieldBirthplace].clear();
        QCOMPARE(m_store->Change_Record(missing, g.encodedIndex, g.guests, kBranch).result,
                 Result::MissingInput);

        QStringList withOther = g.guests;
        // A second listed guest with the same index, wrapped in markers like a stored line, makes
        // the change a duplicate.
        withOther << QStringLiteral("Z") + g.fields[FieldIndex] + QStringLiteral("Z---Andere---");
        GuestRecord fields = g.fields;
        QCOMPARE(m_store->Change_Record(fields, g.encodedIndex, withOther, kBranch).result,
                 Result::Duplicate);

        // Neither refusal may have sent a delete, so the stored line is still there.
        QVERIFY(!settledLog().contains("delclientF"));
        QCOMPARE(serverLines().size(), 1);
    }

    void deleteRecord() {
        Loaded g = createAndLoad();
        const RecordStore::Outcome o = m_store->Delete_Record(g.fields, g.encodedIndex, g.guests, kBranch);
        QCOMPARE(o.result, Result::Deleted);
        QCOMPARE(o.message, kDeletedOnServer);
        QVERIFY(serverLines().isEmpty());
        QVERIFY(g.guests.isEmpty());

        // After the account is removed, the delete request is refused and reported as such.
        removeAccount();
        QCOMPARE(m_store->Delete_Record(g.fields, g.encodedIndex, g.guests, kBranch).result,
                 Result::DeleteFailed);
    }

    // The server refuses or cannot be reached right after the delete of a change: the
    // guest waits in the outbox, stays in the list, and reaches the server with the
    // next flush, also after a restart.
    void uploadFailsAfterDelete_data() {
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("server refuses") << false;
        QTest::newRow("server unreachable") << true;
    }
    void uploadFailsAfterDelete() {
        QFETCH(bool, unreachable);
        Loaded g = createAndLoad();
        g.fields[FieldBlockReason] = QStringLiteral("Randale");
        g.fields[FieldStatus] = QStringLiteral("10.06.2026;AB12C;2;-");
        // Runs after the delete request and before the upload, so the guest is already gone from
        // the server when the upload fails.
        m_hooked->afterDelete = [&] {
            if (unreachable)
                m_server->stop();
            else
                removeAccount();
        };
        const RecordStore::Outcome o = m_store->Change_Record(g.fields, g.encodedIndex, g.guests, kBranch);
        QCOMPARE(o.result, Result::KeptInOutbox);
        QCOMPARE(o.message, kKeptInOutbox);
        // With the server stopped the data file may not be checked through lines, so a missing
        // file counts as zero lines.
        QCOMPARE(m_server->fileExists(kDataFile) ? serverLines().size() : 0, 0);

        // Still listed, with its block.
        QCOMPARE(g.guests.size(), 1);
        QVERIFY(g.guests[0].endsWith(QStringLiteral("---Randale---10.06.2026;AB12C;2;----")));
        // The waiting guest is offered both as pending lines and merged into a freshly loaded,
        // empty list.
        QCOMPARE(m_store->pendingListLines(kBranch), g.guests);
        QStringList loadedFromServer; // what a branch load finds now
        m_store->mergePending(loadedFromServer, kBranch);
        QCOMPARE(loadedFromServer, g.guests);

        QFile outbox(outboxFile());
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        const QByteArray kept = outbox.readAll();
        // The outbox holds exactly one CRLF-terminated line: the branch, a semicolon, the encoded
        // index, then the fields.
        QVERIFY(kept.startsWith("AB12C;" + g.encodedIndex.toLatin1() + "---"));
        QVERIFY(kept.endsWith("\r\n"));
        QCOMPARE(kept.count("\r\n"), 1);

        // Still failing: nothing leaves the outbox.
        const RecordStore::FlushResult stillDown = m_store->flushOutbox(kBranch);
        QCOMPARE(stillDown.sent, 0);
        QCOMPARE(stillDown.waiting, 1);
        // The flush reports whether the server could not be reached at all, as opposed to refusing
        // the upload.
        QCOMPARE(stillDown.unreachable, unreachable);
        QCOMPARE(m_store->pendingCount(), 1);

        // Back again; the program was restarted meanwhile.
        if (unreachable)
            QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        else
            restoreAccount();
        // The store is destroyed and a new one is built on the same folder; the clock moves one
        // hour ahead, so the stamp shows the flush time 15:30:05.
        m_store.reset();
        m_clock->set(kNow.addSecs(3600));
        m_store = makeStore();
        // Flushing without a branch still sends the entry stored for AB12C.
        const RecordStore::FlushResult sent = m_store->flushOutbox();
        QCOMPARE(sent.sent, 1);
        QCOMPARE(sent.waiting, 0);
        QVERIFY(sent.written);

        const QStringList lines = serverLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(codeFields(lines[0]).value(0), g.encodedIndex);
        const GuestRecord stored = decoded(lines[0]);
        QCOMPARE(stored[FieldStatus], QStringLiteral("10.06.2026;AB12C;2;-"));
        QCOMPARE(stored[FieldBlockReason], QStringLiteral("Randale"));
        QCOMPARE(m_server->readFile(kStampFile), QByteArray("10.06.2026%2015:30:05"));
        QCOMPARE(m_store->pendingCount(), 0);
        QVERIFY(m_store->pendingListLines(kBranch).isEmpty());

        // A second flush sends nothing more.
        QCOMPARE(m_store->flushOutbox().sent, 0);
        QCOMPARE(serverLines().size(), 1);
    }

    // The outbox file cannot be written (a folder stands in its place): the change is
    // held in memory, the outcome says so, and the next flush still delivers it.
    void outboxNotWritable() {
        Loaded g = createAndLoad();
        // A folder at the outbox path stops the file from being opened for writing.
        QVERIFY(QDir().mkpath(outboxFile()));
        g.fields[FieldPhone] = QStringLiteral("Tee");
        m_hooked->afterDelete = [&] { m_server->stop(); };
        const RecordStore::Outcome o = m_store->Change_Record(g.fields, g.encodedIndex, g.guests, kBranch);
        QCOMPARE(o.result, Result::OutboxNotWritten);
        QCOMPARE(o.message, kOutboxNotWritten);
        QCOMPARE(m_store->pendingListLines(kBranch).size(), 1);

        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        // The same store delivers the entry it held in memory; the folder at the outbox path is
        // left as it was.
        const RecordStore::FlushResult sent = m_store->flushOutbox(kBranch);
        QCOMPARE(sent.sent, 1);
        QCOMPARE(decoded(serverLines().value(0))[FieldPhone], QStringLiteral("Tee"));
        QCOMPARE(m_store->pendingCount(), 0);
        QVERIFY(QFileInfo(outboxFile()).isDir());
    }

    // An entry the server keeps refusing stays; deleting that guest drops it.
    void deletingDropsWaitingEntry() {
        Loaded g = createAndLoad();
        QVERIFY(m_store->Delete_Record(g.fields, g.encodedIndex, g.guests, kBranch).succeeded());
        QFile outbox(outboxFile());
        QVERIFY(outbox.open(QIODevice::WriteOnly));
        // A line with too few fields, written straight into the outbox so the server refuses it on
        // every flush.
        outbox.write("AB12C;" + g.encodedIndex.toLatin1() + "---50-51\r\n"); // too few fields: refused
        outbox.close();

        QCOMPARE(m_store->flushOutbox(kBranch).waiting, 1);
        // The guest is already gone from the server, yet the second delete succeeds and drops the
        // waiting entry.
        QVERIFY(m_store->Delete_Record(g.fields, g.encodedIndex, g.guests, kBranch).succeeded());
        QCOMPARE(m_store->pendingCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_record_store.moc"
