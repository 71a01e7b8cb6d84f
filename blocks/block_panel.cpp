/*
 * Connects the block panel controls of the main window to the blockentry rules and to the record
 * editor. Each change handler reads all controls into a BlockPanel with panelState and lets a
 * blockentry function adjust it. applyPanel then writes the unlimited flag and the reason back.
 * sperr_butt_Click opens the panel on the guest's current option. Enter_Block builds the blocked
 * record, stores it through the editor's change action and closes the panel. chip_save_Click keeps
 * the state between its two clicks in the message line.
 */
#include "blocks/block_panel.h"

#include "app/main_window.h"
#include "records/record_editor.h"
#include "widgets/close_keys.h"
#include "widgets/title_strip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QValidator>

namespace korvalo {

namespace be = blockentry;

namespace {

// The reason box takes what the operator types up to its 65 characters; a longer
// stored reason (written by a branch) is shown whole and may be shortened.
class ReasonLengthValidator : public QValidator {
public:
    explicit ReasonLengthValidator(QLineEdit* box) : QValidator(box), m_before(box->text()) {
        // The box holds the edited text already while it asks; the text before the
        // edit is the one it last accepted.
        connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { m_before = text; });
    }
    // Runs typeReason on a panel that holds the last accepted text. Whatever reason it leaves
    // becomes the box text, and the cursor is clamped to that length.
    State validate(QString& input, int& position) const override {
        be::BlockPanel panel;
        panel.reason = m_before;
        be::typeReason(panel, input);
        if (panel.reason == m_before && input != m_before)
            return Invalid; // refused as a whole: the box keeps its text
        input = panel.reason;
        position = std::min(position, int(input.size()));
        return Acceptable;
    }

private:
    // The text the box last accepted. It is updated on every textChanged, including changes made
    // by setText.
    QString m_before;
};

} // namespace

BlockPanelController::BlockPanelController(MainWindow& main, RecordEditor& editor)
    : QObject(&main), m_main(main), m_editor(editor) {
    setObjectName(QStringLiteral("blockPanel"));
    const MainWindowUi& ui = m_main.ui();

    connect(ui.sperr_butt, &QPushButton::clicked, this, &BlockPanelController::sperr_butt_Click);
    connect(ui.Picture6, &PictureBox::clicked, this, &BlockPanelController::Picture6_Click);
    closeOnEscape(ui.Picture6, ui.Sperren);
    connect(ui.blockCommand2, &QPushButton::clicked, this, &BlockPanelController::Enter_Block);
    connect(ui.chip_save_1, &QPushButton::clicked, this, &BlockPanelController::chip_save_Click);

    for (const be::BlockOption& option : be::blockOptions()) {
        if (QRadioButton* button = optionButton(option.kind)) {
            const BlockKind kind = option.kind;
            // toggled fires on both check and uncheck. Only the newly checked button runs
            // Option_Click, so one selection runs it once.
            connect(button, &QRadioButton::toggled, this, [this, kind](bool checked) {
                if (checked)
                    Option_Click(kind);
            });
        }
    }
    connect(ui.Dsperre, &QCheckBox::toggled, this, &BlockPanelController::Dsperre_Click);
    connect(ui.DDatum, &QDateEdit::dateChanged, this, [this] {
        // Only the operator changes the date while the panel is shown; the guest load
        // sets it while the panel is closed.
        if (panelShown())
            DDatum_Change();
    });
    // The filter sits on the picker and on its inner line edits, so a press on either reaches
    // eventFilter.
    ui.DDatum->installEventFilter(this);
    for (QLineEdit* text : ui.DDatum->findChildren<QLineEdit*>())
        text->installEventFilter(this);

    ui.Sperrgrund->setValidator(new ReasonLengthValidator(ui.Sperrgrund));
    // toggled fires only on a change, so here the picker is brought in line with the checkbox's
    // starting state.
    Dsperre_Click(ui.Dsperre->isChecked());
}

QRadioButton* BlockPanelController::optionButton(BlockKind kind) const {
    // Looks the button up by its option's object name; a kind with no such button gives nullptr.
    return m_main.findChild<QRadioButton*>(be::optionOf(kind).objectName);
}

bool BlockPanelController::panelShown() const {
    // Visibility is relative to the main window, so the answer holds even while the main window
    // itself is not shown.
    return m_main.ui().Sperren->isVisibleTo(&m_main);
}

be::BlockPanel BlockPanelController::panelState() const {
    const MainWindowUi& ui = m_main.ui();
    be::BlockPanel panel;
    for (const be::BlockOption& option : be::blockOptions()) {
        // If no button is checked, the option keeps the BlockPanel default.
        if (const QRadioButton* button = optionButton(option.kind); button && button->isChecked())
            panel.option = option.kind;
    }
    panel.unlimited = ui.Dsperre->isChecked();
    panel.endDate = ui.DDatum->date();
    panel.reason = ui.Sperrgrund->text();
    return panel;
}

