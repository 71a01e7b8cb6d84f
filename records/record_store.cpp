/*
 * Stores guest records on the server through script requests: "addclientF.cgi" uploads,
 * "delclientF.cgi" deletes, and "timestampF.cgi" stamps the branch after a write. Each create,
 * change and delete first flushes the branch's outbox, then checks the record and sends it. A
 * journal entry is opened before the request and completed with its outcome. A change is a delete
 * followed by an upload, with every check done before the delete. Records whose upload outcome is
 * unknown, or that the server refused during a change, go to the outbox file; what cannot be
 * written there is held in memory (m_unsaved). flush() compares each waiting entry with the
 * server's current lines for its branch and only then sends it.
 */
#include "records/record_store.h"

#include "audit/journal_guest.h"
#include "core/cp1252.h"
#include "core/key_digit_source.h"
#include "core/reply_rules.h"
#include "core/server_limits.h"
#include "io/profile_store.h"
#include "io/wait_job.h"
#include "journal/journal_writer.h"
#include "records/branch_registry.h"
#include "records/editor_rules.h"
#include "records/guest_data_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvalo {

using namespace editor;

namespace {

// Separates the fields of a record line, whose first field is the encoded index. It also joins
// account, branch and index in the delete and time stamp requests.
const QString kSeparator = QStringLiteral("---");

// The text before the first separator, or the whole line when there is none: "12345---678" gives
// "12345".
QStringView leadingField(QStringView line) {
    const qsizetype end = line.indexOf(kSeparator);
    return end < 0 ? line : line.first(end);
}

// Sets only result and message; every other field of the outcome keeps its default.
RecordStore::Outcome outcome(RecordStore::Result result, const QString& message) {
    RecordStore::Outcome o;
    o.result = result;
    o.message = message;
    return o;
}

// The request target of an address: what follows scheme and host.
qsizetype requestTargetLength(const QByteArray& address) {
    const qsizetype scheme = address.indexOf("://");
    const qsizetype path = address.indexOf('/', scheme < 0 ? 0 : scheme + 3);
    return path < 0 ? 1 : address.size() - path;
}

// A failed write is reported as Unknown, not as a failure, because the server may have stored the
// data before the failure. r.answered keeps apart a server that answered badly from one that did
// not answer; Delete_Record depends on that.
RecordStore::SendResult sendResult(const Reply& reply, bool (*succeeded)(QStringView)) {
    RecordStore::SendResult r;
    r.reply = reply.text;
    r.answered = reply.completed;
    switch (reply::writeOutcome(reply, succeeded)) {
    case reply::WriteOutcome::Done:
        r.sent = RecordStore::Sent::Done;
        break;
    case reply::WriteOutcome::Refused:
        r.sent = RecordStore::Sent::Refused;
        // A refusal with an empty body gets its HTTP status as text, so the message and the
        // journal never show an empty reason.
        if (r.reply.trimmed().isEmpty())
            r.reply = QStringLiteral("HTTP %1").arg(reply.status);
        break;
    case reply::WriteOutcome::Failed:
        r.sent = RecordStore::Sent::Unknown;
        break;
    }
    return r;
}

// A guest data file read in parts; each whole line to the sink.
constexpr qint64 kReadPart = 8 << 20;

// Reads in parts of 8 << 20 = 8,388,608 bytes. carry keeps the unfinished tail of a part until its
// newline arrives. A line reaches the sink without its '\n', but a '\r' stays on it. A final line
// with no newline is passed as well. A sink returning false stops the reading, and a file that
// cannot be opened gives no lines.
template <typename Sink> void forEachLine(const QString& file, Sink sink) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    QByteArray carry;
    for (QByteArray part = in.read(kReadPart); !part.isEmpty(); part = in.read(kReadPart)) {
        carry += part;
        qsizetype from = 0;
        for (qsizetype end = carry.indexOf('\n'); end >= 0; end = carry.indexOf('\n', from)) {
            if (!sink(QByteArrayView(carry).sliced(from, end - from)))
                return;
            from = end + 1;
        }
        carry.remove(0, from);
    }
    if (!carry.isEmpty())
        sink(QByteArrayView(carry));
}

// Outbox lines: "BranchKey;record line", then attributes, each after a tab.
const QString kPreviousAttr = QStringLiteral("previous=");
const QString kStateAttr = QStringLiteral("state=");
const QString kNoteAttr = QStringLiteral("note=");

// Notes are written as a tab-separated attribute of one outbox line, so a tab or line break in
// them would split the entry.
QString oneLine(QString text) {
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

} // namespace

// Empty when recordLine is empty; flush() relies on this after it clears the line of an entry that
// went out.
QString RecordStore::Entry::encodedIndex() const {
    return leadingField(recordLine).toString();
}

RecordStore::RecordStore(DataServer& server, AccountConfig account, LocalFolders folders, const Clock& clock,
                         KeyDigitSource& keys)
    : m_server(server), m_account(std::move(account)), m_folders(std::move(folders)),
      m_address(m_account.base), m_clock(clock), m_keys(keys) {}

// ---- change journal -------------------------------------------------------------------

