#pragma once

#include "core/clock.h"
#include "core/key_digit_source.h"
#include "core/server_address.h"
#include "io/account_config.h"
#include "io/data_server.h"
#include "io/local_folders.h"
#include "journal/journal_entry.h"
#include "records/codec.h"
#include "records/guest_list.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace korvalo {

namespace journal {
class Writer;
}

namespace editor {
// meldung while a changed guest waits in the outbox.
inline const QString kKeptInOutbox = QStringLiteral(
    "Die Änderung ist auf diesem Computer gespeichert und wird gesendet, sobald der Server erreichbar ist.");
// meldung when the outbox file could not be written either: the change is held only
// while the program runs.
inline const QString kOutboxNotWritten = QStringLiteral(
    "Achtung: Die Änderung konnte nicht auf diesem Computer gespeichert werden. Sie wird "
    "gesendet, sobald der Server erreichbar ist - bitte das Programm bis dahin nicht beenden.");
// Title of the box that reports what the outbox could not send.
inline const QString kOutboxTitle = QStringLiteral("Hinweis");
// The record line would make an address longer than the server takes.
inline const QString kRecordTooLong =
    QStringLiteral("Der Datensatz ist zu lang für den Server. Bitte lange Eingaben kürzen (z. B. Telefon / "
                   "Lieblingsgetränk / Vorlieben oder den Sperrgrund). Es wurde nichts geändert.");
// Delete or change while the form shows no stored guest.
inline const QString kNoGuestOpen = QStringLiteral("Es ist kein gespeicherter Spieler geöffnet.");
// A completed refusal of the server, with its text.
inline QString createRefused(const QString& reply) {
    return QStringLiteral("Der Server hat den Datensatz nicht gespeichert: \"%1\"").arg(reply.trimmed());
}
inline QString changeRefused(const QString& reply) {
    return QStringLiteral("Der Server hat den geänderten Datensatz abgelehnt: \"%1\". Die Änderung ist auf "
                          "diesem Computer gespeichert und wird nicht erneut gesendet; bitte Eingaben "
                          "prüfen und erneut ändern.")
        .arg(reply.trimmed());
}
// An entry whose guest was changed elsewhere meanwhile.
inline QString changedElsewhere(const QString& name) {
    return QStringLiteral("Der Spieler %1 wurde inzwischen an anderer Stelle geändert. Die Änderung dieses "
                          "Computers wurde nicht gesendet; bitte den Spieler prüfen und erneut ändern.")
        .arg(name);
}
// A change about to be made over a version the server no longer holds.
inline QString changedElsewhereBeforeChange(const QString& name) {
    return QStringLiteral(
               "Der Spieler %1 wurde inzwischen an anderer Stelle geändert. Es wurde nichts "
               "geändert; die Filiale wird neu geladen, bitte den Spieler prüfen und erneut ändern.")
        .arg(name);
}
// The server failed while deleting (an error of the server, or a page in place of its
// reply): it may have deleted the guest or not.
inline const QString kDeleteUnknown = QStringLiteral(
    "Der Server hat beim Löschen einen Fehler gemeldet; ob der Spieler gelöscht wurde, ist nicht bekannt. "
    "Bitte die Filiale neu laden und prüfen.");
} // namespace editor

// The only ways a guest record reaches the server: create, change (delete plus
// upload of the same index number) and delete, each followed by the branch's time
// stamp.
//
// A record line is checked against the longest address the server takes before
// anything is sent. A change deletes the stored record before it uploads the new
// version; when that upload fails, or when the outcome of the delete or of an upload
// is unknown (the reply was lost), the new version is kept in the outbox (outbox.ini
// in the local data folder, one entry per line, Windows-1252, CR LF) and shows in the
// branch's guest list meanwhile.
//
// Sending an entry again never overwrites what the server holds: the branch's data
// is fetched first; when it holds exactly the entry's line the entry is done, when it
// holds no line of that index number the line is added, and when it holds another
// version the entry stays and the operator is told (unless that version is the one
// the change was made from: then the change is completed). A refusal of the server
// (a completed reply other than "OK") is kept with the server's text and is not sent
// again by itself; a new change or the deletion of that guest replaces it. When the
// outbox file cannot be written, the entry is held in memory and sent all the same;
// the outcome says so.
//
// With a change journal set, every write is recorded there before its first request
// goes out and completed when its outcome is known; sending an outbox entry is a write
// of its own. The journal never stops or fails a write.
class RecordStore {
public:
    RecordStore(DataServer& server, AccountConfig account, LocalFolders folders, const Clock& clock,
                KeyDigitSource& keys);

