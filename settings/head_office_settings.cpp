/*
 * Drives the head-office settings panel for the main window. It shows and hides the panel against
 * the main window's buttons, toggles password masking, uploads the passwords and global access
 * through mainini.cgi, and stores this computer's guest picture folder in svr.ini. m_savedValues
 * holds the seven main.ini boxes in the order of mainIniBoxes and is the baseline for change
 * detection. markSaved must run after the boxes are loaded; until it does, every non-empty box
 * counts as changed.
 */
#include "settings/head_office_settings.h"

#include "app/main_window.h"
#include "core/address.h"
#include "core/profilestore.h"
#include "core/reply_rules.h"
#include "settings/folder_list.h"
#include "settings/main_ini.h"
#include "settings/settings_panels.h"
#include "widgets/close_keys.h"
#include "widgets/dialogs.h"
#include "widgets/password_box.h"
#include "widgets/title_strip.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvalo {

// Because the object is a child of the main window, it is deleted with the main window.
MainSettings::MainSettings(MainWindow& main) : QObject(&main), m_main(main) {
    setObjectName(QStringLiteral("headOfficeSettings"));
    HeadOfficePanel& p = panel();
    // The drive list is filled once, so drives that appear later are not listed.
    p.Drive1->addItems(FolderList::drives());
    connect(main.ui().Settings2, &QPushButton::clicked, this, &MainSettings::Settings2_Click);
    connect(p.Picture7, &PictureBox::clicked, this, &MainSettings::Picture7_Click);
    closeOnEscape(p.Picture7, &p);
    connect(p.Command11, &QPushButton::clicked, this, &MainSettings::Command11_Click);
    connect(p.Command8, &QPushButton::clicked, this, &MainSettings::Command8_Click);
    // activated fires only on a user's choice, so showDriveOf setting the index does not call back
    // into Drive1_Change.
    connect(p.Drive1, &QComboBox::activated, this, &MainSettings::Drive1_Change);
    connect(p.Command10, &QPushButton::clicked, this, &MainSettings::Command10_Click);
    // Whenever the folder list changes path, the drive combo box follows.
    connect(p.GpicP, &FolderList::pathChanged, this, &MainSettings::showDriveOf);
}

HeadOfficePanel& MainSettings::panel() const {
    return *m_main.ui().headOfficePanel;
}

void MainSettings::Settings2_Click() {
    const MainWindowUi& ui = m_main.ui();
    ui.Settings->hide();
    ui.Settings2->hide();
    ui.RX->hide();
    ui.setuppic2->show();
    // raise puts the panel above sibling widgets that share its area.
    ui.setuppic2->raise();
}

QList<QLineEdit*> MainSettings::mainIniBoxes() const {
    const HeadOfficePanel& p = panel();
    // The order here is the order of m_savedValues, so both lists must change together.
    return {p.pwdm, p.pwds, p.pwdd, p.OASISseite, p.OASISB, p.OASISBN, p.OASISP};
}

void MainSettings::markSaved() {
    m_savedValues.clear();
    for (const QLineEdit* box : mainIniBoxes())
        m_savedValues << box->text();
}

bool MainSettings::inputChanged() const {
    const QList<QLineEdit*> boxes = mainIniBoxes();
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        // value(i) returns an empty string past the end, so an empty baseline makes any non-empty
        // box count as changed.
        if (boxes[i]->text() != m_savedValues.value(i))
            return true;
    }
    return false;
}