void RecordStore::setJournal(journal::Writer* journal, std::function<QString(const QString&)> branchLabel) {
    // With a null journal every journalBegin returns an empty id, and journalEnd ignores empty
    // ids, so journalling simply stops.
    m_journal = journal;
    m_branchLabel = std::move(branchLabel);
}

// Tells a request the user cancelled apart from a server that did not answer, so the journal can
// record Cancelled instead of a failure.
bool RecordStore::requestCancelled() const {
    if (const WaitJob* job = WaitJob::current(); job && job->cancelled())
        return true;
    return m_cancelCheck && m_cancelCheck();
}

QString RecordStore::journalBegin(journal::Action action, const QString& branchKey,
                                  const QString& encodedIndex, const QString& guestName,
                                  const journal::BlockStatus& before, const journal::BlockStatus& after,
                                  journal::Outcome outcome, const QString& text) {
    // The returned id is what journalEnd needs to complete the entry; it is empty when there is no
    // journal.
    if (!m_journal)
        return {};
    journal::Entry e;
    e.action = action;
    e.branchKey = branchKey;
    e.branchLabel = m_branchLabel ? m_branchLabel(branchKey) : QString();
    e.guestIndex = encodedIndex;
    e.guestName = guestName;
    e.before = before;
    e.after = after;
    e.outcome = outcome;
    e.outcomeText = text;
    return m_journal->begin(e);
}

void RecordStore::journalEnd(const QString& id, journal::Outcome outcome, const QString& text) {
    // An empty id means the entry was never opened, so nothing is completed.
    if (m_journal && !id.isEmpty())
        m_journal->complete(id, outcome, text);
}

// OutboxNotWritten means the outbox file could not be written and the entry lives only in memory;
// the journal says so. A cancelled request is recorded as Cancelled with the same place text. An
// entry that reached the file gets InOutbox with no text.
void RecordStore::journalKept(const QString& id, Result kept) {
    const QString where =
        kept == Result::OutboxNotWritten
            ? QStringLiteral("Nur im Arbeitsspeicher gehalten, bis der Server erreichbar ist.")
            : QStringLiteral("Wartet im Postausgang.");
    if (requestCancelled())
        journalEnd(id, journal::Outcome::Cancelled, where);
    else
        journalEnd(id, journal::Outcome::InOutbox, kept == Result::OutboxNotWritten ? where : QString());
}

// ---- single requests ----------------------------------------------------------------

RecordStore::SendResult RecordStore::Upload_Record(const QString& branchKey, const QString& recordLine) {
    // The account id, branch key and record line are joined with ';', the same address that
    // fitsServer measures. Only a reply passing reply::isExactOK counts as stored.
    const Reply reply = m_server.Get_Text(
        m_address.script(u"addclientF.cgi", m_account.id + u';' + branchKey + u';' + recordLine));
    return sendResult(reply, reply::isExactOK);
}

RecordStore::SendResult RecordStore::Delete_Request(const QString& branchKey, const QString& encodedIndex) {
    // The account, branch and index are joined with "---". Success is tested with
    // reply::isExactOk.
    const Reply reply = m_server.Get_Text(m_address.script(
        u"delclientF.cgi", m_account.id + kSeparator + branchKey + kSeparator + encodedIndex));
    return sendResult(reply, reply::isExactOk);
}

void RecordStore::Send_Timestamp(const QString& branchKey) {
    // Its reply is not checked, so a stamp that fails leaves the write itself standing.
    m_server.Get_Text(m_address.script(u"timestampF.cgi", m_account.id + kSeparator + branchKey + kSeparator +
                                                              formatDateTime(m_clock.now())));
}

bool RecordStore::fitsServer(const QString& branchKey, const QString& recordLine) const {
    // Builds exactly the address that Upload_Record would request. A record that is too long is
    // therefore refused before any journal entry or request exists.
    const QByteArray address =
        m_address.script(u"addclientF.cgi", m_account.id + u';' + branchKey + u';' + recordLine);
    return requestTargetLength(address) <= qsizetype(kMaxRequestTargetBytes);
}

// ---- actions of the editor ------------------------------------------------------------

