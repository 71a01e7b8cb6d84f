#pragma once

#include <QFrame>

#include <map>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;
class QVBoxLayout;

namespace korvalo {

class FolderList;
class PictureBox;

// setuppic, " Filial Software - Einstellungen": the branch list and every control of
// a branch's settings file (the hidden ones too).
class BranchSettingsPanel : public QFrame {
    Q_OBJECT
public:
    explicit BranchSettingsPanel(QWidget* parent = nullptr);

    PictureBox* Picture1 = nullptr; // close picture
    QListView* List2 = nullptr;
    QStringListModel* list2Model = nullptr;
    QLabel* flizenz = nullptr; // hidden: BranchKey of the panel ("xxxxx" until chosen)
    QLabel* fdetails = nullptr;
    QLabel* meldungs = nullptr;
    QPushButton* savefiliale = nullptr;

    QCheckBox* Fset = nullptr; // hidden
    QCheckBox* CovidLogFile = nullptr;
    QCheckBox* localblock = nullptr; // hidden
    QCheckBox* OASISaktiv = nullptr;
    QLineEdit* OASISUser = nullptr;
    QLineEdit* OASISpwd = nullptr;
    QPushButton* Command5 = nullptr; // shows or masks OASISpwd
    QLineEdit* OASISUserNr = nullptr;
    QLineEdit* OASISSite = nullptr;
    QCheckBox* Check4 = nullptr;
    QCheckBox* Check3 = nullptr;
    QCheckBox* nomin = nullptr;
    QCheckBox* winblock = nullptr;
    QCheckBox* noclose = nullptr;
    QCheckBox* K2 = nullptr;
    QCheckBox* lfive = nullptr;
    QCheckBox* FaceAktiv = nullptr;
    QLineEdit* pwdn1 = nullptr;
    QPushButton* Command12 = nullptr; // shows or masks pwdn1
    QLineEdit* CGIP = nullptr;
    QLineEdit* CGP1 = nullptr;
    QLineEdit* CGP2 = nullptr;
    QLineEdit* CGP3 = nullptr;
    QLineEdit* CGCam = nullptr;
    QLineEdit* CGUser = nullptr;
    QLineEdit* CGpwd = nullptr;
    QCheckBox* CGaktiv = nullptr;
    QLineEdit* RIP = nullptr;
    QLineEdit* RP = nullptr;
    QLineEdit* R1sec = nullptr;
    QCheckBox* Raktiv = nullptr;  // hidden
    QCheckBox* I1 = nullptr;      // hidden
    QCheckBox* I2 = nullptr;      // hidden
    QCheckBox* FPaktiv = nullptr; // hidden

    // The control of a key's objectName.
    QWidget* control(const QString& objectName) const;

private:
    // One function per section of the panel, called in this order.
    void buildBranchList(QHBoxLayout* columns);
    void buildGeneralColumn(QHBoxLayout* columns);
    void buildGeneral(QVBoxLayout* column);
    void buildWindowOptions(QVBoxLayout* column);
    void buildOasisColumn(QHBoxLayout* columns);
    void buildOasis(QVBoxLayout* column);
    void buildRelay(QVBoxLayout* column);
    void buildRelayAddress(QWidget* relay, QGridLayout* rl);
    void buildCameraColumn(QHBoxLayout* columns);
};

} // namespace korvalo
