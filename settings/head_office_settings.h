#pragma once

#include <QObject>

namespace korvalo {

class HeadOfficePanel;
class MainWindow;

// The head-office settings panel setuppic2 at work: opening and closing it, the
// password masking, saving the passwords and the global OASIS access to main.ini on
// the server, and the guest picture folder of this computer.
class MainSettings : public QObject {
    Q_OBJECT
public:
    explicit MainSettings(MainWindow& main);

    // "Main": hides "Filial Einstellungen", "Main" and the close picture, shows the panel.
    void Settings2_Click();
    // The panel's close picture (and Esc).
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

    // The guest picture folder of svr.ini into the folder list (main window's load).
    void showPictureFolder(const QString& folder);

private:
    HeadOfficePanel& panel() const;
    void showDriveOf(const QString& folder);
    void showFolderText(const QString& folder);

    MainWindow& m_main;
};

} // namespace korvalo
