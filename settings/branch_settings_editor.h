#pragma once

#include "core/key_digit_source.h"
#include "settings/branch_settings_service.h"
#include "state/console_context.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QPushButton;
class QWidget;

namespace korvalo {

class BranchSettingsPanel;
class ConsoleState;

// What the branch settings editor works on: its panel and the buttons of the window
// that the panel hides while it is open.
struct BranchSettingsControls {
    BranchSettingsPanel* panel = nullptr;
    QPushButton* openButton = nullptr;       // "Filial Einstellungen" (Settings)
    QPushButton* headOfficeButton = nullptr; // "Main" (Settings2)
    QWidget* closeIcon = nullptr;            // the window's close icon (RX)
};

// What it asks of the window: the branch list fetched anew into List2 and the
// window's branch list.
struct BranchSettingsActions {
    std::function<void()> reloadBranchList;
};

// The branch settings panel setuppic at work: the branch list, loading a branch's
// settings file into filial.ini and the controls, the rules between the window
// options, and "alles speichern".
class BranchSettingsEditor : public QObject {
    Q_OBJECT
public:
    BranchSettingsEditor(const ConsoleContext& context, const ConsoleState& state,
                         const BranchSettingsControls& controls, BranchSettingsActions actions,
                         QObject* parent = nullptr);

    // "Filial Einstellungen": shows the panel, fetches the branch list anew and
    // chooses the branch chosen in the main window.
    void Settings_Click();
    // A branch chosen in List2: its settings are loaded.
    void List2_Click();
    // Fetches the settings file of the panel's branch (flizenz) into filial.ini and
    // shows it.
    void Read_FilialIni();
    // Fills every control from filial.ini, the defaults where a key is missing.
    void Show_FilialIni();
    // "alles speichern".
    void savefiliale_Click();
    void Check3_Click();
    void nomin_Click();
    void winblock_Click();
    void FaceAktiv_Click();
    void Command5_Click();
    void Command12_Click();
    // The close picture (and Esc). Unsaved input is asked about first.
    void Picture1_Click();

    // The controls differ from the settings as last loaded or saved.
    bool inputChanged() const;
    // True when the panel's input may be dropped: nothing unsaved, or "Ja" to
    // "Ungespeicherte Eingaben verwerfen?" ("Nein" keeps everything as it is).
    bool confirmDiscard();
    // The same while the panel is open; true while it is closed.
    bool confirmDiscardIfOpen();

    // The main window's load: no branch yet, filial.ini gone, the defaults shown.
    void showNoBranch();
    // The last load of the panel's branch did not reach the server: saving is refused
    // until a load completes.
    bool loadFailed() const { return m_loadFailed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BranchSettingsPanel& panel() const { return *m_controls.panel; }
    bool branchChosen() const;
    void Reload_BranchList(const QString& rememberedKey);
    // Every check box and text box of the panel, in a fixed order.
    QStringList controlValues() const;
    void markSaved();

    KeyDigitSource& m_keys;
    const ConsoleState& m_state;
    BranchSettingsService m_service;
    BranchSettingsControls m_controls;
    BranchSettingsActions m_actions;
    bool m_loading = false;
    bool m_loadFailed = false;
    int m_rowSelectedBeforePress = -1;
    QStringList m_savedValues;  // controlValues() as last loaded or saved
    bool m_reselecting = false; // the branch shown before is selected again
};

} // namespace korvalo