RecordStore::Outcome RecordStore::Store_Record(GuestRecord& fields, GuestList& guests,
                                               const QString& branchKey) {
    // A missing field ends the create without a journal entry or request. The fields are restored
    // for the editor on this path and on the common exit at 554.
    if (std::optional<QString> missing = Validate_Record(fields)) {
        Restore_EditorFields(fields);
        return outcome(Result::MissingInput, *missing);
    }
    // Empty fields are filled before escaping, and the record is encoded from the escaped fields
    // with today's date and the next key digits. The list entry at 510 is built from the same
    // escaped fields, so list and server agree.
    Fill_EmptyFields(fields);
    Escape_Fields(fields);
    const EncodedRecord encoded = Encode_Record(fields, m_account.id, branchKey, m_clock.today(), m_keys);
    const DecodedGuest guest = listGuest(fields);

    Outcome o;
    o.searchPromptReset = true;
    o.encodedIndex = encoded.encodedIndex;
    // A duplicate or a too-long record returns before the journal entry, so neither leaves a trace
    // on the server or in the journal.
    if (Check_Duplicate(guests, fields[FieldIndex])) {
        o.result = Result::Duplicate;
        o.message = kDuplicate;
    } else if (!fitsServer(branchKey, encoded.recordLine)) {
        o = outcome(Result::TooLong, kRecordTooLong);
    } else {
        const QString logged = journalBegin(journal::Action::Create, branchKey, encoded.encodedIndex,
                                            displayText(guest), {}, journal::blockStatusOf(guest));
        const SendResult upload = Upload_Record(branchKey, encoded.recordLine);
        switch (upload.sent) {
        case Sent::Done:
            journalEnd(logged, journal::Outcome::Ok);
            // The guest enters the list only when the server stored it or may have stored it; a
            // refusal leaves the list as it was.
            insertSorted(guests, guest);
            Send_Timestamp(branchKey);
            o.result = Result::Created;
            o.message = kCreatedOnServer;
            o.guest = guest;
            break;
        case Sent::Refused:
            journalEnd(logged, journal::Outcome::Refused, upload.reply.trimmed());
            o.result = Result::Refused;
            o.message = createRefused(upload.reply);
            break;
        case Sent::Unknown: {
            // The server may have stored it: kept here, it is sent again only when the
            // server does not hold it, and never stored twice.
            Entry entry;
            entry.branchKey = branchKey;
            entry.recordLine = encoded.recordLine;
            // The guest is listed at once, although its upload is uncertain; the outbox entry has
            // no previous line because nothing existed before a create.
            insertSorted(guests, guest);
            const Outcome kept = keptOutcome(entry, guest);
            journalKept(logged, kept.result);
            o.result = kept.result;
            o.message = kept.message;
            o.guest = guest;
            break;
        }
        }
    }
    Restore_EditorFields(fields);
    return o;
}

RecordStore::Outcome RecordStore::Create_Record(GuestRecord& fields, GuestList& guests,
                                                const QString& branchKey) {
    // A missing branch key stops the create before the outbox is touched.
    if (!isBranchKey(branchKey))
        return outcome(Result::NoBranch, kChooseBranchFirst);
    // Waiting entries of the branch go out first, so the duplicate check and the upload see the
    // server as up to date as possible.
    flushOutbox(branchKey);
    Prepare_NewRecord(fields, branchKey, m_clock.today());
    return Store_Record(fields, guests, branchKey);
}

RecordStore::Outcome RecordStore::Delete_Record(const GuestRecord& fields, const QString& encodedIndex,
                                                GuestList& guests, const QString& branchKey) {
    // Both the index used by the server and the index field of the form are needed: the first
    // addresses the request, the second removes the guest from the list.
    if (encodedIndex.isEmpty() || fields[FieldIndex].isEmpty())
        return outcome(Result::NoGuest, kNoGuestOpen);
    flushOutbox(branchKey);
    const QString logged = journalBegin(journal::Action::Delete, branchKey, encodedIndex, displayText(fields),
                                        journal::blockStatusOf(fields), {});
    const SendResult removed = Delete_Request(branchKey, encodedIndex);
    // The journal outcome follows the reply: stored is Ok, refused keeps the reply, an answered
    // failure is recorded as unknown deletion, and no answer is either Cancelled or a failure
    // saying the result is not known.
    if (removed.sent == Sent::Done)
        journalEnd(logged, journal::Outcome::Ok);
    else if (removed.sent == Sent::Refused)
        journalEnd(logged, journal::Outcome::Refused, removed.reply.trimmed());
    else if (removed.answered)
        journalEnd(logged, journal::Outcome::Failed, kDeleteUnknown);
    else if (requestCancelled())
        journalEnd(logged, journal::Outcome::Cancelled);
    else
        journalEnd(
            logged, journal::Outcome::Failed,
            QStringLiteral("Keine Antwort vom Server; ob der Spieler gelöscht wurde, ist nicht bekannt."));
    // Only an answered failure gives DeleteUnknown. A refusal, or no answer at all, returns
    // DeleteFailed and sends no time stamp.
    if (removed.sent == Sent::Unknown && removed.answered) {
        // The server failed while deleting: it may have deleted, so the branch's other
        // consoles are told to load it again. The guest stays listed here until the
        // branch is loaded again.
        Send_Timestamp(branchKey);
        return outcome(Result::DeleteUnknown, kDeleteUnknown);
    }
    if (removed.sent != Sent::Done)
        return outcome(Result::DeleteFailed, kDeleteFailed);
    // The guest leaves the list only after a confirmed delete.
    Remove_FromList(guests, fields[FieldIndex]);
    // A guest that still waited to be sent must not come back with the next flush.
    dropFromOutbox(branchKey, encodedIndex);
    Send_Timestamp(branchKey);
    Outcome o = outcome(Result::Deleted, kDeletedOnServer);
    o.encodedIndex = encodedIndex;
    return o;
}

