// Creating, changing and deleting guests against the reference data server, and the
// outbox that keeps a changed guest whose upload failed after its delete.

#include "core/key_digit_source.h"
#include "io/http_data_server.h"
#include "io/profile_store.h"
#include "records/codec.h"
#include "records/editor_rules.h"
#include "records/record_store.h"
#include "testkit/guest_fixture.h"
#include "testkit/server_fixture.h"
#include "tests/support/fault_proxy.h"
#include "tests/support/watched_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace korvalo;
using namespace Qt::StringLiterals;
using namespace korvalo::editor;
using korvalo::test::FaultProxy;
using korvalo::test::ServerFixture;
using korvalo::test::WatchedServer;
using Result = RecordStore::Result;

namespace {

const QString kAccountId = QStringLiteral("K4711");
const QString kFolder = QStringLiteral("demo");
const QString kBranch = QStringLiteral("AB12C");
const QString kDataFile = QStringLiteral("korvalo/DATA/demo/data/AB12C.ini");
const QString kStampFile = QStringLiteral("korvalo/DATA/demo/timestamp/AB12C.ini");
const QDateTime kNow(QDate(2026, 6, 10), QTime(14, 30, 5));

// The editor's new guest with a passport as document.
GuestRecord newGuest() {
    GuestRecord r = test::newGuest();
    r[FieldDocument] = QStringLiteral("Reisepass");
    return r;
}

QStringList codeFields(const QString& recordLine) {
    return recordLine.split(QStringLiteral("---"));
}

// The window keeps when it downloaded a branch's data; a change compares the server's
// time stamp with it.
void markDownloaded(const QString& localRoot, const QDateTime& at) {
    ProfileStore::Write_Profile(LocalFolders(localRoot).svrIni(), u"temp"_s, u"timestamp"_s + kBranch,
                                formatDateTime(at));
}

} // namespace

