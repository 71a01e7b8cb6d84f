#include "blocks/block_panel_editor.h"

#include "records/record_editor.h"
#include "widgets/close_keys.h"
#include "widgets/picture_box.h"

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
    QString m_before;
};

} // namespace

BlockPanelEditor::BlockPanelEditor(BlockPanelInput input)
    : m_state(input.state), m_editor(input.editor), m_controls(std::move(input.controls)),
      m_actions(std::move(input.actions)) {
    setObjectName(QStringLiteral("blockPanel"));
    const BlockPanelControls& ui = m_controls;

    connect(m_editor.form().openBlockPanel, &QPushButton::clicked, this, &BlockPanelEditor::sperr_butt_Click);
    connect(ui.close, &PictureBox::clicked, this, &BlockPanelEditor::Picture6_Click);
    closeOnEscape(ui.close, ui.panel);
    connect(ui.enter, &QPushButton::clicked, this, &BlockPanelEditor::Enter_Block);
    connect(ui.deleteChip, &QPushButton::clicked, this, &BlockPanelEditor::chip_save_Click);

    for (const be::BlockOption& option : be::blockOptions()) {
        if (QRadioButton* button = optionButton(option.kind)) {
            const BlockKind kind = option.kind;
            connect(button, &QRadioButton::toggled, this, [this, kind](bool checked) {
                if (checked)
                    Option_Click(kind);
            });
        }
    }
    connect(ui.unlimited, &QCheckBox::toggled, this, &BlockPanelEditor::Dsperre_Click);
    connect(ui.endDate, &QDateEdit::dateChanged, this, [this] {
        // Only the operator changes the date while the panel is shown; the guest load
        // sets it while the panel is closed.
        if (panelShown())
            DDatum_Change();
    });
    ui.endDate->installEventFilter(this);
    for (QLineEdit* text : ui.endDate->findChildren<QLineEdit*>())
        text->installEventFilter(this);

    ui.reason->setValidator(new ReasonLengthValidator(ui.reason));
    Dsperre_Click(ui.unlimited->isChecked());
}

QRadioButton* BlockPanelEditor::optionButton(BlockKind kind) const {
    return m_controls.panel->findChild<QRadioButton*>(be::optionOf(kind).objectName);
}

bool BlockPanelEditor::panelShown() const {
    return m_controls.panel->isVisibleTo(m_controls.window);
}

be::BlockPanel BlockPanelEditor::panelState() const {
    const BlockPanelControls& ui = m_controls;
    be::BlockPanel panel;
    for (const be::BlockOption& option : be::blockOptions()) {
        if (const QRadioButton* button = optionButton(option.kind); button && button->isChecked())
            panel.option = option.kind;
    }
    panel.unlimited = ui.unlimited->isChecked();
    panel.endDate = ui.endDate->date();
    panel.reason = ui.reason->text();
    return panel;
}

void BlockPanelEditor::applyPanel(const be::BlockPanel& panel) {
    const BlockPanelControls& ui = m_controls;
    if (ui.unlimited->isChecked() != panel.unlimited)
        ui.unlimited->setChecked(panel.unlimited);
    if (ui.reason->text() != panel.reason)
        ui.reason->setText(panel.reason);
}

// ---- Side effects -------------------------------------------------------------------------

void BlockPanelEditor::Option_Click(BlockKind kind) {
    be::BlockPanel panel = panelState();
    be::selectOption(panel, kind);
    applyPanel(panel);
}

void BlockPanelEditor::Dsperre_Click(bool unlimited) {
    QDateEdit* picker = m_controls.endDate;
    picker->setEnabled(!unlimited);
    if (unlimited) {
        // Shrunk to its drop-down button.
        picker->setFixedWidth(datePickerButtonWidth());
    } else {
        picker->setMinimumWidth(0);
        picker->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

int BlockPanelEditor::datePickerButtonWidth() const {
    const QDateEdit* picker = m_controls.endDate;
    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.editable = true;
    option.frame = true;
    option.rect = QRect(QPoint(0, 0), picker->sizeHint());
    const QRect arrow =
        picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, picker);
    if (!arrow.isValid())
        return picker->sizeHint().height();
    // The arrow with the frame on both sides.
    return arrow.width() + 2 * (option.rect.right() - arrow.right()) + 2;
}

void BlockPanelEditor::DDatum_Change() {
    be::BlockPanel panel = panelState();
    be::changeEndDate(panel, m_controls.endDate->date());
    applyPanel(panel);
}

bool BlockPanelEditor::eventFilter(QObject* watched, QEvent* event) {
    // A click on the picker counts like a change of its date, also for the same date.
    if (event->type() == QEvent::MouseButtonPress && m_controls.endDate->isEnabled() && panelShown())
        DDatum_Change();
    return QObject::eventFilter(watched, event);
}

// ---- Opening, entering, closing ---------------------------------------------------------

void BlockPanelEditor::sperr_butt_Click() {
    const BlockPanelControls& ui = m_controls;
    const RecordFormControls& form = m_editor.form();
    for (QWidget* button : std::initializer_list<QWidget*>{form.remove, form.openBlockPanel, form.oasisQuery,
                                                           form.change, form.create})
        button->hide();
    const bool oasis = !m_state.headOffice().oasisSite.isEmpty();
    ui.oasisBlock->setVisible(oasis);
    ui.oasisBlockLabel->setVisible(oasis);

    // "keine Sperre" first, then the guest's own option: both with their effects.
    be::BlockPanel panel = panelState();
    be::Open_Panel(panel, m_editor.fields()[FieldStatus]);
    applyPanel(panel);
    // Checking the option again applies its effects to a panel that has them already.
    if (QRadioButton* own = optionButton(panel.option))
        own->setChecked(true);

    ui.panel->show();
    ui.panel->raise();
}

void BlockPanelEditor::Picture6_Click() {
    const RecordFormControls& form = m_editor.form();
    m_controls.panel->hide();
    form.remove->show();
    form.openBlockPanel->show();
    form.change->show();
    if (!m_state.headOffice().oasisSite.isEmpty())
        form.oasisQuery->show();
}

void BlockPanelEditor::Enter_Block() {
    QComboBox* const documentBox = m_editor.form().document;
    be::BlockPanel panel = panelState();
    int document = documentBox->currentIndex();
    const GuestRecord blocked = be::Enter_Block(m_editor.fields(), panel, document);
    applyPanel(panel);
    m_editor.showFields(blocked);
    documentBox->setCurrentIndex(document);

    const std::optional<RecordStore::Outcome> outcome = m_editor.changedata_Click();
    Picture6_Click();
    if (outcome && (outcome->result == RecordStore::Result::Changed ||
                    outcome->result == RecordStore::Result::KeptInOutbox ||
                    outcome->result == RecordStore::Result::OutboxNotWritten)) {
        // The admission shown is that of the guest as stored now.
        m_actions.checkAdmission();
        m_actions.setStatus(outcome->message);
    }
}

void BlockPanelEditor::chip_save_Click() {
    if (be::chipDeleteClicked(m_state.statusText()) == be::ChipClick::Ask) {
        m_actions.setStatus(be::kChipDeleteQuestion);
        return;
    }
    m_editor.showFields(be::withoutChipCard(m_editor.fields()));
    m_editor.changedata_Click();
}

} // namespace korvalo