RecordStore::Outcome RecordStore::Change_Record(GuestRecord& fields, const QString& encodedIndex,
                                                const DecodedGuest& previous, GuestList& guests,
                                                const QString& branchKey) {
    if (encodedIndex.isEmpty() || fields[FieldIndex].isEmpty())
        return outcome(Result::NoGuest, kNoGuestOpen);
    flushOutbox(branchKey);

    // Everything that would stop the upload is checked before the delete: a record
    // deleted and then not stored again would take its block with it.
    if (std::optional<QString> missing = Validate_Record(fields))
        return outcome(Result::MissingInput, *missing);
    // The checks work on a copy, so a refused change leaves the caller's fields exactly as typed.
    GuestRecord escaped = fields;
    Fill_EmptyFields(escaped);
    Escape_Fields(escaped);
    // Gets both the escaped new index and the index as typed in the form.
    if (Check_DuplicateOfOthers(guests, escaped[FieldIndex], fields[FieldIndex])) {
        Outcome o = outcome(Result::Duplicate, kDuplicate);
        o.encodedIndex = encodedIndex;
        return o;
    }
    // The index number stays; the line sent is the one checked here.
    const EncodedRecord encoded = Encode_Record(escaped, m_account.id, branchKey, m_clock.today(), m_keys);
    if (!fitsServer(branchKey, encoded.recordLine)) {
        Outcome o = outcome(Result::TooLong, kRecordTooLong);
        o.encodedIndex = encodedIndex;
        return o;
    }
    // The form came from an older version than the list holds now (the branch was
    // loaded again meanwhile), or the server holds another one: nothing is changed.
    const auto listed = std::find_if(guests.cbegin(), guests.cend(),
                                     [&](const DecodedGuest& g) { return g.index() == previous.index(); });
    const bool olderThanListed =
        !previous.isNull() && listed != guests.cend() && listed->line() != previous.line();
    // changedOnServer runs only when a previous version is known; a null previous skips both
    // conflict tests.
    if (olderThanListed || (!previous.isNull() && changedOnServer(branchKey, encodedIndex, previous))) {
        Outcome o = outcome(Result::ChangedElsewhere, changedElsewhereBeforeChange(displayText(previous)));
        o.encodedIndex = encodedIndex;
        return o;
    }
    const DecodedGuest guest = listGuest(escaped);
    // The form receives the filled and escaped values and is then restored for display, so it
    // shows what was sent.
    fields = escaped;
    Restore_EditorFields(fields);

    Entry entry;
    entry.branchKey = branchKey;
    entry.recordLine = encoded.recordLine;
    const journal::BlockStatus before = journal::blockStatusOf(previous);
    const journal::BlockStatus after = journal::blockStatusOf(guest);
    const QString logged = journalBegin(journal::changeAction(before, after), branchKey, encodedIndex,
                                        displayText(guest), before, after);
    // The delete comes first; a refusal returns with the list, the server and the outbox
    // untouched.
    const SendResult removed = Delete_Request(branchKey, encodedIndex);
    if (removed.sent == Sent::Refused) {
        journalEnd(logged, journal::Outcome::Refused, removed.reply.trimmed());
        Outcome o = outcome(Result::DeleteFailed, kDeleteFailed);
        o.encodedIndex = encodedIndex;
        return o;
    }
    if (removed.sent == Sent::Unknown) {
        // The delete may or may not have happened: the new version waits here and
        // completes the change once the server answers.
        if (!previous.isNull())
            entry.previousLine = recordLineOf(previous, branchKey);
        Remove_FromList(guests, fields[FieldIndex]);
        insertSorted(guests, guest);
        Outcome o = keptOutcome(entry, guest);
        journalKept(logged, o.result);
        // The result carries the index of the newly encoded line, the one under which the outbox
        // keeps the entry.
        o.encodedIndex = encoded.encodedIndex;
        return o;
    }
    Remove_FromList(guests, fields[FieldIndex]);

    Outcome o;
    o.searchPromptReset = true;
    o.encodedIndex = encoded.encodedIndex;
    o.guest = guest;
    // The guest stays in the list whether or not the server took it now.
    insertSorted(guests, guest);
    // The upload runs after the list already shows the new version, so a failed upload still
    // leaves the guest listed.
    const SendResult upload = Upload_Record(branchKey, encoded.recordLine);
    // One time stamp for the change, also when the upload failed: the delete alone
    // has changed the branch's data on the server.
    Send_Timestamp(branchKey);
    if (upload.sent == Sent::Done) {
        journalEnd(logged, journal::Outcome::Ok);
        // Removes any entry still waiting under the new index, such as one left from an earlier
        // change, so a later flush does not send an older version again.
        dropFromOutbox(branchKey, encoded.encodedIndex);
        o.result = Result::Changed;
        o.message = kChanged;
        return o;
    }
    // A refused upload is kept with state Refused and the server's reply as its note. flush()
    // sends only Waiting entries, so it stays until it is replaced, and waitingNote reports it.
    // This entry carries no previousLine.
    if (upload.sent == Sent::Refused) {
        entry.state = EntryState::Refused;
        entry.note = upload.reply;
    }
    const Outcome kept = keptOutcome(entry, guest);
    if (upload.sent == Sent::Refused)
        journalEnd(logged, journal::Outcome::Refused, upload.reply.trimmed());
    else
        journalKept(logged, kept.result);
    o.result = kept.result;
    o.message = kept.message;
    return o;
}

