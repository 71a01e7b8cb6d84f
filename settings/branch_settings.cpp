/*
 * Drives the main window's branch settings panel: it opens the panel, lists the branches,
 * downloads the chosen branch's settings file, shows its values in check boxes and line edits,
 * keeps the window-behaviour rules between boxes and uploads edits. A selection in List2 leads
 * through List2_Click and Read_FilialIni to Show_FilialIni, which fills the controls from the
 * local branch file. savefiliale_Click writes the controls back into that file and sends its whole
 * text to the server. m_savedValues is a snapshot of every control taken after each load and each
 * successful upload, and confirmDiscard compares against it before another branch loads or the
 * panel closes.
 */
#include "settings/branch_settings.h"

#include "app/main_window.h"
#include "core/address.h"
#include "core/cp1252.h"
#include "core/profilestore.h"
#include "core/reply_rules.h"
#include "records/codec.h"
#include "settings/branch_settings_file.h"
#include "settings/settings_panels.h"
#include "widgets/close_keys.h"
#include "widgets/dialogs.h"
#include "widgets/password_box.h"
#include "widgets/title_strip.h"

#include <QCheckBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>

namespace korvalo {

namespace {

const QString kHint = QStringLiteral("Hinweis");
const QString kChooseBranch = QStringLiteral("Bitte zuerst Filiale auswählen.");
const QString kNoBranch = QStringLiteral("keine Filial ausgewählt");
const QString kPlaceholderKey = QStringLiteral("xxxxx");
const QString kNotLoaded =
    QStringLiteral("Der Server ist nicht erreichbar - die Einstellungen dieser Filiale "
                   "wurden nicht geladen. Bitte die Filiale erneut auswählen.");

// Masks when the box shows plain text and unmasks otherwise; the button then names what the next
// click gives: "abc" for plain text, "***" for masking.
void toggleMasking(QLineEdit* box, QPushButton* button) {
    const bool mask = box->echoMode() == QLineEdit::Normal;
    setPasswordMasking(box, mask);
    button->setText(mask ? QStringLiteral("abc") : QStringLiteral("***"));
}

} // namespace

// Parented to the main window, so it is deleted with it; every connection to the panel is made
// here once.
BranchSettings::BranchSettings(MainWindow& main) : QObject(&main), m_main(main) {
    setObjectName(QStringLiteral("branchSettings"));
    BranchSettingsPanel& p = panel();
    connect(main.ui().Settings, &QPushButton::clicked, this, &BranchSettings::Settings_Click);
    connect(p.Picture1, &PictureBox::clicked, this, &BranchSettings::Picture1_Click);
    closeOnEscape(p.Picture1, &p);
    connect(p.savefiliale, &QPushButton::clicked, this, &BranchSettings::savefiliale_Click);
    connect(p.Command5, &QPushButton::clicked, this, &BranchSettings::Command5_Click);
    connect(p.Command12, &QPushButton::clicked, this, &BranchSettings::Command12_Click);
    // The rules act on every change of the box, by the operator or by the code.
    connect(p.Check3, &QCheckBox::toggled, this, &BranchSettings::Check3_Click);
    connect(p.nomin, &QCheckBox::toggled, this, &BranchSettings::nomin_Click);
    connect(p.winblock, &QCheckBox::toggled, this, &BranchSettings::winblock_Click);
    connect(p.FaceAktiv, &QCheckBox::toggled, this, &BranchSettings::FaceAktiv_Click);
    // A new selection (mouse or keys) loads the branch; a click on the row already
    // selected loads it again (after a failed load, for instance).
    connect(p.List2->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // m_reselecting is set while this lambda restores the old row, so the selection
                // change that restore emits neither asks again nor loads; a change that only
                // deselects loads nothing.
                if (m_reselecting || selected.isEmpty())
                    return;
                if (!confirmDiscard()) {
                    // The branch shown stays, with what was typed for it.
                    const QModelIndexList before = deselected.indexes();
                    m_reselecting = true;
                    if (before.isEmpty())
                        panel().List2->selectionModel()->clearSelection();
                    else
                        panel().List2->selectionModel()->setCurrentIndex(before.first(),
                                                                         QItemSelectionModel::ClearAndSelect);
                    m_reselecting = false;
                    return;
                }
                List2_Click();
            });
    connect(p.List2, &QListView::clicked, this, [this](const QModelIndex& index) {
        // clicked comes after the press has changed the selection, so the row is compared with the
        // one the event filter recorded before the press; a click on a new row was already loaded
        // through selectionChanged.
        if (index.isValid() && index.row() == m_rowSelectedBeforePress && confirmDiscard())
            List2_Click();
    });
    p.List2->viewport()->installEventFilter(this);
}

