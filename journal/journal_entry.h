#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace korvalo::journal {

// What a journal entry records. The ids are stored in the files and never change;
// the labels are what the console and the exports show.
enum class Action {
    Create,
    Change,
    Delete,
    BlockEntry,
    BlockLift,
    OutboxSend,
    OasisJob,
    UploadMainIni,
    UploadBranchSettings,
    UploadHeadOfficeSettings,
    MessageSent,
    MessageDeleted,
    ReportCreated,
};

// How a write ended. Pending: recorded before sending, no completion yet.
enum class Outcome {
    Pending,
    Ok,
    InOutbox,
    Refused,
    Cancelled,
    Failed,
};

QList<Action> allActions();
QList<Outcome> allOutcomes();
QString actionId(Action action);       // "anlegen", "sperre", ...
QString actionLabel(Action action);    // "Angelegt", "Sperre eingetragen", ...
QString outcomeId(Outcome outcome);    // "offen", "ok", ...
QString outcomeLabel(Outcome outcome); // "offen", "erledigt", ...
std::optional<Action> actionFromId(QStringView id);
std::optional<Outcome> outcomeFromId(QStringView id);

// A guest's block as it was before or after the write; all empty when the guest had
// none (or the action concerns no guest).
struct BlockStatus {
    QString kind;   // block kind as the console names it
    QDate end;      // invalid: no end date
    QString reason; // free text

    bool isEmpty() const { return kind.isEmpty() && !end.isValid() && reason.isEmpty(); }
    friend bool operator==(const BlockStatus&, const BlockStatus&) = default;
};

// One line of the journal. A write is recorded as an entry (completes empty, outcome
// Pending or already final) before it is sent; when its outcome is known a second line,
// the completion, names the entry's id in completes and carries the outcome. The
// journal never holds a password.
struct Entry {
    QString id;        // unique; a completion's own id as well
    QString completes; // id of the entry this line completes; empty for an entry
    QDateTime time;    // local time with its offset from UTC
    QString user;      // the computer's user name
    QString accessLevel;
    QString branchKey;
    QString branchLabel;
    QString guestIndex; // encoded index of the guest
    QString guestName;  // display name
    Action action = Action::Create;
    QString detail; // what else names the write: OASIS job kind, file, message subject
    BlockStatus before;
    BlockStatus after;
    Outcome outcome = Outcome::Pending;
    QString outcomeText; // the server's text of a refusal, the reason of a failure
    QByteArray prev;     // hash of the previous line of the chain (64 hex digits)
    QByteArray hash;     // SHA-256 of this line's canonical bytes (64 hex digits)

    bool isCompletion() const { return !completes.isEmpty(); }
};

// The prev of the very first line of a journal.
QByteArray firstPrev();

// The canonical bytes of an entry: one JSON object in UTF-8, without blanks, every
// member present, in the fixed order v, id, completes, time, user, level, branch,
// branchLabel, guest, guestName, action, detail, before, after, outcome, text, prev
// (before and after: kind, end, reason). Strings escape '"', '\\' and the control
// characters (\b \f \n \r \t, others as \u00XX); everything else stays as it is.
// time is ISO 8601 with the offset ("2026-12-15T10:11:12+01:00"), end "YYYY-MM-DD"
// or "".
QByteArray canonicalBytes(const Entry& entry);
// SHA-256 of bytes in lowercase hex.
QByteArray sha256Hex(const QByteArray& bytes);
// The journal line of an entry whose prev is set: the canonical bytes with the member
// "hash" added last, and "\n". Sets entry.hash.
QByteArray lineFor(Entry& entry);

// A line read back. hashOk: the line is exactly the canonical bytes of what it holds
// followed by "hash", and the hash matches them.
struct ParsedLine {
    std::optional<Entry> entry; // nothing: the line is no journal entry
    bool hashOk = false;
    QString error; // German, why the line is not readable
};
ParsedLine parseLine(const QByteArray& line);

// Time in the form stored: ISO 8601 with the offset from UTC.
QString timeText(const QDateTime& time);
// "YYYY-MM", the month file an entry at this time goes to (without ".jsonl").
QString monthName(const QDateTime& time);
QString monthName(const QDate& day);

// An entry together with the completion that names it, if any.
struct Record {
    Entry entry;
    std::optional<Entry> completion;

    Outcome outcome() const { return completion ? completion->outcome : entry.outcome; }
    QString outcomeText() const { return completion ? completion->outcomeText : entry.outcomeText; }
};
// Entries (not completions) in the order given, each with the last completion that
// names it.
QList<Record> pairRecords(const QList<Entry>& lines);

} // namespace korvalo::journal