// The result follows keepInOutbox: if the outbox could not be written the entry is held in memory
// only (OutboxNotWritten); otherwise a refused entry gives RefusedKept and any other gives
// KeptInOutbox.
RecordStore::Outcome RecordStore::keptOutcome(const Entry& entry, const DecodedGuest& guest) {
    Outcome o;
    o.searchPromptReset = true;
    o.guest = guest;
    o.encodedIndex = entry.encodedIndex();
    if (!keepInOutbox(entry)) {
        o.result = Result::OutboxNotWritten;
        o.message = kOutboxNotWritten;
    } else if (entry.state == EntryState::Refused) {
        o.result = Result::RefusedKept;
        o.message = changeRefused(entry.note);
    } else {
        o.result = Result::KeptInOutbox;
        o.message = kKeptInOutbox;
    }
    return o;
}

RecordStore::ServerLines RecordStore::fetchServerLines(const QString& branchKey,
                                                       const QStringList& encodedIndexes) {
    ServerLines result;
    // The scratch file is named after the branch and the scope guard removes it on every return.
    makePrivateFolder(m_folders.tempFolder());
    const QString scratch = m_folders.tempFolder() + u"check_"_s + branchKey + u".ini"_s;
    const auto removeScratch = qScopeGuard([&] { QFile::remove(scratch); });
    Reply reply;
    // Streamed to a file as a branch download is: a branch of 100,000 guests never
    // becomes text here, and a page in place of the data is no data.
    if (!m_server.Save_Data(m_address.accountFile(m_account.folder, u"data/"_s + branchKey + u".ini"_s),
                            scratch, reply)) {
        // A missing data file means the branch holds no guests (Missing, with no lines); any other
        // failure is Failed and tells nothing about what the server holds.
        result.state = reply::isMissingFile(reply) ? ServerLines::State::Missing : ServerLines::State::Failed;
        return result;
    }
    result.state = ServerLines::State::Read;
    // Wanted indexes are compared as Latin-1 bytes against the raw bytes before the first "---" of
    // each line, so only matching lines are decoded.
    QSet<QByteArray> wanted;
    for (const QString& index : encodedIndexes)
        wanted.insert(index.toLatin1());
    forEachLine(scratch, [&](QByteArrayView line) {
        if (line.contains('<'))
            return false; // reading guest data stops at a line with markup
        const qsizetype end = line.indexOf("---");
        if (!wanted.contains((end < 0 ? line : line.first(end)).toByteArray()))
            return true;
        // Trimming also removes the '\r' that forEachLine leaves at the end of a line.
        result.lines << fromCp1252(line).replace(u"%20"_s, u" "_s).trimmed();
        return true;
    });
    return result;
}

bool RecordStore::changedOnServer(const QString& branchKey, const QString& encodedIndex,
                                  const DecodedGuest& previous) {
    // A missing or unreadable stamp, an invalid date, or a stamp no newer than the local download
    // all answer "unchanged"; the delete that follows then decides, and an unknown outcome of that
    // delete goes to the outbox.
    const Reply stamp =
        m_server.Get_Text(m_address.accountFile(m_account.folder, u"timestamp/"_s + branchKey + u".ini"_s));
    if (!reply::isData(stamp))
        return false; // the delete finds out; an unknown outcome waits in the outbox
    const QDateTime changed = reply::asDateTime(stamp.text);
    if (!changed.isValid() || !isNewerThanDownload(m_folders, branchKey, changed))
        return false;
    // A Missing data file gives zero lines and so counts as changed, since the guest is gone.
    const ServerLines held = fetchServerLines(branchKey, {encodedIndex});
    if (held.state == ServerLines::State::Failed)
        return false;
    const int digit = accountKeyDigit(m_account.id);
    if (held.lines.size() != 1)
        return true; // gone, or held twice
    // A line that fails to decode also counts as changed.
    const std::optional<DecodedGuest> version = Decode_RecordLine(QStringView(held.lines.first()), digit);
    return !version || version->line() != previous.line();
}

QString RecordStore::recordLineOf(const DecodedGuest& guest, const QString& branchKey) const {
    GuestRecord fields = guest.record();
    Escape_Fields(fields);
    SequenceKeyDigits keys{1}; // only the decoded fields are compared
    return Encode_Record(fields, m_account.id, branchKey, m_clock.today(), keys).recordLine;
}

// ---- outbox -----------------------------------------------------------------------

