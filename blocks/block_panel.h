#pragma once

#include "blocks/block_entry.h"

#include <QObject>

class QRadioButton;

namespace korvalo {

class MainWindow;
class RecordEditor;

// The block panel Sperren of the main window: opened with "Sperren" for the open
// guest, it sets the kind, the end and the reason of a company-internal block and
// stores them through the change action of the record editor. Also the chip-card
// deletion of the record form.
//
// Selecting an option, ticking "unbestimmt" and changing the date have their effects
// however they happen (a click, the keyboard, or code such as the admission check):
// the handlers hang on the controls' change signals.
class BlockPanelController : public QObject {
    Q_OBJECT
public:
    BlockPanelController(MainWindow& main, RecordEditor& editor);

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

    MainWindow& m_main;
    RecordEditor& m_editor;
};

} // namespace korvalo