BranchSettingsPanel& BranchSettings::panel() const {
    return *m_main.ui().branchPanel;
}

bool BranchSettings::eventFilter(QObject* watched, QEvent* event) {
    // The press on the viewport arrives before the view changes the selection; -1 means no row was
    // selected.
    if (watched == panel().List2->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QModelIndexList selected = panel().List2->selectionModel()->selectedRows();
        m_rowSelectedBeforePress = selected.isEmpty() ? -1 : selected.first().row();
    }
    return QObject::eventFilter(watched, event);
}

bool BranchSettings::branchChosen() const {
    return panel().List2->selectionModel()->hasSelection();
}

// Hides the opening buttons and RX and shows setuppic on top; Picture1_Click reverses these steps.
void BranchSettings::Settings_Click() {
    const MainWindowUi& ui = m_main.ui();
    ui.Settings->hide();
    ui.Settings2->hide();
    ui.RX->hide();
    ui.setuppic->show();
    ui.setuppic->raise();

    QString remembered;
    // The branch chosen in lics is remembered by its whole entry text, to select the same entry
    // after the list is rebuilt.
    const QModelIndexList chosen = ui.lics->selectionModel()->selectedRows();
    if (!chosen.isEmpty())
        remembered = chosen.first().data(Qt::EditRole).toString();
    // Emptying the model drops the old selection, so selecting the remembered row afterwards is a
    // change that emits selectionChanged and loads the branch.
    panel().list2Model->setStringList({});
    Reload_BranchList(remembered);
}

void BranchSettings::Reload_BranchList(const QString& remembered) {
    m_main.guestData().Download_BranchList();
    m_main.Read_FilesLics();
    const QStringList entries = panel().list2Model->stringList();
    // The remembered text is searched in list2Model as it stands after the two main-window calls;
    // an empty text or any entry that differs in its text leads to showNoBranch.
    const qsizetype row = remembered.isEmpty() ? -1 : entries.indexOf(remembered);
    if (row < 0) {
        // No branch chosen: the panel waits for a choice.
        showNoBranch();
        return;
    }
    // The selectionChanged handler asks confirmDiscard and then loads the branch through
    // List2_Click.
    panel().List2->selectionModel()->setCurrentIndex(panel().list2Model->index(int(row)),
                                                     QItemSelectionModel::ClearAndSelect);
}

void BranchSettings::showNoBranch() {
    BranchSettingsPanel& p = panel();
    p.fdetails->setText(kNoBranch);
    p.flizenz->setText(kPlaceholderKey);
    p.meldungs->clear();
    m_loadFailed = false;
    // The local file goes before Show_FilialIni, so the controls are not filled from the branch
    // shown before.
    QFile::remove(m_main.context().folders.filialIni());
    Show_FilialIni();
}

void BranchSettings::List2_Click() {
    BranchSettingsPanel& p = panel();
    const QModelIndexList chosen = p.List2->selectionModel()->selectedRows();
    if (chosen.isEmpty())
        return;
    // An entry "A---B---K7---C" splits into four fields: fdetails shows "A   B   K7" and flizenz
    // gets "K7", the key Read_FilialIni downloads by; with fewer than three fields value(2) gives
    // an empty key.
    const QStringList fields = chosen.first().data(Qt::EditRole).toString().split(QStringLiteral("---"));
    p.fdetails->setText(fields.mid(0, 3).join(QStringLiteral("   ")));
    p.flizenz->setText(fields.value(2));
    p.meldungs->setText(QStringLiteral("Moment bitte... Konfiguration wird geladen."));
    // Drawn at once rather than on the next event-loop pass, so the message is on screen while
    // Read_FilialIni runs.
    p.meldungs->repaint();
    Read_FilialIni();
    p.meldungs->setText(m_loadFailed ? kNotLoaded : QString());
}

void BranchSettings::Read_FilialIni() {
    const ConsoleContext& context = m_main.context();
    const QString file = context.folders.filialIni();
    // Removed first, so a failed download cannot leave the previous branch's settings to be shown.
    QFile::remove(file);
    const QString key = panel().flizenz->text();
    // The file name is "x", the key and ".ini": key K7 asks for xK7.ini in the account folder.
    const Reply reply = context.server.Get_Text(
        ServerAddress(context.account.base)
            .accountFile(context.account.folder, QStringLiteral("x") + key + QStringLiteral(".ini")));
    // Only a reply that says the file is missing may show the defaults as the
    // branch's settings; without an answer, with a failure of the server or a page in
    // place of the file, the branch's real settings are unknown and must not be
    // overwritten.
    m_loadFailed = !reply::isData(reply) && !reply::isMissingFile(reply);
    if (m_loadFailed) {
        Show_FilialIni();
        return;
    }
    // An error page writes no file; the operator is told and the panel is then filled as for a
    // missing file.
    if (reply::isErrorPage(reply))
        Dialogs::information(&m_main, kHint, QStringLiteral("Keine Konfiguration gefunden."));
    else
        Save_Reply(filialIniFromReply(reply.text), file);
    Show_FilialIni();
}