RecordStore::Outbox RecordStore::loadOutbox() const {
    // A missing file gives an empty outbox that counts as readable; an existing file that cannot
    // be opened is marked fileUnreadable so saveOutbox will not overwrite it.
    Outbox file;
    bool fileRead = false;
    const QString path = m_folders.outboxIni();
    if (QFileInfo::exists(path)) {
        QFile in(path);
        if (in.open(QIODevice::ReadOnly)) {
            fileRead = true;
            const QString text = fromCp1252(in.readAll());
            for (QStringView line : QStringView(text).split(u'\n')) {
                if (line.endsWith(u'\r'))
                    line.chop(1);
                if (line.isEmpty())
                    continue;
                // Example: "B1;12345---678\tstate=refused" gives branch "B1", record line
                // "12345---678" and state Refused. Attributes this reader does not know are
                // skipped and are not written back.
                const QList<QStringView> parts = line.split(u'\t');
                const QStringView head = parts.first();
                // Record lines hold digits and dashes only, so the last ";" ends the key.
                const qsizetype at = head.lastIndexOf(u';');
                // A line with no ';', one that starts with it, or one that ends with it is kept as
                // a foreign line and written back unchanged by saveOutbox.
                if (at <= 0 || at + 1 == head.size()) {
                    file.foreignLines << line.toString();
                    continue;
                }
                Entry e;
                e.branchKey = head.first(at).toString();
                e.recordLine = head.sliced(at + 1).toString();
                for (qsizetype i = 1; i < parts.size(); ++i) {
                    const QStringView attr = parts.at(i);
                    if (attr.startsWith(kPreviousAttr))
                        e.previousLine = attr.sliced(kPreviousAttr.size()).toString();
                    else if (attr == QString(kStateAttr + u"refused"_s))
                        e.state = EntryState::Refused;
                    else if (attr == QString(kStateAttr + u"conflict"_s))
                        e.state = EntryState::Conflict;
                    else if (attr.startsWith(kNoteAttr))
                        e.note = attr.sliced(kNoteAttr.size()).toString();
                }
                file.entries << e;
            }
        } else {
            file.fileUnreadable = true;
        }
    }
    // Entries that could not be written (m_unsaved) replace what the file says; fileUnreadable
    // then follows only whether the file can be read now.
    if (!m_unsaved)
        return file;

    Outbox merged = *m_unsaved;
    merged.fileUnreadable = !fileRead && file.fileUnreadable;
    if (m_unsavedMissesFile && fileRead) {
        // The file could not be read when these entries were kept: what it holds was
        // never seen here, so it is added (the entries kept here win).
        for (const Entry& e : std::as_const(file.entries)) {
            const bool known = std::any_of(merged.entries.begin(), merged.entries.end(), [&](const Entry& m) {
                return m.branchKey == e.branchKey && m.encodedIndex() == e.encodedIndex();
            });
            if (!known)
                merged.entries << e;
        }
        for (const QString& line : std::as_const(file.foreignLines)) {
            if (!merged.foreignLines.contains(line))
                merged.foreignLines << line;
        }
    }
    return merged;
}

// Foreign lines are written first, then each entry as "BranchKey;record line" followed by its
// tab-separated attributes, in cp1252 with CRLF line ends.
bool RecordStore::saveOutbox(const Outbox& outbox) {
    if (outbox.fileUnreadable) {
        // Never written over: it may hold entries that were not read.
        m_unsaved = outbox;
        m_unsavedMissesFile = true;
        return false;
    }
    QByteArray bytes;
    for (const QString& line : outbox.foreignLines)
        bytes += toCp1252(line) + "\r\n";
    for (const Entry& e : outbox.entries) {
        QString line = e.branchKey + u';' + e.recordLine;
        if (!e.previousLine.isEmpty())
            line += u'\t' + kPreviousAttr + e.previousLine;
        if (e.state == EntryState::Refused)
            line += u'\t' + kStateAttr + u"refused"_s;
        else if (e.state == EntryState::Conflict)
            line += u'\t' + kStateAttr + u"conflict"_s;
        if (!e.note.isEmpty())
            line += u'\t' + kNoteAttr + oneLine(e.note);
        bytes += toCp1252(line) + "\r\n";
    }

    bool written = false;
    // An empty outbox with no file on disk counts as written, and no empty file is created.
    if (bytes.isEmpty() && !QFileInfo::exists(m_folders.outboxIni()))
        written = true;
    else
        written = writeFileAtomically(m_folders.outboxIni(), bytes);
    if (written) {
        m_unsaved.reset();
        m_unsavedMissesFile = false;
        return true;
    }
    // The file was read, so this in-memory copy is complete and wins at the next load without
    // merging.
    m_unsaved = outbox;
    m_unsavedMissesFile = false;
    return false;
}

// Keeps one entry per branch and index: a new entry replaces the old one, including a Refused or
// Conflict one, which then becomes whatever state the new entry has.
bool RecordStore::keepInOutbox(const Entry& entry) {
    Outbox outbox = loadOutbox();
    const QString index = entry.encodedIndex();
    Entry kept = entry;
    // Example: the server holds version A, a first change to B waits with previous=A, and a second
    // change to C arrives with previous=B. The kept entry C gets previous=A, because A is what
    // flush will find on the server.
    for (const Entry& e : std::as_const(outbox.entries)) {
        // A change of a guest whose earlier change still waits was made from that
        // waiting version; the version on the server is the one the first change
        // was made from.
        if (e.branchKey == entry.branchKey && e.encodedIndex() == index && !e.previousLine.isEmpty())
            kept.previousLine = e.previousLine;
    }
    outbox.entries.removeIf(
        [&](const Entry& e) { return e.branchKey == entry.branchKey && e.encodedIndex() == index; });
    outbox.entries << kept;
    return saveOutbox(outbox);
}

