#pragma once

#include "settings/branch_settings_service.h"
#include "state/console_context.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;

namespace korvalo {

class ConsoleState;

// What the ID console asks of the console around it.
struct IdConsoleActions {
    // "KORVALO": the main window comes (this window then hides).
    std::function<void()> showMainWindow;
};

// svr_Main_ID, the console of the branches with ID check: their list from
// showflicsID.cgi, a small part of each branch's settings file, and the OASIS portal
// ("OASIS direkt").
class IdConsoleWindow : public QWidget {
    Q_OBJECT
public:
    // state: the version line and the OASIS access of the main window, which is loaded
    // (hidden) in any case.
    IdConsoleWindow(const ConsoleContext& context, const ConsoleState& state, IdConsoleActions actions,
                    QWidget* parent = nullptr);

    // showflicsID.cgi into flicsBID.ini (a failed request keeps the last list).
    void Load_BranchListID();
    // flicsBID.ini into List2 and lics.
    void Read_FilesLics();
    // A branch chosen in List2: the panel shows and loads its settings.
    void List2_Click();
    // The chosen branch's settings file into filial.ini and the panel.
    void Read_FilialIniID();
    void Show_FilialIniID();
    void savefiliale_Click();
    // ">": the production address of the portal (account.ini [oasis] portal) into OASISSite.
    void Command3_Click();
    // "KORVALO": back to the main window, which the next start then opens.
    void Command4_Click();
    void Command5_Click();
    void Command12_Click();
    // "OASIS Web LOGIN" and " Sperren verwalten": the portal window with the active login.
    void Command6_Click();
    void Command14_Click();

    // The last load of the chosen branch did not reach the server: saving is refused
    // until a load completes.
    bool loadFailed() const { return m_loadFailed; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString chosenKey() const;
    void openPortalWindow(bool manageBlocks);

    ConsoleContext m_context;
    const ConsoleState& m_state;
    IdConsoleActions m_actions;
    BranchSettingsService m_settings;
    bool m_loadFailed = false;
    int m_rowSelectedBeforePress = -1;

public:
    // Controls, named as the users know them.
    QListView* List2;
    QStringListModel* list2Model;
    QStringListModel* licsModel;
    QGroupBox* setuppic;
    QLabel* fdetails;
    QLabel* meldungs;
    QCheckBox* Logfile;
    QLineEdit* OASISUser;
    QLineEdit* OASISUserNr;
    QLineEdit* OASISpwd;
    QLineEdit* OASISSite;
    QCheckBox* WinStart;
    QCheckBox* FullS;
    QCheckBox* OASISsofort;
    QLineEdit* pwdn1;
    QPushButton* savefiliale;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command5;
    QPushButton* Command12;
    QPushButton* Command6;
    QPushButton* Command14;
    QLabel* versinfo;
};

} // namespace korvalo