    // ---- change journal ---------------------------------------------------------------
    // The journal the writes are recorded in; null: none. branchLabel gives the label
    // of a branch key for the entries (empty: the entries name the key only).
    void setJournal(journal::Writer* journal,
                    std::function<QString(const QString& branchKey)> branchLabel = {});
    journal::Writer* journal() const { return m_journal; }
    // Tells after a request that did not complete whether the operator cancelled it
    // (the wait's "Abbrechen"), such as WaitingDataServer::lastRequestCancelled. A
    // request made inside a cancelled WaitJob counts as cancelled without it.
    void setCancelCheck(std::function<bool()> cancelled) { m_cancelCheck = std::move(cancelled); }

    // ---- single requests --------------------------------------------------------------
    enum class Sent {
        Done,    // a success status and the reply the script gives on success
        Refused, // the server answered and did not act: a 4xx, or another text
        Unknown, // no reply, a failure of the server (5xx) or a page in place of the
                 // reply: the server may or may not have acted
    };
    struct SendResult {
        Sent sent = Sent::Unknown;
        QString reply;         // the server's text
        bool answered = false; // a reply came (Unknown: the server failed, or a page came)
    };
    // addclientF; Done only for the reply "OK".
    SendResult Upload_Record(const QString& branchKey, const QString& recordLine);
    // delclientF; Done only for the reply "ok".
    SendResult Delete_Request(const QString& branchKey, const QString& encodedIndex);
    // timestampF with the local date and time; the reply is not read.
    void Send_Timestamp(const QString& branchKey);
    // The addclientF address of a record line fits the server's limit.
    bool fitsServer(const QString& branchKey, const QString& recordLine) const;

    // ---- actions of the editor ----------------------------------------------------------
    enum class Result {
        Created,          // kCreatedOnServer
        Changed,          // kChanged
        Deleted,          // kDeletedOnServer
        NoBranch,         // kChooseBranchFirst; nothing sent
        NoGuest,          // kNoGuestOpen: the form shows no stored guest; nothing sent
        MissingInput,     // kMissingInput; nothing sent
        Duplicate,        // kDuplicate; nothing sent: hide Speichern, TextOK and TextNO
        TooLong,          // kRecordTooLong; nothing sent
        UploadFailed,     // kUploadFailed (creating): nothing stored
        Refused,          // creating: the server's refusal; nothing stored
        DeleteFailed,     // kDeleteFailed: nothing changed on the server
        DeleteUnknown,    // kDeleteUnknown: the server failed; it may have deleted
        ChangedElsewhere, // changedElsewhereBeforeChange: the server holds another
                          // version than the form came from; nothing sent
        KeptInOutbox,     // kKeptInOutbox: the new version waits here and is sent again
        RefusedKept,      // changing: refused after the delete; kept here, not sent again
        OutboxNotWritten, // kOutboxNotWritten: as KeptInOutbox, but held in memory only
    };
    struct Outcome {
        Result result = Result::MissingInput;
        QString message; // the text meldung shows at the end
        // Storing went past its check: the search field shows kSearchPrompt and
        // "Speichern" is hidden.
        bool searchPromptReset = false;
        // The code text of the index number, for a later delete or change.
        QString encodedIndex;
        // The guest as the list now holds it (stored, or waiting in the outbox).
        DecodedGuest guest;

        bool succeeded() const {
            return result == Result::Created || result == Result::Changed || result == Result::Deleted;
        }
        // The list holds the new version (stored, or kept here).
        bool listed() const {
            return result == Result::Created || result == Result::Changed || result == Result::KeptInOutbox ||
                   result == Result::RefusedKept || result == Result::OutboxNotWritten;
        }
    };

    // Store_Record: check, "xy" fills, escape, encode, duplicate test, upload. fields
    // are the editor's 16 fields and afterwards hold what the editor shows; guests is
    // the sorted guest list (spielerdata), which gets the new guest when it is stored
    // or waits in the outbox.
    Outcome Store_Record(GuestRecord& fields, GuestList& guests, const QString& branchKey);

    // Creating after the window's questions (editor::checkCreate, Make_InternalContact):
    // escape, birth name, index number, new status, then Store_Record.
    Outcome Create_Record(GuestRecord& fields, GuestList& guests, const QString& branchKey);

    // Deleting the open guest: delclientF, Remove_FromList, time stamp. A waiting
    // outbox entry of the same guest is dropped as well.
    Outcome Delete_Record(const GuestRecord& fields, const QString& encodedIndex, GuestList& guests,
                          const QString& branchKey);