bool RecordStore::dropFromOutbox(const QString& branchKey, const QString& encodedIndex) {
    Outbox outbox = loadOutbox();
    const qsizetype removed = outbox.entries.removeIf(
        [&](const Entry& e) { return e.branchKey == branchKey && e.encodedIndex() == encodedIndex; });
    // With nothing to remove, this reports only whether the file is current: readable and with
    // nothing held in memory.
    if (removed == 0)
        return !outbox.fileUnreadable && !m_unsaved;
    return saveOutbox(outbox);
}

// Decides what happens to one waiting entry from the server lines with its index. The exact line
// on the server means it was already stored. No line means a plain upload. Lines that all decode
// to the previous version mean the delete is finished and then the upload follows. Anything else
// is a Conflict.
RecordStore::EntrySent RecordStore::resend(Entry& e, const QStringList& serverLines, QStringList& problems) {
    const QString index = e.encodedIndex();
    QStringList versions;
    for (const QString& line : serverLines) {
        if (leadingField(line) == index)
            versions << line;
    }
    const int digit = accountKeyDigit(m_account.id);
    const std::optional<DecodedGuest> sent = Decode_RecordLine(QStringView(e.recordLine), digit);
    const auto name = [&] { return sent ? displayText(*sent) : index; };
    // The journal entry of this send: from the version the change was made from to the
    // one that waits.
    const auto logBegin = [&](journal::Outcome outcome = journal::Outcome::Pending,
                              const QString& text = {}) {
        const std::optional<DecodedGuest> from =
            e.previousLine.isEmpty() ? std::nullopt : Decode_RecordLine(QStringView(e.previousLine), digit);
        return journalBegin(journal::Action::OutboxSend, e.branchKey, index, name(),
                            from ? journal::blockStatusOf(*from) : journal::BlockStatus{},
                            sent ? journal::blockStatusOf(*sent) : journal::BlockStatus{}, outcome, text);
    };
    const auto logUnreachable = [&](const QString& id) {
        journalEnd(id, requestCancelled() ? journal::Outcome::Cancelled : journal::Outcome::InOutbox);
    };

    // No request is made; the journal entry is opened already carrying its Ok outcome.
    if (versions.contains(e.recordLine)) {
        // The server took it already (its reply got lost).
        logBegin(journal::Outcome::Ok, QStringLiteral("Der Server hatte den Datensatz bereits."));
        return EntrySent::Done;
    }
    if (!versions.isEmpty()) {
        // Another version: the one this change was made from means its delete never
        // happened, and the change is completed; any other was written elsewhere
        // meanwhile and is not overwritten.
        const std::optional<DecodedGuest> from =
            e.previousLine.isEmpty() ? std::nullopt : Decode_RecordLine(QStringView(e.previousLine), digit);
        // Without a previous line, any version on the server counts as changed elsewhere.
        const bool unchanged =
            from && std::all_of(versions.begin(), versions.end(), [&](const QString& line) {
                const std::optional<DecodedGuest> v = Decode_RecordLine(QStringView(line), digit);
                return v && v->line() == from->line();
            });
        if (!unchanged) {
            e.state = EntryState::Conflict;
            problems << changedElsewhere(name());
            // Nothing is sent; the journal says why the entry stays.
            logBegin(journal::Outcome::Failed, problems.last());
            return EntrySent::Kept;
        }
    }
    const QString logged = logBegin();
    // Lines still on the server are deleted before the upload, so the guest is not stored twice.
    if (!versions.isEmpty()) {
        const SendResult removed = Delete_Request(e.branchKey, index);
        // No answer stops the whole flush (Unreachable); the entry stays Waiting for the next try.
        if (removed.sent == Sent::Unknown) {
            logUnreachable(logged);
            return EntrySent::Unreachable;
        }
        if (removed.sent == Sent::Refused) {
            e.state = EntryState::Refused;
            e.note = removed.reply;
            problems << changeRefused(removed.reply);
            journalEnd(logged, journal::Outcome::Refused, removed.reply.trimmed());
            return EntrySent::Kept;
        }
    }
    const SendResult stored = Upload_Record(e.branchKey, e.recordLine);
    if (stored.sent == Sent::Unknown) {
        logUnreachable(logged);
        return EntrySent::Unreachable;
    }
    if (stored.sent == Sent::Refused) {
        e.state = EntryState::Refused;
        e.note = stored.reply;
        problems << changeRefused(stored.reply);
        journalEnd(logged, journal::Outcome::Refused, stored.reply.trimmed());
        return EntrySent::Kept;
    }
    journalEnd(logged, journal::Outcome::Ok);
    return EntrySent::Done;
}