void BranchSettings::Show_FilialIni() {
    const QString file = m_main.context().folders.filialIni();
    BranchSettingsPanel& p = panel();
    m_loading = true;
    // Every load starts from unchecked boxes, so the rules that fire while loading give
    // a state that follows from the file alone, not from the branch shown before.
    for (QCheckBox* box : p.findChildren<QCheckBox*>()) {
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
    // Toggled signals are not blocked here, so the Check3, nomin and winblock rules run as each
    // box is set, in branchSettingKeys order; a box a rule sets keeps that value unless its own
    // key is read later.
    for (const BranchSettingKey& key : branchSettingKeys()) {
        if (key.kind == BranchSettingKey::Kind::NoControl)
            continue;
        const QString value = ProfileStore::Read_Profile(file, key.section.toString(), key.key.toString(),
                                                         key.defaultValue.toString());
        QWidget* control = p.control(key.control.toString());
        switch (key.kind) {
        case BranchSettingKey::Kind::Check:
            static_cast<QCheckBox*>(control)->setChecked(isCheckedValue(value));
            break;
        case BranchSettingKey::Kind::FaceCheck:
            // Only the exact text "1" checks a FaceCheck box; Check boxes go through
            // isCheckedValue.
            static_cast<QCheckBox*>(control)->setChecked(value == u"1");
            break;
        case BranchSettingKey::Kind::Text:
            static_cast<QLineEdit*>(control)->setText(value);
            break;
        case BranchSettingKey::Kind::Coded:
            static_cast<QLineEdit*>(control)->setText(
                value.isEmpty() ? QString() : Decode_Setting(key.settingCode, value));
            break;
        case BranchSettingKey::Kind::NoControl:
            break;
        }
    }
    m_loading = false;
    // Taken after the rules ran, so their changes do not count as unsaved input.
    markSaved();
}

QStringList BranchSettings::controlValues() const {
    // Entries read "objectName=value", boxes as =1 or =0, then line edits in findChildren order;
    // the lists are equal only when every control holds its snapshot value.
    QStringList values;
    for (const QCheckBox* box : panel().findChildren<QCheckBox*>())
        values << box->objectName() + (box->isChecked() ? QStringLiteral("=1") : QStringLiteral("=0"));
    for (const QLineEdit* box : panel().findChildren<QLineEdit*>())
        values << box->objectName() + u'=' + box->text();
    return values;
}

void BranchSettings::markSaved() {
    m_savedValues = controlValues();
}

bool BranchSettings::inputChanged() const {
    return controlValues() != m_savedValues;
}

bool BranchSettings::confirmDiscard() {
    if (!inputChanged())
        return true;
    if (!Dialogs::discardInput(&m_main))
        return false;
    // Dropped: what the panel shows until the next load counts as seen.
    markSaved();
    return true;
}

void BranchSettings::savefiliale_Click() {
    BranchSettingsPanel& p = panel();
    if (!branchChosen()) {
        Dialogs::information(&m_main, kHint, kChooseBranch);
        return;
    }
    // Values shown without the branch's file loaded must not be uploaded for that branch.
    if (m_loadFailed) {
        Dialogs::information(
            &m_main, kHint,
            QStringLiteral("Die Einstellungen dieser Filiale wurden nicht geladen (Server nicht "
                           "erreichbar) und werden daher nicht gespeichert. Bitte die Filiale "
                           "erneut auswählen."));
        return;
    }
    // All settings are read into one value set; branchSettingWrites turns it, with the console
    // keys, into section, key and value to store.
    BranchPanelValues v;
    v.covidLog = p.CovidLogFile->isChecked();
    v.oasisActive = p.OASISaktiv->isChecked();
    v.oasisUser = p.OASISUser->text();
    v.oasisPassword = p.OASISpwd->text();
    v.oasisUserNr = p.OASISUserNr->text();
    v.oasisSite = p.OASISSite->text();
    v.startWithWindows = p.Check4->isChecked();
    v.autoMinimise = p.Check3->isChecked();
    v.noMinimise = p.nomin->isChecked();
    v.blockWindows = p.winblock->isChecked();
    v.closeOnlyInSettings = p.noclose->isChecked();
    v.ringSecondTime = p.K2->isChecked();
    v.lastFive = p.lfive->isChecked();
    v.faceActive = p.FaceAktiv->isChecked();
    v.menuPassword = p.pwdn1->text();
    v.cameraActive = p.CGaktiv->isChecked();
    v.cameraIp = p.CGIP->text();
    v.cameraPort1 = p.CGP1->text();
    v.cameraPort2 = p.CGP2->text();
    v.cameraPort3 = p.CGP3->text();
    v.cameraNumber = p.CGCam->text();
    v.cameraUser = p.CGUser->text();
    v.cameraPassword = p.CGpwd->text();
    v.relayIp = p.RIP->text();
    v.relayPort = p.RP->text();
    v.relaySeconds = p.R1sec->text();

    const ConsoleContext& context = m_main.context();
    const QList<SettingWrite> writes = branchSettingWrites(v, context.keys);
    // Both checks run before any write, so a refused value leaves the local file as it was.
    if (const std::optional<SettingWrite> bad = unsendableSetting(writes)) {
        Dialogs::information(
            &m_main, kHint,
            QStringLiteral("Das Feld \"%1\" darf kein Komma und keinen Zeilenumbruch enthalten.")
                .arg(bad->typedIn));
        return;
    }
    if (const std::optional<SettingWrite> bad = unstorableSetting(writes)) {
        Dialogs::information(&m_main, kHint, unstorableSettingText(*bad));
        return;
    }
    const QString file = context.folders.filialIni();
    for (const SettingWrite& w : writes)
        ProfileStore::Write_Profile(file, w.section, w.key, w.value);

    // The whole local file is read back as CP1252 and appended after the account folder and key; a
    // file that does not open sends an empty text.
    QFile stored(file);
    const QString text = stored.open(QIODevice::ReadOnly) ? fromCp1252(stored.readAll()) : QString();
    const QString query = context.account.folder + u';' + p.flizenz->text() + branchUploadText(text);
    const Reply reply =
        context.server.Get_Text(ServerAddress(context.account.base).script(u"addfilialini.cgi", query));
    // Success needs a completed request, no error status and exactly OK; only then is the snapshot
    // renewed, so after a failed upload the input still counts as unsaved although the local file
    // already holds it.
    if (reply.completed && !reply::hasErrorStatus(reply) && reply::isExactOK(reply.text)) {
        markSaved();
        Dialogs::information(
            &m_main, kHint,
            QStringLiteral("Die Daten wurden erfolgreich an den Server gesenden und stehen nach "
                           "dem Neustart der Filial-Software zur Verfügung."));
    } else
        Dialogs::error(&m_main, QStringLiteral("Fehler"), QStringLiteral("Fehler beim Upload !!!"));
}

// Check3 excludes nomin and winblock; unchecking it changes nothing.
void BranchSettings::Check3_Click() {
    BranchSettingsPanel& p = panel();
    if (!p.Check3->isChecked())
        return;
    p.nomin->setChecked(false);
    p.winblock->setChecked(false);
}

void BranchSettings::nomin_Click() {
    BranchSettingsPanel& p = panel();
    if (p.nomin->isChecked())
        p.Check3->setChecked(false);
}

// winblock implies noclose and nomin and excludes Check3; checking nomin already clears Check3
// through nomin_Click, and the explicit clear covers a nomin that was checked before, where no
// toggled signal fires.
void BranchSettings::winblock_Click() {
    BranchSettingsPanel& p = panel();
    if (!p.winblock->isChecked())
        return;
    p.noclose->setChecked(true);
    p.nomin->setChecked(true);
    p.Check3->setChecked(false);
}

void BranchSettings::FaceAktiv_Click() {
    // Outside a load, any toggle without a chosen branch, on or off, shows the hint; the box keeps
    // its new state.
    if (!m_loading && !branchChosen())
        Dialogs::information(&m_main, kHint, kChooseBranch);
}

void BranchSettings::Command5_Click() {
    toggleMasking(panel().OASISpwd, panel().Command5);
}

void BranchSettings::Command12_Click() {
    toggleMasking(panel().pwdn1, panel().Command12);
}

void BranchSettings::Picture1_Click() {
    // Closes only when nothing is unsaved or the operator drops it, then shows what Settings_Click
    // hid.
    if (!confirmDiscard())
        return;
    const MainWindowUi& ui = m_main.ui();
    ui.setuppic->hide();
    ui.RX->show();
    ui.Settings->show();
    ui.Settings2->show();
}

} // namespace korvalo
