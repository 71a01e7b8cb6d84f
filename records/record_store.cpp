#include "records/record_store.h"

#include "core/cp1252.h"
#include "core/profilestore.h"
#include "core/reply_rules.h"
#include "records/branch_registry.h"
#include "records/editor_rules.h"

#include <QFile>
#include <QFileInfo>

namespace korvalo {

using namespace editor;

namespace {

const QString kSeparator = QStringLiteral("---");

QString leadingField(const QString& line) {
    const qsizetype end = line.indexOf(kSeparator);
    return end < 0 ? line : line.first(end);
}

RecordStore::Outcome outcome(RecordStore::Result result, const QString& message) {
    RecordStore::Outcome o;
    o.result = result;
    o.message = message;
    return o;
}

} // namespace

QString RecordStore::Entry::encodedIndex() const {
    return leadingField(recordLine);
}

RecordStore::RecordStore(DataServer& server, AccountConfig account, LocalFolders folders, const Clock& clock,
                         KeyDigitSource& keys)
    : m_server(server), m_account(std::move(account)), m_folders(std::move(folders)),
      m_address(m_account.base), m_clock(clock), m_keys(keys) {}

// ---- single requests ----------------------------------------------------------------

bool RecordStore::Upload_Record(const QString& branchKey, const QString& recordLine) {
    const Reply reply = m_server.Get_Text(
        m_address.script(u"addclientF.cgi", m_account.id + u';' + branchKey + u';' + recordLine));
    return reply::isExactOK(reply.text);
}

bool RecordStore::Delete_Request(const QString& branchKey, const QString& encodedIndex) {
    const Reply reply = m_server.Get_Text(m_address.script(
        u"delclientF.cgi", m_account.id + kSeparator + branchKey + kSeparator + encodedIndex));
    return reply::isExactOk(reply.text);
}

void RecordStore::Send_Timestamp(const QString& branchKey) {
    m_server.Get_Text(m_address.script(u"timestampF.cgi", m_account.id + kSeparator + branchKey + kSeparator +
                                                              formatDateTime(m_clock.now())));
}

// ---- actions of the editor ------------------------------------------------------------

RecordStore::Outcome RecordStore::Store_Record(GuestRecord& fields, QStringList& guests,
                                               const QString& branchKey) {
    if (std::optional<QString> missing = Validate_Record(fields)) {
        Restore_EditorFields(fields);
        return outcome(Result::MissingInput, *missing);
    }
    Fill_EmptyFields(fields);
    Escape_Fields(fields);
    const EncodedRecord encoded = Encode_Record(fields, m_account.id, branchKey, m_clock.today(), m_keys);

    Outcome o;
    o.searchPromptReset = true;
    o.encodedIndex = encoded.encodedIndex;
    if (Check_Duplicate(guests, fields[FieldIndex])) {
        o.result = Result::Duplicate;
        o.message = kDuplicate;
    } else if (!Upload_Record(branchKey, encoded.recordLine)) {
        o.result = Result::UploadFailed;
        o.message = kUploadFailed;
    } else {
        insertSorted(guests, guestListLine(encoded.listText));
        Send_Timestamp(branchKey);
        o.result = Result::Created;
        o.message = kCreatedOnServer;
    }
    Restore_EditorFields(fields);
    return o;
}

RecordStore::Outcome RecordStore::Create_Record(GuestRecord& fields, QStringList& guests,
                                                const QString& branchKey) {
    if (!isBranchKey(branchKey))
        return outcome(Result::NoBranch, kChooseBranchFirst);
    flushOutbox(branchKey);
    Prepare_NewRecord(fields, branchKey, m_clock.today());
    return Store_Record(fields, guests, branchKey);
}

RecordStore::Outcome RecordStore::Delete_Record(const GuestRecord& fields, const QString& encodedIndex,
                                                QStringList& guests, const QString& branchKey) {
    flushOutbox(branchKey);
    if (!Delete_Request(branchKey, encodedIndex))
        return outcome(Result::DeleteFailed, kDeleteFailed);
    Remove_FromList(guests, fields[FieldIndex]);
    // A guest that still waited to be sent must not come back with the next flush.
    dropFromOutbox(branchKey, encodedIndex);
    Send_Timestamp(branchKey);
    Outcome o = outcome(Result::Deleted, kDeletedOnServer);
    o.encodedIndex = encodedIndex;
    return o;
}

RecordStore::Outcome RecordStore::Change_Record(GuestRecord& fields, const QString& encodedIndex,
                                                QStringList& guests, const QString& branchKey) {
    flushOutbox(branchKey);

    // Everything that would stop the upload is checked before the delete: a record
    // deleted and then not stored again would take its block with it.
    if (std::optional<QString> missing = Validate_Record(fields))
        return outcome(Result::MissingInput, *missing);
    {
        GuestRecord escaped = fields;
        Escape_Fields(escaped);
        QStringList others = guests;
        Remove_FromList(others, fields[FieldIndex]);
        if (Check_Duplicate(others, escaped[FieldIndex])) {
            Outcome o = outcome(Result::Duplicate, kDuplicate);
            o.encodedIndex = encodedIndex;
            return o;
        }
    }

    if (!Delete_Request(branchKey, encodedIndex)) {
        Outcome o = outcome(Result::DeleteFailed, kDeleteFailed);
        o.encodedIndex = encodedIndex;
        return o;
    }
    Remove_FromList(guests, fields[FieldIndex]);
    Send_Timestamp(branchKey);

    // Store_Record without a second duplicate test; the index number stays.
    Fill_EmptyFields(fields);
    Escape_Fields(fields);
    const EncodedRecord encoded = Encode_Record(fields, m_account.id, branchKey, m_clock.today(), m_keys);
    Restore_EditorFields(fields);

    Outcome o;
    o.searchPromptReset = true;
    o.encodedIndex = encoded.encodedIndex;
    // The guest stays in the list whether or not the server took it now.
    insertSorted(guests, guestListLine(encoded.listText));
    if (Upload_Record(branchKey, encoded.recordLine)) {
        Send_Timestamp(branchKey);
        dropFromOutbox(branchKey, encoded.encodedIndex);
        o.result = Result::Changed;
        o.message = kChanged;
        return o;
    }
    if (keepInOutbox(branchKey, encoded.recordLine)) {
        o.result = Result::KeptInOutbox;
        o.message = kKeptInOutbox;
    } else {
        o.result = Result::OutboxNotWritten;
        o.message = kOutboxNotWritten;
    }
    return o;
}

// ---- outbox -----------------------------------------------------------------------

RecordStore::Outbox RecordStore::loadOutbox() const {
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
                // Record lines hold digits and dashes only, so the last ";" ends the key.
                const qsizetype at = line.lastIndexOf(u';');
                if (at <= 0 || at + 1 == line.size())
                    file.foreignLines << line.toString();
                else
                    file.entries << Entry{line.first(at).toString(), line.sliced(at + 1).toString()};
            }
        } else {
            file.fileUnreadable = true;
        }
    }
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
    for (const Entry& e : outbox.entries)
        bytes += toCp1252(e.branchKey) + ';' + toCp1252(e.recordLine) + "\r\n";

    bool written = false;
    if (bytes.isEmpty() && !QFileInfo::exists(m_folders.outboxIni()))
        written = true;
    else
        written = writeFileAtomically(m_folders.outboxIni(), bytes);
    if (written) {
        m_unsaved.reset();
        m_unsavedMissesFile = false;
        return true;
    }
    m_unsaved = outbox;
    m_unsavedMissesFile = false;
    return false;
}