    // The change action: fields (field 12 already taken from Dokument) replace the
    // stored guest encodedIndex, which the form loaded as previous; index number and
    // encoded index number stay. Missing input, a duplicate index number and a record
    // too long for the server are found before anything is deleted. Before the
    // delete the branch's time stamp is asked: when the server's data is newer than
    // the download the form came from, the change goes on only while the server still
    // holds exactly that version of the guest (else ChangedElsewhere, nothing sent).
    Outcome Change_Record(GuestRecord& fields, const QString& encodedIndex, const DecodedGuest& previous,
                          GuestList& guests, const QString& branchKey);

    // ---- outbox -----------------------------------------------------------------------
    struct FlushResult {
        int sent = 0;             // entries the server took (or held already)
        int waiting = 0;          // entries still waiting (of the branch, or all)
        bool unreachable = false; // a request did not complete; sending stopped there
        bool written = true;      // false: the outbox file could not be updated
        QStringList problems;     // refusals and conflicts found now, for the operator
    };
    // Sends what waits for one branch; call before every request for that branch.
    FlushResult flushOutbox(const QString& branchKey);
    // Sends everything that waits (at start).
    FlushResult flushOutbox();

    // The guests kept here for a branch that the guest list shows (waiting or refused).
    GuestList pendingGuests(const QString& branchKey) const;
    // Puts those guests into a guest list, replacing guests of the same index number.
    void mergePending(GuestList& guests, const QString& branchKey) const;
    int pendingCount() const;
    // What meldung says about the entries of a branch; empty when none waits.
    QString waitingNote(const QString& branchKey) const;

    const LocalFolders& folders() const { return m_folders; }
    const AccountConfig& account() const { return m_account; }

private:
    enum class EntryState { Waiting, Refused, Conflict };
    struct Entry {
        QString branchKey;
        QString recordLine;
        QString previousLine; // record line of the version a change was made from
        EntryState state = EntryState::Waiting;
        QString note; // the server's refusal
        QString encodedIndex() const;
    };
    struct Outbox {
        QList<Entry> entries;
        QStringList foreignLines;    // lines that are no entry; written back unchanged
        bool fileUnreadable = false; // the file exists but could not be read
    };

    Outbox loadOutbox() const;
    bool saveOutbox(const Outbox& outbox);
    // Adds or replaces the entry of the same branch and index number.
    bool keepInOutbox(const Entry& entry);
    // Drops the entries of that branch and index number; false when the file could not
    // be updated.
    bool dropFromOutbox(const QString& branchKey, const QString& encodedIndex);
    FlushResult flush(const std::optional<QString>& branchKey);
    // What the server holds now of some guests of a branch: their lines (read from
    // the branch's data, streamed to a scratch file). Missing: the branch has no data
    // file; Failed: no answer, an error of the server or a page in place of the data.
    struct ServerLines {
        enum class State { Read, Missing, Failed } state = State::Failed;
        QStringList lines; // of the asked index numbers, in the file's order
    };
    ServerLines fetchServerLines(const QString& branchKey, const QStringList& encodedIndexes);
    // The server holds another version of previous than the form came from (asked
    // only when its data is newer than the download the form came from).
    bool changedOnServer(const QString& branchKey, const QString& encodedIndex, const DecodedGuest& previous);
    // Sends one entry by the rules above, against the branch's lines on the server.
    enum class EntrySent { Done, Kept, Unreachable };
    EntrySent resend(Entry& entry, const QStringList& serverLines, QStringList& problems);
    // The record line of a guest as the list holds it (for Entry::previousLine).
    QString recordLineOf(const DecodedGuest& guest, const QString& branchKey) const;
    Outcome keptOutcome(const Entry& entry, const DecodedGuest& guest);

    // Journal: an entry before the first request of a write (empty id without a
    // journal), and its completion.
    QString journalBegin(journal::Action action, const QString& branchKey, const QString& encodedIndex,
                         const QString& guestName, const journal::BlockStatus& before,
                         const journal::BlockStatus& after,
                         journal::Outcome outcome = journal::Outcome::Pending, const QString& text = {});
    void journalEnd(const QString& id, journal::Outcome outcome, const QString& text = {});
    // A write whose outcome is unknown and that waits in the outbox (result of
    // keptOutcome): cancelled, kept or held in memory only.
    void journalKept(const QString& id, Result kept);
    // A request that did not complete was cancelled by the operator.
    bool requestCancelled() const;

    DataServer& m_server;
    AccountConfig m_account;
    LocalFolders m_folders;
    ServerAddress m_address;
    const Clock& m_clock;
    KeyDigitSource& m_keys;
    // The outbox as it should be when the file could not be written (or read).
    std::optional<Outbox> m_unsaved;
    // m_unsaved was made while the file could not be read.
    bool m_unsavedMissesFile = false;
    journal::Writer* m_journal = nullptr;
    std::function<QString(const QString&)> m_branchLabel;
    std::function<bool()> m_cancelCheck;
};

} // namespace korvalo
