#pragma once

#include "records/guest_result_model.h"

#include <QString>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStringListModel;
class QVBoxLayout;
class QWidget;

namespace korvalo {

class BranchSettingsPanel;
class FolderList;
class HeadOfficePanel;
class PictureBox;
class TitleStrip;

// The controls of the main window svr_Main. Every control carries its name as
// objectName; control arrays carry name + "_" + index.
struct MainWindowUi {
    TitleStrip* titleStrip = nullptr;
    QScrollArea* bodyScroll = nullptr; // all between the title strip and the status line
    QLabel* versinfo = nullptr;
    PictureBox* Down = nullptr;
    PictureBox* RX = nullptr;

    // Branches
    QListView* lics = nullptr;
    QStringListModel* licsModel = nullptr;
    QLabel* Licname = nullptr;

    // Functions
    QPushButton* Settings = nullptr;
    QPushButton* Settings2 = nullptr;
    QPushButton* MessCenter = nullptr;
    QPushButton* logs = nullptr;
    QPushButton* Command13 = nullptr;
    QPushButton* Aenderungsprotokoll = nullptr; // the change journal (full access only)
    QGroupBox* oasisGroup = nullptr;
    QPushButton* Command6 = nullptr;
    QComboBox* OASISauswahl_1 = nullptr;
    QPushButton* OASISauswahl0 = nullptr;

    // Search
    QGroupBox* searchGroup = nullptr;
    QLineEdit* suchfeld = nullptr;
    QPushButton* suchen = nullptr;
    QPushButton* nextsearch = nullptr;
    QPushButton* weitersuchen = nullptr;

    // Result area: result list, block list and guest picture share one place.
    QListView* Ergebnisse = nullptr;
    GuestResultModel* ergebnisseModel = nullptr;
    QListView* sperrlist = nullptr;
    QStringListModel* sperrlistModel = nullptr;
    QLabel* GBild = nullptr;
    QPushButton* Sperrliste = nullptr;
    QPushButton* Print2 = nullptr;

    // Record editor
    QGroupBox* recordGroup = nullptr;
    std::array<QLineEdit*, 16> datarecord{};
    std::array<QLabel*, 16> datarecordLabel{}; // caption of each shown field
    QComboBox* Dokument = nullptr;
    QLabel* regseitt = nullptr;
    QLabel* regseit = nullptr;
    QLabel* TextOK = nullptr;
    QLabel* TextNO = nullptr;
    // Lines of their own under the verdict: a block that has ended, and the time of
    // the data when the server could not be asked.
    QLabel* sperreAbgelaufen = nullptr;
    QLabel* datenStand = nullptr;
    // Beside the status line while the server does not answer.
    QLabel* serverStatus = nullptr;
    QLabel* zugang = nullptr; // "Zugang: ..." the access level of the run
    QPushButton* SaveDatensatzN = nullptr;
    QPushButton* changedata = nullptr;
    QPushButton* deleteDatensatz = nullptr;
    QPushButton* sperr_butt = nullptr;
    QPushButton* Command15 = nullptr;
    QPushButton* CheckIt = nullptr;
    QPushButton* chip_save_1 = nullptr;
    // The open guest's history in the change journal, and the report about the guest
    // (full access only).
    QPushButton* guestJournal = nullptr;
    QPushButton* Auskunft = nullptr;

    // Block panel, laid over the search and result area
    QFrame* Sperren = nullptr;
    QRadioButton* Option5 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QRadioButton* Option6 = nullptr;
    QButtonGroup* blockKindGroup = nullptr;
    QCheckBox* Dsperre = nullptr;
    QDateEdit* DDatum = nullptr;
    QLineEdit* Sperrgrund = nullptr;
    QLabel* sperrgrundCount = nullptr;    // "12/65": characters of the reason used
    QPushButton* blockCommand2 = nullptr; // objectName "Command2": "Sperre eintragen"
    QPushButton* Command7 = nullptr;
    QLabel* Label68 = nullptr;
    PictureBox* Picture6 = nullptr;

    // Head-office settings panel (settings/head_office_panel.h; its boxes show the
    // settings of the console state and take what is typed until it is saved)
    HeadOfficePanel* headOfficePanel = nullptr;
    QFrame* setuppic2 = nullptr;
    QLineEdit* pwdm = nullptr;
    QLineEdit* pwds = nullptr;
    QLineEdit* pwdd = nullptr;
    QLineEdit* OASISseite = nullptr;
    QLineEdit* OASISB = nullptr;
    QLineEdit* OASISBN = nullptr;
    QLineEdit* OASISP = nullptr;
    FolderList* GpicP = nullptr;

    // Branch settings panel
    BranchSettingsPanel* branchPanel = nullptr;
    QFrame* setuppic = nullptr;
    QListView* List2 = nullptr;
    QStringListModel* list2Model = nullptr;
    QLabel* flizenz = nullptr;

    // Status line, and the progress of the loops over all branches beside it
    QLabel* meldung = nullptr;
    QProgressBar* branchProgress = nullptr;

    void setupUi(QWidget* window);

private:
    // The sections of the window, built in the order of the tab chain.
    QGridLayout* buildBody(QWidget* window, QVBoxLayout* outer, QWidget*& body);
    void buildLeftColumn(QWidget* body, QGridLayout* grid);
    void buildBranches(QWidget* left, QVBoxLayout* leftColumn);
    void buildFunctions(QWidget* left, QVBoxLayout* leftColumn);
    void buildOasisGroup(QWidget* left, QVBoxLayout* leftColumn);
    void buildMiddleColumn(QWidget* body, QGridLayout* grid);
    void buildSearch(QWidget* middle, QVBoxLayout* middleColumn);
    void buildResultArea(QWidget* middle, QVBoxLayout* middleColumn);
    void buildListButtons(QGroupBox* results, QVBoxLayout* resultsBox);
    void buildBlockPanel(QWidget* body, QGridLayout* grid);
    void buildBlockKinds(QVBoxLayout* blockBox);
    void buildBlockDuration(QVBoxLayout* blockBox);
    void buildBlockReason(QVBoxLayout* blockBox);
    void buildBlockActions(QVBoxLayout* blockBox);
    void buildRightColumn(QWidget* body, QGridLayout* grid);
    void buildRecordForm(QWidget* right, QVBoxLayout* rightColumn);
    void buildDecision(QWidget* right, QVBoxLayout* rightColumn);
    void buildEditButtons(QWidget* right, QVBoxLayout* rightColumn);
    void buildSettingsPanels(QWidget* body, QGridLayout* grid);
    void buildStatusLine(QWidget* window, QVBoxLayout* outer);
};

// Captions of the record fields 0 to 15 as the editor shows them.
QString recordFieldCaption(int field);

} // namespace korvalo
