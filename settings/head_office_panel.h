#pragma once

#include <QFrame>

#include <map>

class QCheckBox;
class QComboBox;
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

// setuppic2, "Einstellungen - Main System": the three console passwords, the global
// OASIS access, the local OASIS logins and the guest picture folder. The boxes hold
// the values the console works with during the run.
class HeadOfficePanel : public QFrame {
    Q_OBJECT
public:
    explicit HeadOfficePanel(QWidget* parent = nullptr);

    PictureBox* Picture7 = nullptr; // close picture
    // Passwords
    QLineEdit* pwdm = nullptr;
    QLineEdit* pwds = nullptr;
    QLineEdit* pwdd = nullptr;
    QPushButton* Command11 = nullptr; // shows or masks the three passwords
    // Global OASIS access
    QLineEdit* OASISseite = nullptr;
    QLineEdit* OASISB = nullptr;
    QLineEdit* OASISBN = nullptr;
    QLineEdit* OASISP = nullptr;
    QPushButton* Command8 = nullptr; // saves passwords and the global access
    // Local OASIS logins
    QComboBox* OASISauswahl_0 = nullptr;
    QLineEdit* OASISB2 = nullptr;
    QLineEdit* OASISBN2 = nullptr;
    QLineEdit* OASISP2 = nullptr;
    QLineEdit* OASISsunter = nullptr;
    QPushButton* OASISsonstSave = nullptr;
    QPushButton* OASISSonstDel = nullptr;
    // Guest picture folder
    QLabel* GpicPfad = nullptr; // the folder in use, as text
    QComboBox* Drive1 = nullptr;
    FolderList* GpicP = nullptr;
    QPushButton* Command10 = nullptr;

private:
    // One function per section of the panel, called in this order.
    void buildAccessColumn(QHBoxLayout* columns);
    void buildPasswords(QVBoxLayout* column);
    void buildGlobalAccess(QVBoxLayout* column);
    void buildLocalLogins(QHBoxLayout* columns);
    void buildPictureFolder(QHBoxLayout* columns);
};

} // namespace korvalo
