#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QLineEdit;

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
    // The boxes as they are now count as saved (loaded from main.ini, or sent).
    void markSaved();

    // The guest picture folder of svr.ini into the folder list (main window's load).
    void showPictureFolder(const QString& folder);

private:
    HeadOfficePanel& panel() const;
    void showDriveOf(const QString& folder);
    void showFolderText(const QString& folder);

    QList<QLineEdit*> mainIniBoxes() const;

    MainWindow& m_main;
    QStringList m_savedValues; // the boxes of main.ini as loaded or last saved
};

} // namespace korvalo
