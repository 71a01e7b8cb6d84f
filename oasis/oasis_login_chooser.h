#pragma once

#include "oasis/oasis_login.h"
#include "oasis/oasis_login_file.h"

#include "state/console_context.h"

#include <QList>
#include <QObject>

#include <functional>

class QComboBox;
class QPushButton;
class QWidget;

namespace korvalo {

class ConsoleState;
class HeadOfficePanel;

// What the login chooser works on: the head-office settings panel (its global OASIS
// boxes, picker 0 and the boxes of the local login) and the main window's picker
// beside "OASIS Web LOGIN".
struct OasisLoginControls {
    HeadOfficePanel* panel = nullptr;
    QComboBox* mainPicker = nullptr;    // OASISauswahl_1
    QPushButton* resetButton = nullptr; // OASISauswahl0, back to the global login
    QWidget* oasisGroup = nullptr;      // the main window's OASIS group
};

// The local OASIS logins of this computer (oadata.ini) and the choice of the active
// login: OASISList, the pickers OASISauswahl_0 (head-office settings panel) and
// OASISauswahl_1 (main window, beside "OASIS Web LOGIN") with its reset button
// OASISauswahl0, and the boxes OASISB2, OASISBN2, OASISP2, OASISsunter.
//
// It keeps the state's OASIS access up to date with every change of the boxes, saved
// or not: the address of OASISseite, the local login when its user id box OASISB2 is
// not empty, else the global login of the head-office settings.
class OasisLoginChooser : public QObject {
    Q_OBJECT
public:
    OasisLoginChooser(const ConsoleContext& context, ConsoleState& state, const OasisLoginControls& controls,
                      std::function<void(const QString&)> setStatus, QObject* parent = nullptr);

    // Loads oadata.ini into OASISList and both pickers (once, at the main window's load).
    void Read_OASIS();
    // A label was chosen in picker 0 or 1: its login becomes the active one.
    void OASISauswahl_Click(int picker);
    // Back to the global login.
    void OASISauswahl0_Click();
    // Stores the boxes as a local login under the label in OASISsunter.
    void OASISsonstSave_Click();
    // Deletes the login chosen in picker 0 (when the boxes still hold it).
    void OASISSonstDel_Click();
    // Writes OASISList to oadata.ini, or deletes the file and hides picker 1 when the
    // list is empty. False when the file could not be written.
    bool Write_OASIS();

    const QList<LocalOasisLogin>& OASISList() const { return m_list; }

private:
    HeadOfficePanel& panel() const { return *m_controls.panel; }
    QWidget* dialogParent() const;
    // The boxes as the state's OASIS access.
    void publishAccess();
    QComboBox* picker(int index) const;
    void insertLabel(const QString& label);
    void showMainPicker(bool shown);
    // Both pickers show the login of label (the global login: none).
    void showActive(const QString& label);

    ConsoleState& m_state;
    OasisLoginControls m_controls;
    std::function<void(const QString&)> m_setStatus;
    QString m_oadataIni;
    OasisLoginFile m_file;
    QList<LocalOasisLogin> m_list;
};

} // namespace korvalo
