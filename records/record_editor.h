#pragma once

#include "core/poll_timer.h"
#include "records/codec.h"
#include "records/record_store.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;

namespace korvalo {

class MainWindow;

// The record editor of the main window: the fields datarecord 1 to 11 with their key
// filter and their checks on leaving, and the buttons "Speichern" (create), "Ändern"
// (change) and "Löschen" (delete). Every guest record reaches the server through its
// RecordStore, which also keeps a changed guest whose upload failed (the outbox).
class RecordEditor : public QObject {
    Q_OBJECT
public:
    // Built by the console's composition root (attachEditing); lives as a child of the main window.
    explicit RecordEditor(MainWindow& main);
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
    // The record field that last received the focus; 0 for the search field.
    int poshelper() const;
    void setPoshelper(int field);
    // Typing in record field n (also a letter of the character picker).
    void datarecord_Change(int field);

    // The 16 fields as the window shows them, and back.
    GuestRecord fields() const;
    void showFields(const GuestRecord& record);

    RecordStore& store() { return m_store; }
    MainWindow& mainWindow() { return m_main; }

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

    MainWindow& m_main;
    RecordStore m_store;
    bool m_changeMode = false;
    std::unique_ptr<PollTimer> m_outboxTimer;
    bool m_sendingOutbox = false;
    void keepTryingWhileWaiting(int waiting);
};

} // namespace korvalo
