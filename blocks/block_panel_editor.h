#pragma once

#include "blocks/block_entry.h"
#include "state/console_state.h"

#include <QObject>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace korvalo {

class PictureBox;
class RecordEditor;

// The controls the block panel works on (objectNames in brackets).
struct BlockPanelControls {
    QWidget* window = nullptr;          // the window the panel sits in
    QWidget* panel = nullptr;           // Sperren, with the options Option1 to Option6
    PictureBox* close = nullptr;        // Picture6
    QPushButton* enter = nullptr;       // Command2 "Sperre eintragen"
    QPushButton* oasisBlock = nullptr;  // Command7, the button of "Sperre in OASIS eintragen"
    QWidget* oasisBlockLabel = nullptr; // Label68 "Sperre in OASIS eintragen"
    QCheckBox* unlimited = nullptr;     // Dsperre
    QDateEdit* endDate = nullptr;       // DDatum
    QLineEdit* reason = nullptr;        // Sperrgrund
    QPushButton* deleteChip = nullptr;  // chip_save(1)
    // The record form's buttons, which the panel stands in for while it is open, come
    // from the record editor (RecordEditor::form()).
};

struct BlockPanelActions {
    // The status line meldung (its text is the state's statusText()).
    std::function<void(const QString&)> setStatus;
    // The admission verdict of the guest in the form.
    std::function<void()> checkAdmission;
};

// What the block panel is built with: it stores through the record editor's change
// action; the head-office settings say whether there is an OASIS portal.
struct BlockPanelInput {
    ConsoleState& state;
    RecordEditor& editor;
    BlockPanelControls controls;
    BlockPanelActions actions;
};

// The block panel Sperren of the main window: opened with "Sperren" for the open
// guest, it sets the kind, the end and the reason of a company-internal block and
// stores them through the change action of the record editor. Also the chip-card
// deletion of the record form.
//
// Selecting an option, ticking "unbestimmt" and changing the date have their effects
// however they happen (a click, the keyboard, or code such as the admission check):
// the handlers hang on the controls' change signals.
class BlockPanelEditor : public QObject {
    Q_OBJECT
public:
    explicit BlockPanelEditor(BlockPanelInput input);

    // sperr_butt: opens the panel for the open guest.
    void sperr_butt_Click();
    // Picture6: closes the panel.
    void Picture6_Click();
    // Command2 "Sperre eintragen".
    void Enter_Block();
    // chip_save(1): asks first, deletes the chip card on the second click.
    void chip_save_Click();

    // What the panel's controls hold.
    blockentry::BlockPanel panelState() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRadioButton* optionButton(BlockKind kind) const;
    void Option_Click(BlockKind kind);
    void Dsperre_Click(bool unlimited);
    void DDatum_Change();
    void applyPanel(const blockentry::BlockPanel& panel);
    bool panelShown() const;
    int datePickerButtonWidth() const;

    ConsoleState& m_state;
    RecordEditor& m_editor;
    const BlockPanelControls m_controls;
    const BlockPanelActions m_actions;
};

} // namespace korvalo
