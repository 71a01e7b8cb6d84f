/*
 * Runs the head-office settings panel against shared console state instead of the main window. The
 * values shown come from ConsoleState: each headOfficeChanged refills the seven boxes and makes
 * them the baseline in m_savedValues. Saving goes through HeadOfficeSettingsService, and after a
 * Done result the sent input is written back to the state. Buttons outside the panel come in
 * through the controls struct, and the start timer and status line are reached only through the
 * actions. The guest picture folder is read from and written to the svr.ini path taken at
 * construction.
 */
#include "settings/head_office_settings_editor.h"

#include "io/profile_store.h"
#include "settings/branch_settings_panel.h"
#include "settings/head_office_panel.h"
#include "state/console_state.h"
#include "widgets/close_keys.h"
#include "widgets/dialogs.h"
#include "widgets/folder_list.h"
#include "widgets/password_box.h"
#include "widgets/picture_box.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvalo {

HeadOfficeSettingsEditor::HeadOfficeSettingsEditor(const ConsoleContext& context, ConsoleState& state,
                                                   const HeadOfficeSettingsControls& controls,
                                                   HeadOfficeSettingsActions actions, QObject* parent)
    : QObject(parent), m_state(state), m_service(context.server, context.account, context.keys),
      m_svrIni(context.folders.svrIni()), m_controls(controls), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("headOfficeSettings"));
    HeadOfficePanel& p = panel();
    p.Drive1->addItems(FolderList::drives());
    // Every change of the head-office state overwrites the boxes, including any unsaved typing.
    connect(&m_state, &ConsoleState::headOfficeChanged, this, &HeadOfficeSettingsEditor::showHeadOffice);
    connect(m_controls.openButton, &QPushButton::clicked, this, &HeadOfficeSettingsEditor::Settings2_Click);
    connect(p.Picture7, &PictureBox::clicked, this, &HeadOfficeSettingsEditor::Picture7_Click);
    closeOnEscape(p.Picture7, &p);
    connect(p.Command11, &QPushButton::clicked, this, &HeadOfficeSettingsEditor::Command11_Click);
    connect(p.Command8, &QPushButton::clicked, this, &HeadOfficeSettingsEditor::Command8_Click);
    connect(p.Drive1, &QComboBox::activated, this, &HeadOfficeSettingsEditor::Drive1_Change);
    connect(p.Command10, &QPushButton::clicked, this, &HeadOfficeSettingsEditor::Command10_Click);
    connect(p.GpicP, &FolderList::pathChanged, this, &HeadOfficeSettingsEditor::showDriveOf);
}

void HeadOfficeSettingsEditor::Settings2_Click() {
    m_controls.branchButton->hide();
    m_controls.openButton->hide();
    m_controls.closeIcon->hide();
    // The panel is shown above its siblings after the three outside controls are hidden.
    panel().show();
    panel().raise();
}

void HeadOfficeSettingsEditor::showHeadOffice() {
    const MainIni& headOffice = m_state.headOffice();
    HeadOfficePanel& p = panel();
    p.pwdm->setText(headOffice.fullPassword);
    p.pwds->setText(headOffice.dataPassword);
    p.pwdd->setText(headOffice.blocksPassword);
    p.OASISseite->setText(headOffice.oasisSite);
    p.OASISB->setText(headOffice.oasisUser);
    p.OASISBN->setText(headOffice.oasisUserNr);
    p.OASISP->setText(headOffice.oasisPassword);
    // markSaved runs after the boxes are filled, so the loaded values become the baseline and
    // inputChanged is false right after a load.
    markSaved();
}

QList<QLineEdit*> HeadOfficeSettingsEditor::mainIniBoxes() const {
    const HeadOfficePanel& p = panel();
    return {p.pwdm, p.pwds, p.pwdd, p.OASISseite, p.OASISB, p.OASISBN, p.OASISP};
}

void HeadOfficeSettingsEditor::markSaved() {
    m_savedValues.clear();
    for (const QLineEdit* box : mainIniBoxes())
        m_savedValues << box->text();
}

bool HeadOfficeSettingsEditor::inputChanged() const {
    const QList<QLineEdit*> boxes = mainIniBoxes();
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        // Past the end of m_savedValues, value(i) gives an empty string, so a box is compared with
        // "".
        if (boxes[i]->text() != m_savedValues.value(i))
            return true;
    }
    return false;
}

