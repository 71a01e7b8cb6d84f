#pragma once

#include "core/address.h"
#include "core/clock.h"
#include "core/dataserver.h"
#include "core/localfolders.h"
#include "records/codec.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvalo {

namespace editor {
// meldung while a changed guest waits in the outbox.
inline const QString kKeptInOutbox = QStringLiteral(
    "Die Änderung ist auf diesem Computer gespeichert und wird gesendet, sobald der Server erreichbar ist.");
// meldung when the outbox file could not be written either: the change is held only
// while the program runs.
inline const QString kOutboxNotWritten = QStringLiteral(
    "Achtung: Die Änderung konnte nicht auf diesem Computer gespeichert werden. Sie wird "
    "gesendet, sobald der Server erreichbar ist - bitte das Programm bis dahin nicht beenden.");
} // namespace editor

// The only ways a guest record reaches the server: create, change (delete plus
// upload of the same index number) and delete, each followed by the branch's time
// stamp.
//
// A change deletes the stored record before it uploads the new version. When that
// upload fails, the guest would be gone from the server, and with it any block. The
// record line is therefore kept in the outbox file (outbox.ini in the local data
// folder, one "BranchKey;record line" per line, Windows-1252, CR LF) and sent again
// before the next request for its branch and at every start; it leaves the outbox
// only after the server answered exactly "OK". Re-sending first deletes the index
// number, so a record is never stored twice even when an earlier reply got lost.
// When the outbox file cannot be written, the entry is held in memory and sent all
// the same; the outcome says so.
class RecordStore {
public:
    RecordStore(DataServer& server, AccountConfig account, LocalFolders folders, const Clock& clock,
                KeyDigitSource& keys);

    // ---- single requests --------------------------------------------------------------
    // addclientF; true only for the reply "OK".
    bool Upload_Record(const QString& branchKey, const QString& recordLine);
    // delclientF; true only for the reply "ok".
    bool Delete_Request(const QString& branchKey, const QString& encodedIndex);
    // timestampF with the local date and time; the reply is not read.
    void Send_Timestamp(const QString& branchKey);

    // ---- actions of the editor ----------------------------------------------------------
    enum class Result {
        Created,          // kCreatedOnServer
        Changed,          // kChanged
        Deleted,          // kDeletedOnServer
        NoBranch,         // kChooseBranchFirst; nothing sent
        MissingInput,     // kMissingInput; nothing sent
        Duplicate,        // kDuplicate; nothing sent: hide Speichern, TextOK and TextNO
        UploadFailed,     // kUploadFailed (creating): nothing stored
        DeleteFailed,     // kDeleteFailed: nothing changed on the server
        KeptInOutbox,     // kKeptInOutbox: deleted on the server, new version waits here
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

        bool succeeded() const {
            return result == Result::Created || result == Result::Changed || result == Result::Deleted;
        }
    };

    // Store_Record: check, "xy" fills, escape, encode, duplicate test, upload. fields
    // are the editor's 16 fields and afterwards hold what the editor shows; guests is
    // the sorted guest list (spielerdata), which gets the new line on success.
    Outcome Store_Record(GuestRecord& fields, QStringList& guests, const QString& branchKey);

    // Creating after the window's questions (editor::checkCreate, Make_InternalContact):
    // escape, birth name, index number, new status, then Store_Record.
    Outcome Create_Record(GuestRecord& fields, QStringList& guests, const QString& branchKey);

    // Deleting the open guest: delclientF, Remove_FromList, time stamp. A waiting
    // outbox entry of the same guest is dropped as well.
    Outcome Delete_Record(const GuestRecord& fields, const QString& encodedIndex, QStringList& guests,
                          const QString& branchKey);

    // The change action: fields (field 12 already taken from Dokument) replace the
    // stored guest encodedIndex, keeping index number and encoded index number.
    // Missing input and a duplicate index number are found before anything is
    // deleted. When the upload fails after the delete, the new version waits in the
    // outbox and stays in the guest list.
    Outcome Change_Record(GuestRecord& fields, const QString& encodedIndex, QStringList& guests,
                          const QString& branchKey);

    // ---- outbox -----------------------------------------------------------------------
    struct FlushResult {
        int sent = 0;             // entries the server took
        int waiting = 0;          // entries still waiting (of the branch, or all)
        bool unreachable = false; // a request did not complete; sending stopped there
        bool written = true;      // false: the outbox file could not be updated
    };
    // Sends what waits for one branch; call before every request for that branch.
    FlushResult flushOutbox(const QString& branchKey);
    // Sends everything that waits (at start).
    FlushResult flushOutbox();

    // The list lines of the guests that wait for a branch (for spielerdata).
    QStringList pendingListLines(const QString& branchKey) const;
    // Puts the waiting guests of a branch into a guest list, replacing lines of the
    // same index number.
    void mergePending(QStringList& guests, const QString& branchKey) const;
    int pendingCount() const;

    const LocalFolders& folders() const { return m_folders; }
    const AccountConfig& account() const { return m_account; }

private:
    struct Entry {
        QString branchKey;
        QString recordLine;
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
    bool keepInOutbox(const QString& branchKey, const QString& recordLine);
    // Drops the entries of that branch and index number; false when the file could not
    // be updated.
    bool dropFromOutbox(const QString& branchKey, const QString& encodedIndex);
    FlushResult flush(const std::optional<QString>& branchKey);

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
};

} // namespace korvalo