bool MainSettings::confirmDiscard() {
    if (!inputChanged())
        return true;
    // "Nein" returns false with the input untouched, and the panel stays open.
    if (!Dialogs::discardInput(&m_main))
        return false;
    const QList<QLineEdit*> boxes = mainIniBoxes();
    // Each box is reset to its baseline by index.
    for (qsizetype i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(m_savedValues.value(i));
    return true;
}

void MainSettings::Picture7_Click() {
    if (!confirmDiscard())
        return;
    const MainWindowUi& ui = m_main.ui();
    ui.setuppic2->hide();
    ui.RX->show();
    ui.Settings->show();
    ui.Settings2->show();
}

void MainSettings::Command11_Click() {
    HeadOfficePanel& p = panel();
    // If pwdm is shown in clear text now, all three become masked. Otherwise all three are shown.
    const bool mask = p.pwdm->echoMode() == QLineEdit::Normal;
    for (QLineEdit* box : {p.pwdm, p.pwds, p.pwdd})
        setPasswordMasking(box, mask);
    // The button's label shows the other state: "abc" while masked, "***" while shown.
    p.Command11->setText(mask ? QStringLiteral("abc") : QStringLiteral("***"));
}

void MainSettings::Command8_Click() {
    HeadOfficePanel& p = panel();
    if (m_main.headOffice().unknown) {
        // The boxes do not hold what the server keeps: saving would overwrite the
        // passwords and the OASIS access of every head-office installation.
        Dialogs::information(
            &m_main, QStringLiteral("Hinweis"),
            QStringLiteral("Die Einstellungen der Zentrale konnten beim Start nicht vom Server geladen "
                           "werden (Server nicht erreichbar). Damit die gespeicherten Passwörter und der "
                           "OASIS Zugang nicht überschrieben werden, wird nicht gespeichert. Bitte starten "
                           "Sie das Programm neu, sobald der Server erreichbar ist."));
        return;
    }
    // The field order must match HeadOfficeInput: the three passwords, then site, user, number and
    // password.
    const HeadOfficeInput input{p.pwdm->text(),   p.pwds->text(),    p.pwdd->text(),  p.OASISseite->text(),
                                p.OASISB->text(), p.OASISBN->text(), p.OASISP->text()};
    // The input is checked before any request, so a refused value never reaches the server.
    if (const std::optional<QString> refusal = mainIniRefusal(input)) {
        Dialogs::information(&m_main, QStringLiteral("Hinweis"), *refusal);
        return;
    }
    const ConsoleContext& context = m_main.context();
    // The query is the account folder, ";", then the encoded main.ini line.
    const QString query = context.account.folder + u';' + mainIniLine(input, context.keys);
    const Reply reply =
        context.server.Get_Text(ServerAddress(context.account.base).script(u"mainini.cgi", query));
    // Success needs a finished request, no error status and a reply text of exactly "OK". Any
    // other reply counts as failed.
    if (reply.completed && !reply::hasErrorStatus(reply) && reply::isExactOK(reply.text)) {
        // The baseline is updated only on success, so after a failed upload the input still counts
        // as unsaved.
        markSaved();
        Dialogs::information(&m_main, QStringLiteral("Hinweis"),
                             QStringLiteral("Die Daten wurden erfolgreich an den Server gesendet."));
        // Timer1_Timer runs once so the main window takes up the newly saved settings.
        m_main.Timer1_Timer();
    } else {
        Dialogs::error(&m_main, QStringLiteral("Fehler"), QStringLiteral("Fehler beim Upload !!!"));
    }
}

void MainSettings::Drive1_Change() {
    const QString drive = panel().Drive1->currentText();
    // An empty choice leaves the folder list where it is.
    if (!drive.isEmpty())
        panel().GpicP->setPath(drive);
}

void MainSettings::Command10_Click() {
    FolderList* list = panel().GpicP;
    QString folder = list->highlighted();
    if (folder.isEmpty())
        folder = list->path();
    if (folder.isEmpty())
        return;
    // On Windows, "C:/Bilder" becomes "C:\Bilder" before it is stored and shown.
    folder = QDir::toNativeSeparators(folder);
    // The folder goes into section "start", key "GpicP" of this computer's svr.ini, and not to the
    // server.
    ProfileStore::Write_Profile(m_main.context().folders.svrIni(), QStringLiteral("start"),
                                QStringLiteral("GpicP"), folder);
    // The pictures come from the stored folder from now on.
    list->setPath(folder);
    showFolderText(folder);
    m_main.setMeldung(QStringLiteral("Ordner der Gastbilder gespeichert: ") + folder);
}

void MainSettings::showPictureFolder(const QString& folder) {
    panel().GpicP->setPath(folder);
    showFolderText(folder);
}

void MainSettings::showFolderText(const QString& folder) {
    panel().GpicPfad->setText(QStringLiteral("Ordner der Gastbilder: ") + QDir::toNativeSeparators(folder));
}

// The argument is ignored, and the drive is taken from the folder list itself.
void MainSettings::showDriveOf(const QString&) {
    QComboBox* drives = panel().Drive1;
    const int at = drives->findText(panel().GpicP->drive());
    // A drive not found in the combo box gives -1, and the current choice stays.
    if (at >= 0)
        drives->setCurrentIndex(at);
}

} // namespace korvalo