RecordStore::FlushResult RecordStore::flush(const std::optional<QString>& branchKey) {
    FlushResult result;
    // Branches are visited in the order their first waiting entry appears; the optional key limits
    // the flush to one branch.
    Outbox outbox = loadOutbox();
    QStringList branches;
    for (const Entry& e : std::as_const(outbox.entries)) {
        if (e.state == EntryState::Waiting && (!branchKey || e.branchKey == *branchKey) &&
            !branches.contains(e.branchKey))
            branches << e.branchKey;
    }

    bool changed = false;
    for (const QString& key : std::as_const(branches)) {
        if (result.unreachable)
            break;
        // What the server holds for the branch now decides what is sent. Only a branch
        // without a data file holds no line; a failure or a page in place of the data
        // tells nothing, and sending then could store a guest twice.
        QStringList indexes;
        for (const Entry& e : std::as_const(outbox.entries)) {
            if (e.branchKey == key && e.state == EntryState::Waiting)
                indexes << e.encodedIndex();
        }
        // The server's lines are read once per branch, and only for the indexes waiting there.
        const ServerLines held = fetchServerLines(key, indexes);
        // A failed read stops every remaining branch, because sending without knowing what the
        // server holds could store a guest twice.
        if (held.state == ServerLines::State::Failed) {
            result.unreachable = true;
            break;
        }
        const QStringList& serverLines = held.lines;
        bool stamped = false;
        for (qsizetype i = 0; i < outbox.entries.size() && !result.unreachable; ++i) {
            Entry& e = outbox.entries[i];
            if (e.branchKey != key || e.state != EntryState::Waiting)
                continue;
            switch (resend(e, serverLines, result.problems)) {
            case EntrySent::Done:
                ++result.sent;
                stamped = true;
                e.state = EntryState::Waiting;
                // An empty record line marks the entry as sent; all marked entries are removed
                // together before saving.
                e.recordLine.clear(); // dropped below
                changed = true;
                break;
            case EntrySent::Kept:
                // The entry's state or note changed in place (Conflict or Refused), so the outbox
                // must be saved.
                changed = true;
                break;
            case EntrySent::Unreachable:
                result.unreachable = true;
                break;
            }
        }
        // One time stamp per branch, and only when at least one entry went out.
        if (stamped)
            Send_Timestamp(key);
    }

    if (changed) {
        outbox.entries.removeIf([](const Entry& e) { return e.recordLine.isEmpty(); });
        result.written = saveOutbox(outbox);
    } else {
        // Nothing changed, so written reports whether the file is current, as in dropFromOutbox.
        result.written = !outbox.fileUnreadable && !m_unsaved;
    }
    // waiting counts every remaining entry within the branch filter, whatever its state, including
    // Refused and Conflict entries.
    for (const Entry& e : std::as_const(outbox.entries)) {
        if (!branchKey || e.branchKey == *branchKey)
            ++result.waiting;
    }
    return result;
}

RecordStore::FlushResult RecordStore::flushOutbox(const QString& branchKey) {
    return flush(branchKey);
}

RecordStore::FlushResult RecordStore::flushOutbox() {
    return flush(std::nullopt);
}

// Refused entries are shown like waiting ones; Conflict entries are left out, and an entry whose
// line fails to decode is skipped.
GuestList RecordStore::pendingGuests(const QString& branchKey) const {
    GuestList guests;
    const int digit = accountKeyDigit(m_account.id);
    const Outbox outbox = loadOutbox();
    for (const Entry& e : outbox.entries) {
        // A version changed elsewhere is what the branch shows; this one only waits.
        if (e.branchKey != branchKey || e.state == EntryState::Conflict)
            continue;
        if (std::optional<DecodedGuest> guest = Decode_RecordLine(QStringView(e.recordLine), digit))
            guests << *guest;
    }
    return guests;
}

void RecordStore::mergePending(GuestList& guests, const QString& branchKey) const {
    // Each waiting version replaces the listed guest with the same index, or is added when the
    // list lacks it.
    for (const DecodedGuest& guest : pendingGuests(branchKey)) {
        Remove_FromList(guests, guest.index());
        insertSorted(guests, guest);
    }
}

int RecordStore::pendingCount() const {
    // Counts every entry of every branch and state, including entries held only in memory.
    return int(loadOutbox().entries.size());
}

QString RecordStore::waitingNote(const QString& branchKey) const {
    const Outbox outbox = loadOutbox();
    QString note;
    // The first Refused or Conflict entry of the branch in outbox order decides the note.
    // Otherwise any entry of the branch gives kKeptInOutbox, and a branch with none gives an empty
    // note.
    for (const Entry& e : outbox.entries) {
        if (e.branchKey != branchKey)
            continue;
        if (e.state == EntryState::Refused)
            return changeRefused(e.note);
        if (e.state == EntryState::Conflict) {
            const std::optional<DecodedGuest> guest =
                Decode_RecordLine(QStringView(e.recordLine), accountKeyDigit(m_account.id));
            return changedElsewhere(guest ? displayText(*guest) : e.encodedIndex());
        }
        note = kKeptInOutbox;
    }
    return note;
}

} // namespace korvalo