bool HeadOfficeSettingsEditor::confirmDiscard() {
    if (!inputChanged())
        return true;
    // The question is parented to the panel's window, so it stays in front of the window that
    // holds the panel.
    if (!Dialogs::discardInput(panel().window()))
        return false;
    const QList<QLineEdit*> boxes = mainIniBoxes();
    for (qsizetype i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(m_savedValues.value(i));
    return true;
}

bool HeadOfficeSettingsEditor::confirmDiscardIfOpen() {
    // A panel hidden within its window holds nothing the user can lose, so this returns true
    // without asking. This holds even while the window itself is hidden.
    return !panel().isVisibleTo(panel().window()) || confirmDiscard();
}

void HeadOfficeSettingsEditor::Picture7_Click() {
    // Closing is cancelled when the user keeps the unsaved input.
    if (!confirmDiscard())
        return;
    panel().hide();
    m_controls.closeIcon->show();
    m_controls.branchButton->show();
    m_controls.openButton->show();
}

void HeadOfficeSettingsEditor::Command11_Click() {
    HeadOfficePanel& p = panel();
    togglePasswordMasking({p.pwdm, p.pwds, p.pwdd}, p.Command11);
}

void HeadOfficeSettingsEditor::Command8_Click() {
    HeadOfficePanel& p = panel();
    // unknown is checked first, so no box is validated or sent while the loaded state is unknown.
    if (m_state.headOffice().unknown) {
        // The boxes do not hold what the server keeps: saving would overwrite the
        // passwords and the OASIS access of every head-office installation.
        Dialogs::information(
            panel().window(), QStringLiteral("Hinweis"),
            QStringLiteral("Die Einstellungen der Zentrale konnten beim Start nicht vom Server geladen "
                           "werden (Server nicht erreichbar). Damit die gespeicherten Passwörter und der "
                           "OASIS Zugang nicht überschrieben werden, wird nicht gespeichert. Bitte starten "
                           "Sie das Programm neu, sobald der Server erreichbar ist."));
        return;
    }
    const HeadOfficeInput input{p.pwdm->text(),   p.pwds->text(),    p.pwdd->text(),  p.OASISseite->text(),
                                p.OASISB->text(), p.OASISBN->text(), p.OASISP->text()};
    // A refused value shows the reason as a notice and sends nothing.
    if (const std::optional<QString> refusal = mainIniRefusal(input)) {
        Dialogs::information(panel().window(), QStringLiteral("Hinweis"), *refusal);
        return;
    }
    // Any outcome other than Done shows the upload error and leaves the state unchanged.
    if (m_service.save(input) == reply::WriteOutcome::Done) {
        // The boxes show what was sent and count as saved.
        m_state.setHeadOffice(HeadOfficeSettingsService::saved(input));
        Dialogs::information(panel().window(), QStringLiteral("Hinweis"),
                             QStringLiteral("Die Daten wurden erfolgreich an den Server gesendet."));
        // runStartTimer runs only after a Done result.
        m_actions.runStartTimer();
    } else {
        Dialogs::error(panel().window(), QStringLiteral("Fehler"), QStringLiteral("Fehler beim Upload !!!"));
    }
}

void HeadOfficeSettingsEditor::Drive1_Change() {
    const QString drive = panel().Drive1->currentText();
    if (!drive.isEmpty())
        panel().GpicP->setPath(drive);
}

void HeadOfficeSettingsEditor::Command10_Click() {
    FolderList* list = panel().GpicP;
    QString folder = list->highlighted();
    if (folder.isEmpty())
        folder = list->path();
    if (folder.isEmpty())
        return;
    folder = QDir::toNativeSeparators(folder);
    // The folder is stored in native form under [start] GpicP of the svr.ini path taken at
    // construction.
    ProfileStore::Write_Profile(m_svrIni, QStringLiteral("start"), QStringLiteral("GpicP"), folder);
    // The pictures come from the stored folder from now on.
    list->setPath(folder);
    showFolderText(folder);
    // The status line reports the stored folder in native form.
    m_actions.setStatus(QStringLiteral("Ordner der Gastbilder gespeichert: ") + folder);
}

void HeadOfficeSettingsEditor::showPictureFolder() {
    // Without a stored GpicP entry the folder list opens at "c:\".
    const QString folder = ProfileStore::Read_Profile(m_svrIni, QStringLiteral("start"),
                                                      QStringLiteral("GpicP"), QStringLiteral("c:\\"));
    panel().GpicP->setPath(folder);
    showFolderText(folder);
}

void HeadOfficeSettingsEditor::showFolderText(const QString& folder) {
    panel().GpicPfad->setText(QStringLiteral("Ordner der Gastbilder: ") + QDir::toNativeSeparators(folder));
}

// The argument is ignored, and the drive to select is read from the folder list itself.
void HeadOfficeSettingsEditor::showDriveOf(const QString&) {
    QComboBox* drives = panel().Drive1;
    const int at = drives->findText(panel().GpicP->drive());
    // A drive missing from the combo box leaves the current choice as it is.
    if (at >= 0)
        drives->setCurrentIndex(at);
}

} // namespace korvalo