class TestRecordStore : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<QTemporaryDir> m_local;
    std::unique_ptr<HttpDataServer> m_http;
    std::unique_ptr<WatchedServer> m_hooked;
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<SequenceKeyDigits> m_keys;
    std::unique_ptr<RecordStore> m_store;
    std::unique_ptr<FaultProxy> m_proxy;
    int m_markers = 0;

    AccountConfig account() const { return AccountConfig{m_server->base(), kAccountId, kFolder}; }
    std::unique_ptr<RecordStore> makeStore() {
        return std::make_unique<RecordStore>(*m_hooked, account(), LocalFolders(m_local->path()), *m_clock,
                                             *m_keys);
    }
    QString outboxFile() const { return LocalFolders(m_local->path()).outboxIni(); }
    // From now on the store reaches the server through a proxy that fails as told.
    FaultProxy& throughProxy() {
        m_proxy = std::make_unique<FaultProxy>(m_server->base().toLatin1());
        [&] { QVERIFY(m_proxy->isListening()); }();
        m_store = std::make_unique<RecordStore>(
            *m_hooked, AccountConfig{QString::fromLatin1(m_proxy->base()), kAccountId, kFolder},
            LocalFolders(m_local->path()), *m_clock, *m_keys);
        return *m_proxy;
    }

    QStringList serverLines() const {
        const QString text = QString::fromLatin1(m_server->readFile(kDataFile));
        return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    GuestRecord decoded(const QString& recordLine) const {
        const std::optional<DecodedGuest> guest =
            Decode_RecordLine(QStringView(recordLine), accountKeyDigit(kAccountId));
        return guest ? guest->record() : GuestRecord{};
    }
    // Every request so far has reached the server's log once a marker request has.
    QByteArray settledLog() {
        const QByteArray marker = "korvalo/settled" + QByteArray::number(++m_markers);
        m_http->Get_Text(m_server->url(marker));
        [&] { QTRY_VERIFY_WITH_TIMEOUT(m_server->log().contains(marker), 5000); }();
        return m_server->log();
    }
    void removeAccount() { QVERIFY(m_server->writeFile(QStringLiteral("accounts.ini"), QByteArray())); }
    void restoreAccount() { QVERIFY(m_server->addAccount(kAccountId, kFolder)); }

    // A stored guest as the window holds it after loading: fields, encoded index and
    // the guest as listed.
    struct Loaded {
        GuestRecord fields;
        QString encodedIndex;
        GuestList guests;
        DecodedGuest guest;
    };
    Loaded createAndLoad() {
        Loaded loaded;
        GuestRecord fields = newGuest();
        const RecordStore::Outcome created = m_store->Create_Record(fields, loaded.guests, kBranch);
        [&] { QCOMPARE(created.result, Result::Created); }();
        const QStringList lines = serverLines();
        [&] { QCOMPARE(lines.size(), 1); }();
        loaded.encodedIndex = codeFields(lines.value(0)).value(0);
        loaded.guest = *Decode_RecordLine(QStringView(lines.value(0)), accountKeyDigit(kAccountId));
        loaded.fields = loaded.guest.record();
        Unescape_Fields(loaded.fields);
        loaded.fields[FieldHouseNumber].remove(kEmptyPlaceholder);
        markDownloaded(m_local->path(), m_clock->now());
        return loaded;
    }
    RecordStore::Outcome change(Loaded& g) {
        return m_store->Change_Record(g.fields, g.encodedIndex, g.guest, g.guests, kBranch);
    }

private Q_SLOTS:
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
    void cleanup() {
        m_store.reset();
        m_proxy.reset();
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
        GuestList guests;
        const RecordStore::Outcome o = m_store->Create_Record(fields, guests, kBranch);
        QCOMPARE(o.result, Result::Created);
        QCOMPARE(o.message, kCreatedOnServer);
        QVERIFY(o.searchPromptReset);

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
        QCOMPARE(stored[FieldStatus], QStringLiteral("10.06.2026;AB12C;0"));

        // The guest list gets the line the branch load would give.
        QCOMPARE(guests, GuestList{*Decode_RecordLine(QStringView(lines[0]), accountKeyDigit(kAccountId))});
        QCOMPARE(m_server->readFile(kStampFile), QByteArray("10.06.2026%2014:30:05"));
    }

    void internalContact() {
        GuestRecord fields = newGuest();
        fields[FieldBirthDate].clear();
        fields[FieldBirthplace].clear();
        QCOMPARE(checkCreate(kBranch, fields), CreateStart::AskInternalContact);
        Make_InternalContact(fields, m_clock->today()); // the operator said Yes
        GuestList guests;
        QCOMPARE(m_store->Create_Record(fields, guests, kBranch).result, Result::Created);
        const GuestRecord stored = decoded(serverLines().value(0));
        QCOMPARE(stored[FieldBirthplace], kInternal);
        QCOMPARE(stored[FieldBirthName], kInternal);
        QCOMPARE(stored[FieldBirthDate], QStringLiteral("10.06.2026"));
    }

    void duplicateSendsNothing() {
        GuestRecord other;
        other[FieldIndex] = QStringLiteral("XHMMrHsMr01061980He08HeMtX");
        other[FieldFamilyName] = QStringLiteral("Andere");
        GuestList guests = {DecodedGuest(other)};
        GuestRecord fields = newGuest();
        const RecordStore::Outcome o = m_store->Create_Record(fields, guests, kBranch);
        QCOMPARE(o.result, Result::Duplicate);
        QCOMPARE(o.message, kDuplicate);
        QCOMPARE(guests.size(), 1);
        QVERIFY(!settledLog().contains("addclientF"));
        QVERIFY(!m_server->fileExists(kDataFile));
        QCOMPARE(fields[FieldFamilyName], QStringLiteral("Müller")); // the editor shows letters again
    }

    // The server refuses: its text is shown, nothing is kept, the form keeps its data.
    void createRefused() {
        removeAccount();
        GuestRecord fields = newGuest();
        GuestList guests;
        const RecordStore::Outcome o = m_store->Create_Record(fields, guests, kBranch);
        QCOMPARE(o.result, Result::Refused);
        QVERIFY2(o.message.startsWith(u"Der Server hat den Datensatz nicht gespeichert: \"ERROR"_s),
                 qPrintable(o.message));
        QVERIFY(guests.isEmpty());
        QCOMPARE(fields[FieldFamilyName], QStringLiteral("Müller"));
        QCOMPARE(m_store->pendingCount(), 0); // nothing was deleted, nothing waits
    }

    // The server stores the new guest but its reply is lost: the guest waits here, and
    // sending again finds it on the server and stores nothing twice, also after a restart.
    void createReplyLost() {
        m_hooked->replyLost = "addclientF.cgi";
        GuestRecord fields = newGuest();
        GuestList guests;
        const RecordStore::Outcome o = m_store->Create_Record(fields, guests, kBranch);
        QCOMPARE(o.result, Result::KeptInOutbox);
        QCOMPARE(guests.size(), 1);
        QCOMPARE(serverLines().size(), 1);
        QCOMPARE(m_store->pendingGuests(kBranch), guests);

        m_store = makeStore();
        const RecordStore::FlushResult sent = m_store->flushOutbox();
        QCOMPARE(sent.sent, 1);
        QCOMPARE(sent.waiting, 0);
        QCOMPARE(serverLines().size(), 1);
        QCOMPARE(m_hooked->count("addclientF.cgi"), 1);
        QCOMPARE(m_store->pendingCount(), 0);
        // Trying to store the same guest again is a duplicate.
        GuestRecord again = newGuest();
        QCOMPARE(m_store->Create_Record(again, guests, kBranch).result, Result::Duplicate);
    }

    // A change deletes and stores again: one line, the same index code, new key digits.
    void changeKeepsIndexNumber() {
        Loaded g = createAndLoad();
        const QString before = serverLines().value(0);
        g.fields[FieldPhone] = QStringLiteral("Cola");
        g.fields[FieldDocument] = *documentField(kDocumentUnknown);
        m_clock->set(kNow.addSecs(60));

        const qsizetype requestsBefore = m_hooked->requests.size();
        const RecordStore::Outcome o = change(g);
        QCOMPARE(o.result, Result::Changed);
        QCOMPARE(o.message, kChanged);
        QCOMPARE(o.encodedIndex, g.encodedIndex);
        // Each request once: the branch's time stamp (not newer than the download: no
        // more is read), the delete, the upload, one time stamp.
        QStringList scripts;
        for (const QByteArray& address : m_hooked->requests.sliced(requestsBefore))
            scripts << QString::fromLatin1(
                           address.first(address.contains('?') ? address.indexOf('?') : address.size()))
                           .section(u'/', -2);
        QCOMPARE(scripts, QStringList({u"timestamp/AB12C.ini"_s, u"DATA/delclientF.cgi"_s,
                                       u"DATA/addclientF.cgi"_s, u"DATA/timestampF.cgi"_s}));

        const QStringList lines = serverLines();
        QCOMPARE(lines.size(), 1);
        const QStringList oldCodes = codeFields(before);
        const QStringList newCodes = codeFields(lines[0]);
        QCOMPARE(newCodes[0], oldCodes[0]);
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
        QCOMPARE(g.guests[0].field(FieldPhone), QStringLiteral("Cola"));
        QCOMPARE(m_server->readFile(kStampFile), QByteArray("10.06.2026%2014:31:05"));
    }

    // Whatever would stop the upload is found before the delete: missing input, a
    // duplicate index number, a record line too long for the server.
    void changeCheckedBeforeDelete() {
        Loaded g = createAndLoad();
        GuestRecord missing = g.fields;
        missing[FieldBirthplace].clear();
        QCOMPARE(m_store->Change_Record(missing, g.encodedIndex, g.guest, g.guests, kBranch).result,
                 Result::MissingInput);

        GuestList withOther = g.guests;
        GuestRecord other;
        other[FieldIndex] = QStringLiteral("Z") + g.fields[FieldIndex] + QStringLiteral("Z");
        other[FieldFamilyName] = QStringLiteral("Andere");
        withOther << DecodedGuest(other);
        GuestRecord fields = g.fields;
        QCOMPARE(m_store->Change_Record(fields, g.encodedIndex, g.guest, withOther, kBranch).result,
                 Result::Duplicate);

        GuestRecord longNote = g.fields;
        longNote[FieldPhone] = QString(3000, u'x');
        const RecordStore::Outcome tooLong =
            m_store->Change_Record(longNote, g.encodedIndex, g.guest, g.guests, kBranch);
        QCOMPARE(tooLong.result, Result::TooLong);
        QCOMPARE(tooLong.message, kRecordTooLong);
        QCOMPARE(longNote[FieldPhone], QString(3000, u'x')); // the form keeps the input

        QVERIFY(!settledLog().contains("delclientF"));
        QCOMPARE(serverLines().size(), 1);
        QCOMPARE(m_store->pendingCount(), 0);

        // Creating checks the same limit and sends nothing.
        GuestRecord big = newGuest();
        big[FieldFamilyName] = QStringLiteral("Zett");
        big[FieldPhone] = QString(3000, u'y');
        GuestList none;
        QCOMPARE(m_store->Create_Record(big, none, kBranch).result, Result::TooLong);
        QCOMPARE(m_hooked->count("addclientF.cgi"), 1); // the first guest only
    }

    // The limit is that of the server: a line just within it is stored.
    void longestRecordLineIsStored() {
        Loaded g = createAndLoad();
        int length = 100;
        for (int step = 1024; step > 0; step /= 2) {
            GuestRecord probe = g.fields;
            probe[FieldPhone] = QString(length + step, u'x');
            Fill_EmptyFields(probe);
            Escape_Fields(probe);
            SequenceKeyDigits keys{9};
            const QString line = Encode_Record(probe, kAccountId, kBranch, m_clock->today(), keys).recordLine;
            if (m_store->fitsServer(kBranch, line))
                length += step;
        }
        g.fields[FieldPhone] = QString(length, u'x');
        m_keys = std::make_unique<SequenceKeyDigits>(std::initializer_list<int>{9});
        m_store = makeStore();
        const RecordStore::Outcome o = change(g);
        QCOMPARE(o.result, Result::Changed);
        QCOMPARE(decoded(serverLines().value(0))[FieldPhone].size(), length);
    }

    void deleteRecord() {
        Loaded g = createAndLoad();
        const RecordStore::Outcome o = m_store->Delete_Record(g.fields, g.encodedIndex, g.guests, kBranch);
        QCOMPARE(o.result, Result::Deleted);
        QCOMPARE(o.message, kDeletedOnServer);
        QVERIFY(serverLines().isEmpty());
        QVERIFY(g.guests.isEmpty());

        removeAccount();
        QCOMPARE(m_store->Delete_Record(g.fields, g.encodedIndex, g.guests, kBranch).result,
                 Result::DeleteFailed);
    }

    // The server cannot be reached right after the delete of a change, or takes the
    // upload but its reply is lost: the guest waits in the outbox, stays in the list,
    // and reaches the server once with the next flush, also after a restart.
    void uploadFailsAfterDelete_data() {
        QTest::addColumn<bool>("replyLost");
        QTest::newRow("server unreachable") << false;
        QTest::newRow("reply lost after storing") << true;
    }
    void uploadFailsAfterDelete() {
        QFETCH(bool, replyLost);
        Loaded g = createAndLoad();
        g.fields[FieldBlockReason] = QStringLiteral("Randale");
        g.fields[FieldStatus] = QStringLiteral("10.06.2026;AB12C;2;-");
        if (replyLost)
            m_hooked->replyLost = "addclientF.cgi";
        else
            m_hooked->afterDelete = [&] { m_server->stop(); };
        const RecordStore::Outcome o = change(g);
        QCOMPARE(o.result, Result::KeptInOutbox);
        QCOMPARE(o.message, kKeptInOutbox);
        QCOMPARE(serverLines().size(), replyLost ? 1 : 0);

        // Still listed, with its block.
        QCOMPARE(g.guests.size(), 1);
        QCOMPARE(g.guests[0].field(FieldStatus), QStringLiteral("10.06.2026;AB12C;2;-"));
        QCOMPARE(m_store->pendingGuests(kBranch), g.guests);
        GuestList loadedFromServer; // what a branch load finds now
        m_store->mergePending(loadedFromServer, kBranch);
        QCOMPARE(loadedFromServer, g.guests);

        QFile outbox(outboxFile());
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        const QByteArray kept = outbox.readAll();
        QVERIFY(kept.startsWith("AB12C;" + g.encodedIndex.toLatin1() + "---"));
        QVERIFY(kept.endsWith("\r\n"));
        QCOMPARE(kept.count("\r\n"), 1);

        if (!replyLost) {
            // Still down: nothing leaves the outbox.
            const RecordStore::FlushResult stillDown = m_store->flushOutbox(kBranch);
            QCOMPARE(stillDown.sent, 0);
            QCOMPARE(stillDown.waiting, 1);
            QVERIFY(stillDown.unreachable);
            QCOMPARE(m_store->pendingCount(), 1);
            QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        }
        // Back again; the program was restarted meanwhile.
        m_store.reset();
        m_clock->set(kNow.addSecs(3600));
        m_store = makeStore();
        const RecordStore::FlushResult sent = m_store->flushOutbox();
        QCOMPARE(sent.sent, 1);
        QCOMPARE(sent.waiting, 0);
        QVERIFY(sent.written);
        QVERIFY(sent.problems.isEmpty());

        const QStringList lines = serverLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(codeFields(lines[0]).value(0), g.encodedIndex);
        const GuestRecord stored = decoded(lines[0]);
        QCOMPARE(stored[FieldStatus], QStringLiteral("10.06.2026;AB12C;2;-"));
        QCOMPARE(stored[FieldBlockReason], QStringLiteral("Randale"));
        QCOMPARE(m_server->readFile(kStampFile), QByteArray("10.06.2026%2015:30:05"));
        QCOMPARE(m_store->pendingCount(), 0);
        QVERIFY(m_store->pendingGuests(kBranch).isEmpty());

        // A second flush sends nothing more.
        QCOMPARE(m_store->flushOutbox().sent, 0);
        QCOMPARE(serverLines().size(), 1);
    }

    // The server refuses the upload after the delete of a change: the server's text is
    // shown, the change is kept here and listed, and it is not sent again by itself.
    void uploadRefusedAfterDelete() {
        Loaded g = createAndLoad();
        g.fields[FieldPhone] = QStringLiteral("Tee");
        m_hooked->afterDelete = [&] { m_hooked->refuseUploads = true; };
        const RecordStore::Outcome o = change(g);
        QCOMPARE(o.result, Result::RefusedKept);
        QVERIFY2(o.message.contains(u"ERROR storage failure"_s), qPrintable(o.message));
        g.guest = o.guest; // the form shows the version kept here, as the window does
        QCOMPARE(g.guests.size(), 1);
        QCOMPARE(m_store->pendingGuests(kBranch).size(), 1);
        QCOMPARE(m_store->waitingNote(kBranch), o.message);

        m_hooked->refuseUploads = false;
        m_store = makeStore(); // also after a restart
        for (int i = 0; i < 3; ++i)
            QCOMPARE(m_store->flushOutbox(kBranch).sent, 0);
        QCOMPARE(m_hooked->count("addclientF.cgi"), 2); // the create and the refused one

        // A new change of the guest replaces the kept one and is stored.
        const RecordStore::Outcome again = change(g);
        QCOMPARE(again.result, Result::Changed);
        QCOMPARE(decoded(serverLines().value(0))[FieldPhone], QStringLiteral("Tee"));
        QCOMPARE(m_store->pendingCount(), 0);
    }

    // The reply to the delete of a change is lost (the server deleted), or the delete
    // never reached the server: either way the change reaches the server exactly once.
    void deleteOutcomeUnknown_data() {
        QTest::addColumn<bool>("serverDeleted");
        QTest::newRow("reply lost after the delete") << true;
        QTest::newRow("delete never arrived") << false;
    }
    void deleteOutcomeUnknown() {
        QFETCH(bool, serverDeleted);
        Loaded g = createAndLoad();
        g.fields[FieldStatus] = QStringLiteral("10.06.2026;AB12C;3;-");
        if (serverDeleted)
            m_hooked->replyLost = "delclientF.cgi";
        else
            m_hooked->neverArrives = "delclientF.cgi";
        const RecordStore::Outcome o = change(g);
        QCOMPARE(o.result, Result::KeptInOutbox);
        QCOMPARE(m_hooked->count("addclientF.cgi"), 1); // not sent after an unknown delete
        QCOMPARE(serverLines().size(), serverDeleted ? 0 : 1);
        QCOMPARE(g.guests.size(), 1);
        QCOMPARE(g.guests[0].field(FieldStatus), QStringLiteral("10.06.2026;AB12C;3;-"));

        m_store = makeStore();
        const RecordStore::FlushResult sent = m_store->flushOutbox();
        QCOMPARE(sent.sent, 1);
        QVERIFY(sent.problems.isEmpty());
        const QStringList lines = serverLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(decoded(lines[0])[FieldStatus], QStringLiteral("10.06.2026;AB12C;3;-"));
        QCOMPARE(m_store->pendingCount(), 0);
    }

    // A second change while the first still waits, the server down: both were made
    // from the version the server still holds, so the second completes the change.
    void secondChangeWhileDown() {
        Loaded g = createAndLoad();
        g.fields[FieldPhone] = QStringLiteral("Tee");
        m_hooked->neverArrives = "delclientF.cgi";
        QCOMPARE(change(g).result, Result::KeptInOutbox);

        m_server->stop();
        g.guest = g.guests.value(0); // the form shows the waiting version
        g.fields[FieldPhone] = QStringLiteral("Wasser");
        QCOMPARE(change(g).result, Result::KeptInOutbox);
        QCOMPARE(m_store->pendingCount(), 1);

        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        const RecordStore::FlushResult sent = m_store->flushOutbox(kBranch);
        QCOMPARE(sent.sent, 1);
        QVERIFY(sent.problems.isEmpty());
        QCOMPARE(serverLines().size(), 1);
        QCOMPARE(decoded(serverLines().value(0))[FieldPhone], QStringLiteral("Wasser"));
    }

    // Another console changed the guest while this change waited: nothing is
    // overwritten, the operator is told, and the entry is not sent again.
    void changedElsewhereMeanwhile() {
        Loaded g = createAndLoad();
        g.fields[FieldPhone] = QStringLiteral("Tee");
        m_hooked->afterDelete = [&] { m_server->stop(); };
        QCOMPARE(change(g).result, Result::KeptInOutbox);

        // Meanwhile the branch stored its own version of that guest.
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        GuestRecord theirs = newGuest();
        theirs[FieldIndex] = g.fields[FieldIndex];
        theirs[FieldPhone] = QStringLiteral("Kaffee");
        Fill_EmptyFields(theirs);
        Escape_Fields(theirs);
        SequenceKeyDigits keys{6};
        const QString theirLine =
            Encode_Record(theirs, kAccountId, kBranch, m_clock->today(), keys).recordLine;
        QVERIFY(m_server->writeFile(kDataFile, theirLine.toLatin1() + "\r\n"));

        const RecordStore::FlushResult flushed = m_store->flushOutbox(kBranch);
        QCOMPARE(flushed.sent, 0);
        QCOMPARE(flushed.problems.size(), 1);
        QVERIFY2(flushed.problems[0].contains(u"an anderer Stelle geändert"_s),
                 qPrintable(flushed.problems[0]));
        QCOMPARE(serverLines(), QStringList{theirLine});
        QCOMPARE(m_store->flushOutbox(kBranch).problems.size(), 0); // told once, not sent again
        QCOMPARE(serverLines(), QStringList{theirLine});
        // The branch's version is what the list shows.
        QVERIFY(m_store->pendingGuests(kBranch).isEmpty());
        QVERIFY(m_store->waitingNote(kBranch).contains(u"an anderer Stelle"_s));
    }

    // A write whose reply is a failure of the server (5xx) or a page in place of the
    // reply is no refusal: the server may have acted. The guest waits here and the next
    // flush leaves exactly one version on the server, also after a restart. Create,
    // change, block entry and block lift alike.
    void serverFailureIsNoRefusal_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("serverActed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        const QByteArray page = FaultProxy::portalPage();
        const QByteArray nginx502 = "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n</html>\r\n";
        QTest::newRow("create, 500 after storing") << u"create"_s << true << 500 << QByteArray("ERROR disk");
        QTest::newRow("create, 502 before the server") << u"create"_s << false << 502 << nginx502;
        QTest::newRow("change, 502 after storing") << u"change"_s << true << 502 << nginx502;
        QTest::newRow("change, 503 before the server") << u"change"_s << false << 503 << QByteArray();
        QTest::newRow("block entry, hotel page after storing") << u"block"_s << true << 200 << page;
        QTest::newRow("block lift, 500 after storing") << u"lift"_s << true << 500 << QByteArray();
    }
    void serverFailureIsNoRefusal() {
        QFETCH(QString, action);
        QFETCH(bool, serverActed);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Loaded g;
        if (action != u"create")
            g = createAndLoad();
        if (action == u"lift") {
            g.fields[FieldStatus] = u"10.06.2026;AB12C;2;-"_s;
            g.fields[FieldBlockReason] = u"Randale"_s;
            const RecordStore::Outcome blocked = change(g);
            QCOMPARE(blocked.result, Result::Changed);
            g.guest = blocked.guest;
            g.encodedIndex = blocked.encodedIndex;
        }
        FaultProxy& proxy = throughProxy();
        proxy.add("/addclientF.cgi?",
                  serverActed ? FaultProxy::Fault::AfterServer : FaultProxy::Fault::Instead, status, body);

        QString wantedStatus;
        RecordStore::Outcome o;
        if (action == u"create") {
            GuestRecord fields = newGuest();
            o = m_store->Create_Record(fields, g.guests, kBranch);
            wantedStatus = u"10.06.2026;AB12C;0"_s;
        } else {
            wantedStatus = action == u"lift" ? u"10.06.2026;AB12C;0"_s : u"10.06.2026;AB12C;1;-"_s;
            g.fields[FieldStatus] = wantedStatus;
            g.fields[FieldBlockReason] = action == u"block" ? u"Randale"_s : QString();
            o = change(g);
        }
        QCOMPARE(proxy.faulted("addclientF.cgi"), 1);
        QCOMPARE(o.result, Result::KeptInOutbox);
        QCOMPARE(o.message, kKeptInOutbox);
        QCOMPARE(g.guests.size(), 1);
        QCOMPARE(g.guests[0].field(FieldStatus), wantedStatus);
        QCOMPARE(serverLines().size(), serverActed ? 1 : 0);

        // The way is clear again, and the program was restarted meanwhile.
        proxy.clear();
        m_store = makeStore();
        const RecordStore::FlushResult sent = m_store->flushOutbox();
        QCOMPARE(sent.sent, 1);
        QCOMPARE(sent.waiting, 0);
        QVERIFY(sent.problems.isEmpty());
        const QStringList lines = serverLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(decoded(lines[0])[FieldStatus], wantedStatus);
        QCOMPARE(m_store->flushOutbox().sent, 0);
        QCOMPARE(serverLines(), lines);
    }

    // The delete of a guest fails on the server's side after it may have acted: the
    // outcome is unknown, not "Fehler beim löschen".
    void deleteServerFailure_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray("ERROR");
        QTest::newRow("hotel page") << 200 << FaultProxy::portalPage();
    }
    void deleteServerFailure() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Loaded g = createAndLoad();
        throughProxy().add("/delclientF.cgi?", FaultProxy::Fault::AfterServer, status, body);
        const RecordStore::Outcome o = m_store->Delete_Record(g.fields, g.encodedIndex, g.guests, kBranch);
        QCOMPARE(o.result, Result::DeleteUnknown);
        QCOMPARE(o.message, kDeleteUnknown);
        QCOMPARE(g.guests.size(), 1); // shown until the branch is loaded again
        QVERIFY(serverLines().isEmpty());
        // The other consoles learn that the branch changed.
        QCOMPARE(m_server->readFile(kStampFile), QByteArray("10.06.2026%2014:30:05"));
        QVERIFY(settledLog().count("timestampF.cgi") >= 2);
    }

    // Sending what waits needs the branch's data: a failure of the server or a page in
    // place of the data stops the flush (as an unreachable server does) instead of
    // counting as "no line on the server", which would store a second version.
    void flushNeedsTheBranchData_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("500") << 500 << QByteArray("ERROR") << QByteArray("text/plain");
        QTest::newRow("502 page") << 502 << QByteArray("<html><body>502</body></html>")
                                  << QByteArray("text/html");
        QTest::newRow("hotel page") << 200 << FaultProxy::portalPage() << QByteArray("text/html");
        QTest::newRow("page called text") << 200 << FaultProxy::portalPage() << QByteArray("text/plain");
        QTest::newRow("page in capitals")
            << 200 << QByteArray("<HTML><BODY>Wartung</BODY></HTML>") << QByteArray("text/plain");
    }
    void flushNeedsTheBranchData() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        Loaded g = createAndLoad();
        const QString before = serverLines().value(0);
        g.fields[FieldStatus] = u"10.06.2026;AB12C;2;-"_s;
        m_hooked->neverArrives = "delclientF.cgi";
        QCOMPARE(change(g).result, Result::KeptInOutbox);
        QCOMPARE(serverLines(), QStringList{before});

        FaultProxy& proxy = throughProxy();
        proxy.add("/data/AB12C.ini", FaultProxy::Fault::Instead, status, body, type);
        const RecordStore::FlushResult stopped = m_store->flushOutbox(kBranch);
        QCOMPARE(proxy.faulted("/data/AB12C.ini"), 1);
        QVERIFY(stopped.unreachable);
        QCOMPARE(stopped.sent, 0);
        QCOMPARE(stopped.waiting, 1);
        QCOMPARE(m_hooked->count("addclientF.cgi"), 1); // the create only
        QCOMPARE(serverLines(), QStringList{before});

        const RecordStore::FlushResult sent = m_store->flushOutbox(kBranch);
        QCOMPARE(sent.sent, 1);
        const QStringList lines = serverLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(decoded(lines[0])[FieldStatus], u"10.06.2026;AB12C;2;-"_s);
    }

    // Two consoles change one guest: the second change was made from a version the
    // server no longer holds, so nothing is deleted and the operator is told. A change
    // of another guest meanwhile does not stop it.
    void changeOnlyOverTheServersVersion_data() {
        QTest::addColumn<bool>("sameGuest");
        QTest::newRow("the same guest changed elsewhere") << true;
        QTest::newRow("another guest changed elsewhere") << false;
    }
    void changeOnlyOverTheServersVersion() {
        QFETCH(bool, sameGuest);
        Loaded mine = createAndLoad();
        Loaded theirs = mine;
        if (!sameGuest) {
            GuestRecord other = newGuest();
            other[FieldFamilyName] = u"Schulz"_s;
            QCOMPARE(m_store->Create_Record(other, theirs.guests, kBranch).result, Result::Created);
            const QString line = serverLines().value(1).contains(mine.encodedIndex) ? serverLines().value(0)
                                                                                    : serverLines().value(1);
            theirs.encodedIndex = codeFields(line).value(0);
            theirs.guest = *Decode_RecordLine(QStringView(line), accountKeyDigit(kAccountId));
            theirs.fields = theirs.guest.record();
            Unescape_Fields(theirs.fields);
            markDownloaded(m_local->path(), m_clock->now());
        }

        // The other console, a minute later.
        QTemporaryDir otherLocal;
        FixedClock otherClock(kNow.addSecs(60));
        markDownloaded(otherLocal.path(), kNow);
        RecordStore other(*m_hooked, account(), LocalFolders(otherLocal.path()), otherClock, *m_keys);
        theirs.fields[FieldPhone] = u"Kaffee"_s;
        QCOMPARE(other.Change_Record(theirs.fields, theirs.encodedIndex, theirs.guest, theirs.guests, kBranch)
                     .result,
                 Result::Changed);
        const QStringList afterTheirs = serverLines();

        // This console, two minutes later, enters a block from the form it loaded.
        m_clock->set(kNow.addSecs(120));
        mine.fields[FieldStatus] = u"10.06.2026;AB12C;2;-"_s;
        const int deletesBefore = m_hooked->count("delclientF.cgi");
        const RecordStore::Outcome o = change(mine);
        if (sameGuest) {
            QCOMPARE(o.result, Result::ChangedElsewhere);
            QVERIFY2(o.message.contains(u"an anderer Stelle geändert"_s), qPrintable(o.message));
            QCOMPARE(m_hooked->count("delclientF.cgi"), deletesBefore);
            QCOMPARE(serverLines(), afterTheirs);
            QCOMPARE(decoded(serverLines().value(0))[FieldPhone], u"Kaffee"_s);
            QCOMPARE(m_store->pendingCount(), 0);

            // The window loads the branch again; "Ändern" clicked once more on the same
            // form changes nothing either: the list now holds the other version.
            markDownloaded(m_local->path(), m_clock->now());
            mine.guests = {
                *Decode_RecordLine(QStringView(afterTheirs.value(0)), accountKeyDigit(kAccountId))};
            QCOMPARE(change(mine).result, Result::ChangedElsewhere);
            QCOMPARE(m_hooked->count("delclientF.cgi"), deletesBefore);
            QCOMPARE(serverLines(), afterTheirs);
        } else {
            QCOMPARE(o.result, Result::Changed);
            const QStringList lines = serverLines();
            QCOMPARE(lines.size(), 2);
            for (const QString& line : lines) {
                const GuestRecord r = decoded(line);
                if (codeFields(line).value(0) == mine.encodedIndex)
                    QCOMPARE(r[FieldStatus], u"10.06.2026;AB12C;2;-"_s);
                else
                    QCOMPARE(r[FieldPhone], u"Kaffee"_s);
            }
        }
    }

    // The outbox file cannot be written (a folder stands in its place): the change is
    // held in memory, the outcome says so, and the next flush still delivers it.
    void outboxNotWritable() {
        Loaded g = createAndLoad();
        QVERIFY(QDir().mkpath(outboxFile()));
        g.fields[FieldPhone] = QStringLiteral("Tee");
        m_hooked->afterDelete = [&] { m_server->stop(); };
        const RecordStore::Outcome o = change(g);
        QCOMPARE(o.result, Result::OutboxNotWritten);
        QCOMPARE(o.message, kOutboxNotWritten);
        QCOMPARE(m_store->pendingGuests(kBranch).size(), 1);

        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        const RecordStore::FlushResult sent = m_store->flushOutbox(kBranch);
        QCOMPARE(sent.sent, 1);
        QCOMPARE(decoded(serverLines().value(0))[FieldPhone], QStringLiteral("Tee"));
        QCOMPARE(m_store->pendingCount(), 0);
        QVERIFY(QFileInfo(outboxFile()).isDir());
    }

    // An entry the server refuses is kept, not sent again, and deleting that guest
    // drops it.
    void deletingDropsRefusedEntry() {
        Loaded g = createAndLoad();
        QVERIFY(m_store->Delete_Record(g.fields, g.encodedIndex, g.guests, kBranch).succeeded());
        QFile outbox(outboxFile());
        QVERIFY(outbox.open(QIODevice::WriteOnly));
        outbox.write("AB12C;" + g.encodedIndex.toLatin1() + "---50-51\r\n"); // too few fields: refused
        outbox.close();

        const RecordStore::FlushResult first = m_store->flushOutbox(kBranch);
        QCOMPARE(first.waiting, 1);
        QCOMPARE(first.problems.size(), 1);
        QCOMPARE(m_store->flushOutbox(kBranch).problems.size(), 0);
        QCOMPARE(m_hooked->count("addclientF.cgi"), 2); // the create, then one try
        QVERIFY(m_store->Delete_Record(g.fields, g.encodedIndex, g.guests, kBranch).succeeded());
        QCOMPARE(m_store->pendingCount(), 0);
    }

    // Only a guest the form shows can be deleted or changed.
    void nothingWithoutOpenGuest() {
        Loaded g = createAndLoad();
        QCOMPARE(m_store->Delete_Record(g.fields, QString(), g.guests, kBranch).result, Result::NoGuest);
        QCOMPARE(m_store->Change_Record(g.fields, QString(), g.guest, g.guests, kBranch).result,
                 Result::NoGuest);
        QCOMPARE(m_hooked->count("delclientF.cgi"), 0);
    }
};

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_record_store.moc"
