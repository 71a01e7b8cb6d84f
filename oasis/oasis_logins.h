#pragma once

#include "oasis/oasis_login.h"
#include "oasis/oasis_login_file.h"

#include <QList>
#include <QObject>

class QComboBox;

namespace korvalo {

class MainWindow;

// The portal address and the login every OASIS action of the console uses (the
// portal window, the agent's job file, the ID console): the local login chosen in a
// picker when its user id box OASISB2 is not empty, else the global login of the
// head-office settings; the address is always the global OASISseite. Read from the
// boxes at the moment of the call, saved or not.
OasisAccess activeOasisAccess(const MainWindow& main);

// The local OASIS logins of this computer (oadata.ini) and the choice of the active
// login: OASISList, the pickers OASISauswahl_0 (head-office settings panel) and
// OASISauswahl_1 (main window, beside "OASIS Web LOGIN") with its reset button
// OASISauswahl0, and the boxes OASISB2, OASISBN2, OASISP2, OASISsunter.
class OasisLogins : public QObject {
    Q_OBJECT
public:
    explicit OasisLogins(MainWindow& main);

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
    QComboBox* picker(int index) const;
    void insertLabel(const QString& label);
    void showMainPicker(bool shown);
    // Both pickers show the login of label (the global login: none).
    void showActive(const QString& label);

    MainWindow& m_main;
    OasisLoginFile m_file;
    QList<LocalOasisLogin> m_list;
};

} // namespace korvalo
