#pragma once

#include "io/poll_timer.h"
#include "records/codec.h"
#include "records/record_store.h"
#include "state/console_context.h"
#include "state/console_state.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korvalo {

// The controls the record editor works on (objectNames in brackets).
struct RecordFormControls {
    // The window the form sits in: owner of the editor's message boxes.
    QWidget* window = nullptr;
    std::array<QLineEdit*, kGuestFieldCount> fields{}; // datarecord 0 to 15
    QComboBox* document = nullptr;                     // Dokument
    QPushButton* create = nullptr;                     // SaveDatensatzN "Speichern"
    QPushButton* change = nullptr;                     // changedata "Ändern"
    QPushButton* remove = nullptr;                     // deleteDatensatz "Löschen"
    QPushButton* openBlockPanel = nullptr;             // sperr_butt "Sperren"
    QPushButton* oasisQuery = nullptr;                 // Command15 "Prüfung"
    QWidget* blockPanel = nullptr;                     // Sperren
    QLineEdit* searchField = nullptr;                  // suchfeld
    QLabel* admitted = nullptr;                        // TextOK
    QLabel* refused = nullptr;                         // TextNO
};

// What the record editor has the window do around a stored guest.
struct RecordEditorActions {
    // The status line meldung.
    std::function<void(const QString&)> setStatus;
    // The form as it is now counts as saved (no question before a reset).
    std::function<void()> markFormSaved;
    // The buttons of a stored guest ("Ändern", "Löschen", "Sperren", "Prüfung").
    std::function<void()> showGuestButtons;
    // The admission verdict of the guest in the form.
    std::function<void()> checkAdmission;
    // The chosen branch's data loaded again when the server holds newer.
    std::function<void()> refreshBranchData;
    // The empty guest view (after a delete).
    std::function<void()> resetGuestView;
    // A guest was added to or removed from the guest list: searches and the block
    // list follow.
    std::function<void()> guestListChanged;
};

struct RecordEditorInput {
    ConsoleState& state;
    // The services the editor stores through (server, account, folders, clock, keys).
    const ConsoleContext& context;
    RecordFormControls controls;
    RecordEditorActions actions;
};

// The record editor of the main window: the fields datarecord 1 to 11 with their key
// filter and their checks on leaving, and the buttons "Speichern" (create), "Ändern"
// (change) and "Löschen" (delete). Every guest record reaches the server through its
// RecordStore, which also keeps a changed guest whose upload failed (the outbox).
class RecordEditor : public QObject {
    Q_OBJECT
public:
    // Built by the console's composition root (attachEditing).
    explicit RecordEditor(RecordEditorInput input);
    ~RecordEditor() override;

    // SaveDatensatzN: creates the guest in the fields.
    void SaveDatensatzN_Click();
    // changedata, the change action: the fields replace the open guest on the server,
    // which keeps its index number. Block entry and the chip-card deletion run it too,
    // also on the access level where the button is disabled. Nothing when it stopped
    // before storing (no document chosen, the question answered with No).
    std::optional<RecordStore::Outcome> changedata_Click();
    // deleteDatensatz: deletes the open guest after the question.
    void deleteDatensatz_Click();

    // Set while a change runs: keeps "Speichern" hidden while typing.
    bool changeMode() const { return m_changeMode; }
    // Typing in record field n (also a letter of the character picker).
    void datarecord_Change(int field);

    // The controls of the form, for the parts that stand in for its buttons (the block
    // panel hides them while it is open).
    const RecordFormControls& form() const { return m_form; }

    // The 16 fields as the window shows them, and back.
    GuestRecord fields() const;
    void showFields(const GuestRecord& record);

    RecordStore& store() { return m_store; }

    // Before the guest data of a branch is requested: what waits for that branch in
    // the outbox goes out first.
    void sendBeforeBranchRequest(const QString& branchKey);
    // The guest list of a branch was read: what waits in the outbox for it is shown
    // in it, and the status line tells that it waits.
    void showWaitingChanges(const QString& branchKey);
    // The server answers again after an outage: what waits is sent.
    void sendWhenServerAnswers();

    // Sends what waits in the outbox (start of the console); meldung tells when some
    // of it still waits.
    void flushOutboxAtStart();
    // While changes wait in the outbox they are sent again at every tick of this timer
    // (every 30 s) and as soon as the server answers again; meldung tells how many
    // went out. Tests hand in a timer they tick themselves.
    void setOutboxTimer(std::unique_ptr<PollTimer> timer);
    PollTimer& outboxTimer() const { return *m_outboxTimer; }
    static constexpr int kOutboxRetryMs = 30000;
    void sendWaitingChanges();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int fieldOf(const QObject* object) const;
    QLineEdit* field(int index) const;
    // True when the key is consumed.
    bool datarecord_KeyPress(int field, const QKeyEvent& event);
    void datarecord_LostFocus(int field);
    // Refuses a field like leaving it does: beep, cursor back, message.
    void refuseField(int field, const QString& message);
    bool newRecordFieldsAccepted();
    void showOutcome(const RecordStore::Outcome& outcome);
    // After a create or change: the guest stays open with its verdict and its buttons.
    void showSavedGuest(const RecordStore::Outcome& outcome);
    void guestListChanged();
    void tellWhenChangesWait(const QString& branchKey);
    // What the outbox could not send (refusals, changes made elsewhere), in one box.
    void tellOutboxProblems(const RecordStore::FlushResult& flushed);

    ConsoleState& m_state;
    const ConsoleContext& m_context;
    const RecordFormControls m_form;
    const RecordEditorActions m_actions;
    RecordStore m_store;
    bool m_changeMode = false;
    std::unique_ptr<PollTimer> m_outboxTimer;
    bool m_sendingOutbox = false;
    void keepTryingWhileWaiting(int waiting);
};

} // namespace korvalo