bool RecordStore::keepInOutbox(const QString& branchKey, const QString& recordLine) {
    Outbox outbox = loadOutbox();
    const Entry entry{branchKey, recordLine};
    outbox.entries.removeIf(
        [&](const Entry& e) { return e.branchKey == branchKey && e.encodedIndex() == entry.encodedIndex(); });
    outbox.entries << entry;
    return saveOutbox(outbox);
}

bool RecordStore::dropFromOutbox(const QString& branchKey, const QString& encodedIndex) {
    Outbox outbox = loadOutbox();
    const qsizetype removed = outbox.entries.removeIf(
        [&](const Entry& e) { return e.branchKey == branchKey && e.encodedIndex() == encodedIndex; });
    if (removed == 0)
        return !outbox.fileUnreadable && !m_unsaved;
    return saveOutbox(outbox);
}

RecordStore::FlushResult RecordStore::flush(const std::optional<QString>& branchKey) {
    FlushResult result;
    Outbox outbox = loadOutbox();
    QList<Entry> kept;
    QStringList stampedBranches;
    for (const Entry& e : std::as_const(outbox.entries)) {
        const bool ours = !branchKey || e.branchKey == *branchKey;
        if (!ours || result.unreachable) {
            kept << e;
            continue;
        }
        // Deleting first makes a second sending harmless (an earlier "OK" may have
        // been lost on the way back).
        const Reply removed = m_server.Get_Text(m_address.script(
            u"delclientF.cgi", m_account.id + kSeparator + e.branchKey + kSeparator + e.encodedIndex()));
        if (!removed.completed) {
            result.unreachable = true;
            kept << e;
            continue;
        }
        if (!reply::isExactOk(removed.text)) {
            kept << e;
            continue;
        }
        const Reply stored = m_server.Get_Text(
            m_address.script(u"addclientF.cgi", m_account.id + u';' + e.branchKey + u';' + e.recordLine));
        if (!stored.completed)
            result.unreachable = true;
        if (!reply::isExactOK(stored.text)) {
            kept << e;
            continue;
        }
        ++result.sent;
        if (!stampedBranches.contains(e.branchKey))
            stampedBranches << e.branchKey;
    }
    for (const QString& key : std::as_const(stampedBranches))
        Send_Timestamp(key);

    if (result.sent > 0) {
        outbox.entries = kept;
        result.written = saveOutbox(outbox);
    } else {
        result.written = !outbox.fileUnreadable && !m_unsaved;
    }
    for (const Entry& e : std::as_const(kept)) {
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

QStringList RecordStore::pendingListLines(const QString& branchKey) const {
    QStringList lines;
    const int digit = accountKeyDigit(m_account.id);
    const Outbox outbox = loadOutbox();
    for (const Entry& e : outbox.entries) {
        if (e.branchKey != branchKey)
            continue;
        if (std::optional<QString> line = Decode_RecordLine(QStringView(e.recordLine), digit))
            lines << *line;
    }
    return lines;
}

void RecordStore::mergePending(QStringList& guests, const QString& branchKey) const {
    for (const QString& line : pendingListLines(branchKey)) {
        Remove_FromList(guests, leadingField(line));
        insertSorted(guests, line);
    }
}

int RecordStore::pendingCount() const {
    return int(loadOutbox().entries.size());
}

} // namespace korvalo