void BlockPanelController::applyPanel(const be::BlockPanel& panel) {
    const MainWindowUi& ui = m_main.ui();
    // Only the flag and the reason are written back, and only when they differ, so Dsperre_Click
    // and the validator's tracking run on real changes alone. The option and end date stay as the
    // controls hold them.
    if (ui.Dsperre->isChecked() != panel.unlimited)
        ui.Dsperre->setChecked(panel.unlimited);
    if (ui.Sperrgrund->text() != panel.reason)
        ui.Sperrgrund->setText(panel.reason);
}

// ---- Side effects -------------------------------------------------------------------------

void BlockPanelController::Option_Click(BlockKind kind) {
    be::BlockPanel panel = panelState();
    be::selectOption(panel, kind);
    applyPanel(panel);
}

void BlockPanelController::Dsperre_Click(bool unlimited) {
    QDateEdit* picker = m_main.ui().DDatum;
    picker->setEnabled(!unlimited);
    if (unlimited) {
        // Shrunk to its drop-down button.
        picker->setFixedWidth(datePickerButtonWidth());
    } else {
        // setFixedWidth set both bounds, so both are reset to let the picker take its laid-out
        // width again.
        picker->setMinimumWidth(0);
        picker->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

int BlockPanelController::datePickerButtonWidth() const {
    const QDateEdit* picker = m_main.ui().DDatum;
    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.editable = true;
    option.frame = true;
    option.rect = QRect(QPoint(0, 0), picker->sizeHint());
    const QRect arrow =
        picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, picker);
    // A style that reports no arrow gets a square button, as wide as the picker is high.
    if (!arrow.isValid())
        return picker->sizeHint().height();
    // The arrow with the frame on both sides.
    return arrow.width() + 2 * (option.rect.right() - arrow.right()) + 2;
}

void BlockPanelController::DDatum_Change() {
    be::BlockPanel panel = panelState();
    be::changeEndDate(panel, m_main.ui().DDatum->date());
    applyPanel(panel);
}

bool BlockPanelController::eventFilter(QObject* watched, QEvent* event) {
    // A click on the picker counts like a change of its date, also for the same date.
    if (event->type() == QEvent::MouseButtonPress && m_main.ui().DDatum->isEnabled() && panelShown())
        DDatum_Change();
    // The event is never consumed, so the press still reaches the picker.
    return QObject::eventFilter(watched, event);
}

// ---- Opening, entering, closing ---------------------------------------------------------

void BlockPanelController::sperr_butt_Click() {
    const MainWindowUi& ui = m_main.ui();
    // The record form's own actions are hidden while the panel is open.
    for (QWidget* button : std::initializer_list<QWidget*>{ui.deleteDatensatz, ui.sperr_butt, ui.Command15,
                                                           ui.changedata, ui.SaveDatensatzN})
        button->hide();
    // The oasis block button and its label appear only when the head office names an oasis site.
    const bool oasis = !m_main.state().headOffice().oasisSite.isEmpty();
    ui.Command7->setVisible(oasis);
    ui.Label68->setVisible(oasis);

    // "keine Sperre" first, then the guest's own option: both with their effects.
    optionButton(BlockKind::None)->setChecked(true);
    // The guest's option comes from the status field shown in the record form.
    if (QRadioButton* own = optionButton(be::openingOption(ui.datarecord[FieldStatus]->text())))
        own->setChecked(true);

    ui.Sperren->show();
    ui.Sperren->raise();
}

void BlockPanelController::Picture6_Click() {
    const MainWindowUi& ui = m_main.ui();
    ui.Sperren->hide();
    ui.deleteDatensatz->show();
    ui.sperr_butt->show();
    ui.changedata->show();
    // Delete, block and change come back; the oasis query comes back only when there is an oasis
    // site.
    if (!m_main.state().headOffice().oasisSite.isEmpty())
        ui.Command15->show();
}

void BlockPanelController::Enter_Block() {
    const MainWindowUi& ui = m_main.ui();
    be::BlockPanel panel = panelState();
    int document = ui.Dokument->currentIndex();
    const GuestRecord blocked = be::Enter_Block(m_editor.fields(), panel, document);
    applyPanel(panel);
    m_editor.showFields(blocked);
    // The index is set after showFields, so the box shows the document index Enter_Block left.
    ui.Dokument->setCurrentIndex(document);

    const std::optional<RecordStore::Outcome> outcome = m_editor.changedata_Click();
    // The panel closes whatever the store gives. The admission and the message follow only for a
    // change or one of the two outbox results.
    Picture6_Click();
    if (outcome && (outcome->result == RecordStore::Result::Changed ||
                    outcome->result == RecordStore::Result::KeptInOutbox ||
                    outcome->result == RecordStore::Result::OutboxNotWritten)) {
        // The admission shown is that of the guest as stored now.
        m_main.Check_Admission();
        m_main.setMeldung(outcome->message);
    }
}

void BlockPanelController::chip_save_Click() {
    // The first click puts the question into the message line. A click while the question is shown
    // no longer returns Ask, so the chip card is removed and the record is stored through the
    // change action.
    if (be::chipDeleteClicked(m_main.ui().meldung->text()) == be::ChipClick::Ask) {
        m_main.setMeldung(be::kChipDeleteQuestion);
        return;
    }
    m_editor.showFields(be::withoutChipCard(m_editor.fields()));
    m_editor.changedata_Click();
}

} // namespace korvalo
