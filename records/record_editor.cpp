#include "records/record_editor.h"

#include "records/editor_rules.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace korvalo {

namespace ed = editor;

namespace {

// The record fields the operator types into (0 and 12 to 15 stay hidden).
constexpr int kFirstShownField = 1;
constexpr int kLastShownField = 11;

// Leaving the window or opening a menu is no leaving of the field.
bool leavesField(Qt::FocusReason reason) {
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

} // namespace

RecordEditor::RecordEditor(RecordEditorInput input)
    : m_state(input.state), m_context(input.context), m_form(std::move(input.controls)),
      m_actions(std::move(input.actions)),
      m_store(m_context.server, m_context.account, m_context.folders, m_context.clock, m_context.keys) {
    setObjectName(QStringLiteral("recordEditor"));

    for (int i = kFirstShownField; i <= kLastShownField; ++i) {
        QLineEdit* edit = field(i);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this, i] { datarecord_Change(i); });
    }
    // Tab follows the same order as Enter.
    for (size_t i = 0; i + 1 < ed::kEditorTabOrder.size(); ++i)
        QWidget::setTabOrder(field(ed::kEditorTabOrder[i]), field(ed::kEditorTabOrder[i + 1]));

    connect(m_form.create, &QPushButton::clicked, this, &RecordEditor::SaveDatensatzN_Click);
    connect(m_form.change, &QPushButton::clicked, this, [this] { changedata_Click(); });
    connect(m_form.remove, &QPushButton::clicked, this, &RecordEditor::deleteDatensatz_Click);
    setOutboxTimer(std::make_unique<QtPollTimer>(kOutboxRetryMs));
}

// The outbox: what waits for a branch goes out before the branch is asked for, and
// stays visible in its guest list until the server took it.
void RecordEditor::sendBeforeBranchRequest(const QString& branchKey) {
    if (m_sendingOutbox)
        return;
    const RecordStore::FlushResult flushed = m_store.flushOutbox(branchKey);
    tellOutboxProblems(flushed);
    if (flushed.waiting > 0)
        keepTryingWhileWaiting(flushed.waiting);
}

void RecordEditor::showWaitingChanges(const QString& branchKey) {
    m_store.mergePending(m_state.guestsForEdit(), branchKey);
    tellWhenChangesWait(branchKey);
}

void RecordEditor::sendWhenServerAnswers() {
    if (m_store.pendingCount() > 0)
        sendWaitingChanges();
}

RecordEditor::~RecordEditor() = default;

QLineEdit* RecordEditor::field(int index) const {
    return m_form.fields[size_t(index)];
}

int RecordEditor::fieldOf(const QObject* object) const {
    for (int i = kFirstShownField; i <= kLastShownField; ++i) {
        if (field(i) == object)
            return i;
    }
    return -1;
}

GuestRecord RecordEditor::fields() const {
    GuestRecord record;
    for (int i = 0; i < kGuestFieldCount; ++i)
        record[size_t(i)] = field(i)->text();
    return record;
}

void RecordEditor::showFields(const GuestRecord& record) {
    for (int i = 0; i < kGuestFieldCount; ++i) {
        if (field(i)->text() != record[size_t(i)])
            field(i)->setText(record[size_t(i)]);
    }
}

// ---- Keys, focus and typing ---------------------------------------------------------

