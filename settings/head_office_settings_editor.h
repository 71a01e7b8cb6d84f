#pragma once

#include "settings/head_office_settings_service.h"
#include "state/console_context.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPushButton;
class QWidget;

namespace korvalo {

class ConsoleState;
class HeadOfficePanel;

// What the head-office settings editor works on: its panel and the buttons of the
// window that the panel hides while it is open.
struct HeadOfficeSettingsControls {
    HeadOfficePanel* panel = nullptr;
    QPushButton* openButton = nullptr;   // "Main" (Settings2)
    QPushButton* branchButton = nullptr; // "Filial Einstellungen" (Settings)
    QWidget* closeIcon = nullptr;        // the window's close icon (RX)
};

// What it asks of the window.
struct HeadOfficeSettingsActions {
    // The start-up timer routine, once after a save (shows the OASIS buttons).
    std::function<void()> runStartTimer;
    // The status line.
    std::function<void(const QString&)> setStatus;
};

// The head-office settings panel setuppic2 at work: opening and closing it, the
// password masking, saving the passwords and the global OASIS access to main.ini on
// the server, and the guest picture folder of this computer. The boxes of main.ini
// show the head-office settings of the console state whenever they change.
class HeadOfficeSettingsEditor : public QObject {
    Q_OBJECT
public:
    HeadOfficeSettingsEditor(const ConsoleContext& context, ConsoleState& state,
                             const HeadOfficeSettingsControls& controls, HeadOfficeSettingsActions actions,
                             QObject* parent = nullptr);

    // "Main": hides "Filial Einstellungen", "Main" and the close picture, shows the panel.
    void Settings2_Click();
    // The panel's close picture (and Esc). Unsaved input is asked about first; "Ja"
    // puts the boxes back to what was loaded or last saved.
    void Picture7_Click();
    // Shows or masks pwdm, pwds and pwdd together.
    void Command11_Click();
    // Checks, encodes and uploads main.ini; after "OK" the main window's start-up
    // timer routine runs once.
    void Command8_Click();
    // A drive chosen in Drive1: the folder list shows it.
    void Drive1_Change();
    // Stores the highlighted folder (else the open one) as the guest picture folder.
    void Command10_Click();

    // The boxes of main.ini differ from what was loaded or last saved.
    bool inputChanged() const;
    // True when the panel's input may be dropped: nothing unsaved, or "Ja" to
    // "Ungespeicherte Eingaben verwerfen?", which puts the boxes back. "Nein" keeps all.
    bool confirmDiscard();
    // The same while the panel is open; true while it is closed.
    bool confirmDiscardIfOpen();

    // The guest picture folder of svr.ini into the folder list (main window's load).
    void showPictureFolder();

private:
    HeadOfficePanel& panel() const { return *m_controls.panel; }
    // The boxes of main.ini from the state; they count as saved.
    void showHeadOffice();
    // The boxes as they are now count as saved (loaded from main.ini, or sent).
    void markSaved();
    void showDriveOf(const QString& folder);
    void showFolderText(const QString& folder);

    QList<QLineEdit*> mainIniBoxes() const;

    ConsoleState& m_state;
    HeadOfficeSettingsService m_service;
    QString m_svrIni;
    HeadOfficeSettingsControls m_controls;
    HeadOfficeSettingsActions m_actions;
    QStringList m_savedValues; // the boxes of main.ini as loaded or last saved
};

} // namespace korvalo