bool RecordEditor::eventFilter(QObject* watched, QEvent* event) {
    const int index = fieldOf(watched);
    if (index < 0)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (datarecord_KeyPress(index, *static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::FocusIn:
        m_state.setRecordFocusField(index);
        break;
    case QEvent::FocusOut:
        if (leavesField(static_cast<QFocusEvent*>(event)->reason()))
            datarecord_LostFocus(index);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool RecordEditor::datarecord_KeyPress(int index, const QKeyEvent& event) {
    // Tab moves the focus; it reaches no field as a key.
    if (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab)
        return false;
    // Shortcuts with Ctrl (select all, copy, cut, paste, undo ...) insert nothing
    // themselves: left to the field, whatever text the keyboard gives them. Ctrl with
    // Alt is AltGr on some keyboards and types a character: filtered as typing.
    const Qt::KeyboardModifiers held = event.modifiers();
    if ((held & Qt::ControlModifier) && !(held & Qt::AltModifier))
        return false;
    switch (ed::Filter_Key(index, event.key(), event.text())) {
    case ed::KeyVerdict::Accept:
        return false;
    case ed::KeyVerdict::Drop:
        return true;
    case ed::KeyVerdict::NextField:
        if (const int next = ed::nextEditorField(index); next >= 0)
            field(next)->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

void RecordEditor::datarecord_Change(int) {
    if (const std::optional<bool> show = ed::saveButtonAfterTyping(m_changeMode, m_state.branchKey())) {
        // "Speichern" and "Ändern" share one place: while a guest is open for
        // changing, the place is Ändern's.
        m_form.create->setVisible(*show && !m_form.change->isVisibleTo(m_form.window));
    }
    m_actions.setStatus(QString());
}

void RecordEditor::datarecord_LostFocus(int index) {
    QLineEdit* edit = field(index);
    const ed::FieldCheck check = ed::Leave_Field(index, edit->text(), m_context.clock.today());
    if (!check.accepted) {
        refuseField(index, check.message);
        return;
    }
    if (!edit->text().isEmpty() && check.text != edit->text())
        edit->setText(check.text);
}

void RecordEditor::refuseField(int index, const QString& message) {
    QApplication::beep();
    field(index)->setFocus(Qt::OtherFocusReason);
    m_actions.setStatus(message);
}

// A click on "Speichern" right after typing a refused birth date or postcode sends the
// field back, but the click still arrives: a new guest is checked once more.
bool RecordEditor::newRecordFieldsAccepted() {
    for (const int index : {int(FieldBirthDate), int(FieldPostcode)}) {
        const QString text = field(index)->text();
        if (text.isEmpty())
            continue;
        const ed::FieldCheck check = ed::Leave_Field(index, text, m_context.clock.today());
        if (!check.accepted) {
            refuseField(index, check.message);
            return false;
        }
    }
    return true;
}

// ---- Create, change, delete ---------------------------------------------------------

void RecordEditor::SaveDatensatzN_Click() {
    const QString key = m_state.branchKey();
    GuestRecord record = fields();
    // The document chosen is stored with the new guest, as a change stores it.
    if (const std::optional<QString> document = ed::documentField(m_form.document->currentIndex()))
        record[FieldDocument] = *document;
    switch (ed::checkCreate(key, record)) {
    case ed::CreateStart::NoBranch:
        Dialogs::information(m_form.window, ed::kChooseBranchTitle, ed::kChooseBranchFirst);
        return;
    case ed::CreateStart::AskInternalContact:
        if (!newRecordFieldsAccepted())
            return;
        if (!Dialogs::question(m_form.window, ed::kInternalContactTitle, ed::kInternalContactQuestion,
                               Dialogs::Icon::Error))
            return;
        ed::Make_InternalContact(record, m_context.clock.today());
        break;
    case ed::CreateStart::Ready:
        if (!newRecordFieldsAccepted())
            return;
        break;
    }

    const RecordStore::Outcome outcome = m_store.Create_Record(record, m_state.guestsForEdit(), key);
    showFields(record);
    showOutcome(outcome);
    if (outcome.listed()) {
        m_state.setOpenGuest(outcome.guest, outcome.encodedIndex);
        m_actions.markFormSaved();
        guestListChanged();
        showSavedGuest(outcome);
    }
    switch (outcome.result) {
    case RecordStore::Result::Refused:
    case RecordStore::Result::UploadFailed:
    case RecordStore::Result::TooLong:
        // Nothing was stored: the form keeps its input and may be sent again.
        m_form.create->show();
        break;
    default:
        break;
    }
}

std::optional<RecordStore::Outcome> RecordEditor::changedata_Click() {
    // Only the stored guest the form shows can be changed.
    if (m_state.openGuestKey().isEmpty() || m_state.openGuest().isNull()) {
        m_actions.setStatus(ed::kNoGuestOpen);
        return std::nullopt;
    }
    const std::optional<QString> document = ed::documentField(m_form.document->currentIndex());
    if (!document) {
        m_actions.setStatus(ed::kChooseDocument);
        return std::nullopt;
    }
    field(FieldDocument)->setText(*document);
    if (!Dialogs::destructiveQuestion(m_form.window, ed::kQuestionTitle, ed::kChangeQuestion))
        return std::nullopt;

    for (QWidget* button : std::initializer_list<QWidget*>{m_form.remove, m_form.change, m_form.create,
                                                           m_form.openBlockPanel, m_form.oasisQuery})
        button->hide();
    m_form.window->repaint();

    m_changeMode = true;
    GuestRecord record = fields();
    const RecordStore::Outcome outcome = m_store.Change_Record(
        record, m_state.openGuestKey(), m_state.openGuest(), m_state.guestsForEdit(), m_state.branchKey());
    showFields(record);
    showOutcome(outcome);
    if (outcome.listed()) {
        m_state.setOpenGuest(outcome.guest, outcome.encodedIndex);
        m_actions.markFormSaved();
        guestListChanged();
    }
    m_changeMode = false;
    // The guest stays open with its buttons, whether or not the change went through.
    if (!m_state.openGuestKey().isEmpty() && !m_state.openGuest().isNull())
        showSavedGuest(outcome);
    if (outcome.result == RecordStore::Result::ChangedElsewhere) {
        // Nothing was sent: the form keeps the operator's input, and the branch's data
        // is loaded anew so that the version the server holds can be looked at.
        m_actions.refreshBranchData();
        m_actions.setStatus(outcome.message);
        Dialogs::information(m_form.window, ed::kOutboxTitle, outcome.message);
    }
    return outcome;
}

void RecordEditor::showSavedGuest(const RecordStore::Outcome& outcome) {
    // Block entry closes its panel and shows the verdict itself.
    if (m_form.blockPanel->isVisibleTo(m_form.window))
        return;
    m_actions.showGuestButtons();
    if (!outcome.listed())
        return;
    // The verdict of the guest as stored now; the outcome stays in meldung.
    m_actions.checkAdmission();
    m_actions.setStatus(outcome.message);
}

void RecordEditor::deleteDatensatz_Click() {
    if (m_state.openGuestKey().isEmpty() || m_state.openGuest().isNull()) {
        m_actions.setStatus(ed::kNoGuestOpen);
        return;
    }
    if (!Dialogs::destructiveQuestion(m_form.window, ed::kQuestionTitle, ed::kDeleteQuestion))
        return;
    m_form.remove->hide();
    m_form.window->repaint();

    const RecordStore::Outcome outcome =
        m_store.Delete_Record(fields(), m_state.openGuestKey(), m_state.guestsForEdit(), m_state.branchKey());
    if (outcome.result != RecordStore::Result::Deleted) {
        m_actions.setStatus(outcome.message);
        return;
    }
    guestListChanged();
    m_actions.resetGuestView();
    m_actions.setStatus(outcome.message);
}

void RecordEditor::showOutcome(const RecordStore::Outcome& outcome) {
    if (outcome.result == RecordStore::Result::KeptInOutbox ||
        outcome.result == RecordStore::Result::OutboxNotWritten)
        keepTryingWhileWaiting(1);
    if (outcome.searchPromptReset) {
        m_form.searchField->setText(ed::kSearchPrompt);
        m_form.create->hide();
    }
    if (outcome.result == RecordStore::Result::Duplicate) {
        m_form.create->hide();
        m_form.admitted->hide();
        m_form.refused->hide();
    }
    m_actions.setStatus(outcome.message);
}

void RecordEditor::guestListChanged() {
    // The search and the block list work on the guest list as it is now.
    m_actions.guestListChanged();
}

// ---- Outbox ------------------------------------------------------------------------------

void RecordEditor::flushOutboxAtStart() {
    const RecordStore::FlushResult result = m_store.flushOutbox();
    tellOutboxProblems(result);
    if (!result.written)
        m_actions.setStatus(ed::kOutboxNotWritten);
    else if (result.waiting > 0)
        m_actions.setStatus(ed::kKeptInOutbox);
    keepTryingWhileWaiting(result.waiting);
}

void RecordEditor::setOutboxTimer(std::unique_ptr<PollTimer> timer) {
    const bool running = m_outboxTimer && m_outboxTimer->isEnabled();
    m_outboxTimer = std::move(timer);
    m_outboxTimer->onTick([this] { sendWaitingChanges(); });
    m_outboxTimer->setEnabled(running);
}

void RecordEditor::keepTryingWhileWaiting(int waiting) {
    m_outboxTimer->setEnabled(waiting > 0);
}

void RecordEditor::sendWaitingChanges() {
    // Not in the middle of a question or of another send.
    if (m_sendingOutbox || QApplication::activeModalWidget())
        return;
    m_sendingOutbox = true;
    const RecordStore::FlushResult result = m_store.flushOutbox();
    m_sendingOutbox = false;
    keepTryingWhileWaiting(result.waiting);
    if (result.sent > 0)
        m_actions.setStatus(ed::outboxSentText(result.sent));
    tellOutboxProblems(result);
}

void RecordEditor::tellOutboxProblems(const RecordStore::FlushResult& flushed) {
    if (!flushed.problems.isEmpty())
        Dialogs::information(m_form.window, ed::kOutboxTitle, flushed.problems.join(u"\n\n"_s));
}

void RecordEditor::tellWhenChangesWait(const QString& branchKey) {
    if (m_store.waitingNote(branchKey).isEmpty())
        return;
    // The branch load writes its own status when it ends; this one comes after it.
    QTimer::singleShot(0, this, [this, branchKey] {
        if (m_state.branchKey() != branchKey)
            return;
        if (const QString note = m_store.waitingNote(branchKey); !note.isEmpty())
            m_actions.setStatus(note);
    });
}

} // namespace korvalo
