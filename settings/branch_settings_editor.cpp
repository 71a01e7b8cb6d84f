/*
 * Runs the branch settings panel as a standalone object: its buttons come through
 * BranchSettingsControls, the remembered branch key from ConsoleState, the list reload through
 * BranchSettingsActions, and all file and server work goes through m_service. A List2 selection
 * leads through List2_Click and Read_FilialIni to Show_FilialIni, which fills the controls from
 * m_service.localFile(). savefiliale_Click checks the inputs, stores them locally and uploads
 * them. m_savedValues is the controls' snapshot after each load and each successful upload;
 * confirmDiscard and confirmDiscardIfOpen ask before that input is dropped.
 */
#include "settings/branch_settings_editor.h"

#include "io/profile_store.h"
#include "records/branch_registry.h"
#include "records/codec.h"
#include "settings/branch_settings_panel.h"
#include "settings/head_office_panel.h"
#include "state/console_state.h"
#include "widgets/close_keys.h"
#include "widgets/dialogs.h"
#include "widgets/password_box.h"
#include "widgets/picture_box.h"

#include <QCheckBox>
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

const QString kPlaceholderKey = QStringLiteral("xxxxx");

} // namespace

// m_service is built from the context's server, account and folders; every download, local store
// and upload goes through it.
BranchSettingsEditor::BranchSettingsEditor(const ConsoleContext& context, const ConsoleState& state,
                                           const BranchSettingsControls& controls,
                                           BranchSettingsActions actions, QObject* parent)
    : QObject(parent), m_keys(context.keys), m_state(state),
      m_service(context.server, context.account, context.folders), m_controls(controls),
      m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("branchSettings"));
    BranchSettingsPanel& p = panel();
    connect(m_controls.openButton, &QPushButton::clicked, this, &BranchSettingsEditor::Settings_Click);
    connect(p.Picture1, &PictureBox::clicked, this, &BranchSettingsEditor::Picture1_Click);
    closeOnEscape(p.Picture1, &p);
    connect(p.savefiliale, &QPushButton::clicked, this, &BranchSettingsEditor::savefiliale_Click);
    connect(p.Command5, &QPushButton::clicked, this, &BranchSettingsEditor::Command5_Click);
    connect(p.Command12, &QPushButton::clicked, this, &BranchSettingsEditor::Command12_Click);
    // The rules act on every change of the box, by the operator or by the code.
    connect(p.Check3, &QCheckBox::toggled, this, &BranchSettingsEditor::Check3_Click);
    connect(p.nomin, &QCheckBox::toggled, this, &BranchSettingsEditor::nomin_Click);
    connect(p.winblock, &QCheckBox::toggled, this, &BranchSettingsEditor::winblock_Click);
    connect(p.FaceAktiv, &QCheckBox::toggled, this, &BranchSettingsEditor::FaceAktiv_Click);
    // A new selection (mouse or keys) loads the branch; a click on the row already
    // selected loads it again (after a failed load, for instance).
    connect(p.List2->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // m_reselecting stops the selection change emitted by the restore below from
                // asking again or loading.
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
        // A click on another row was already loaded through selectionChanged; only a click on the
        // row selected before the press, which changes no selection, loads here.
        if (index.isValid() && index.row() == m_rowSelectedBeforePress && confirmDiscard())
            List2_Click();
    });
    p.List2->viewport()->installEventFilter(this);
}

bool BranchSettingsEditor::eventFilter(QObject* watched, QEvent* event) {
    // Recorded on the press, before the view changes the selection, for the clicked handler to
    // compare with; -1 means no row was selected.
    if (watched == panel().List2->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QModelIndexList selected = panel().List2->selectionModel()->selectedRows();
        m_rowSelectedBeforePress = selected.isEmpty() ? -1 : selected.first().row();
    }
    return QObject::eventFilter(watched, event);
}

bool BranchSettingsEditor::branchChosen() const {
    return panel().List2->selectionModel()->hasSelection();
}

void BranchSettingsEditor::Settings_Click() {
    // Hides the three main-window controls and shows the panel on top; Picture1_Click reverses
    // this.
    m_controls.openButton->hide();
    m_controls.headOfficeButton->hide();
    m_controls.closeIcon->hide();
    panel().show();
    panel().raise();

    // Emptying the model drops any selection, so selecting the remembered row afterwards is a
    // change that emits selectionChanged and loads it.
    panel().list2Model->setStringList({});
    Reload_BranchList(m_state.branchKey());
}

void BranchSettingsEditor::Reload_BranchList(const QString& rememberedKey) {
    // The rows are searched in list2Model as it stands after this call.
    m_actions.reloadBranchList();
    const QStringList entries = panel().list2Model->stringList();
    qsizetype row = -1;
    // Entries are matched by parsed key, not by whole text; entries that do not parse are skipped,
    // and an empty key matches none, which leads to showNoBranch.
    for (qsizetype i = 0; !rememberedKey.isEmpty() && i < entries.size(); ++i) {
        const std::optional<BranchEntry> entry = parseBranchEntry(entries.at(i));
        if (entry && entry->key == rememberedKey) {
            row = i;
            break;
        }
    }
    if (row < 0) {
        // No branch chosen: the panel waits for a choice.
        showNoBranch();
        return;
    }
    panel().List2->selectionModel()->setCurrentIndex(panel().list2Model->index(int(row)),
                                                     QItemSelectionModel::ClearAndSelect);
}

void BranchSettingsEditor::showNoBranch() {
    BranchSettingsPanel& p = panel();
    p.fdetails->setText(branchtext::noBranch());
    p.flizenz->setText(kPlaceholderKey);
    p.meldungs->clear();
    m_loadFailed = false;
    // Dropped before Show_FilialIni so the controls are not filled from the branch shown before;
    // m_loadFailed is cleared since nothing failed to load.
    m_service.forgetLocal();
    Show_FilialIni();
}

void BranchSettingsEditor::List2_Click() {
    BranchSettingsPanel& p = panel();
    const QModelIndexList chosen = p.List2->selectionModel()->selectedRows();
    if (chosen.isEmpty())
        return;
    // An entry "A---B---K7" gives fdetails "A   B   K7" and flizenz "K7", the key the download
    // uses; with fewer than three fields flizenz becomes empty.
    const QStringList fields = chosen.first().data(Qt::EditRole).toString().split(QStringLiteral("---"));
    p.fdetails->setText(fields.mid(0, 3).join(QStringLiteral("   ")));
    p.flizenz->setText(fields.value(2));
    p.meldungs->setText(branchtext::loading());
    // Drawn at once rather than on the next event-loop pass, so the message shows while the
    // download runs.
    p.meldungs->repaint();
    Read_FilialIni();
    p.meldungs->setText(m_loadFailed ? branchtext::notLoaded() : QString());
}

void BranchSettingsEditor::Read_FilialIni() {
    const BranchSettingsService::Download loaded = m_service.download(panel().flizenz->text());
    // Failed marks the shown values as not the branch's, which blocks saving; Show_FilialIni runs
    // for every outcome.
    m_loadFailed = loaded == BranchSettingsService::Download::Failed;
    // Without a file (or with an empty one) the panel shows the defaults; saving then
    // creates the branch's file from them.
    if (loaded == BranchSettingsService::Download::NoFile)
        Dialogs::information(panel().window(), branchtext::hint(), branchtext::noConfiguration());
    Show_FilialIni();
}

void BranchSettingsEditor::Show_FilialIni() {
    const QString file = m_service.localFile();
    BranchSettingsPanel& p = panel();
    // m_loading silences FaceAktiv_Click's hint for boxes the load sets.
    m_loading = true;
    // Every load starts from unchecked boxes, so the rules that fire while loading give
    // a state that follows from the file alone, not from the branch shown before.
    for (QCheckBox* box : p.findChildren<QCheckBox*>()) {
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
    // Toggled signals are not blocked here, so the Check3, nomin and winblock rules run as each
    // box is set in branchSettingKeys order; a box a rule sets keeps that value unless its own key
    // is read later.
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
            // Only the exact text "1" checks a FaceCheck box; Check boxes use isCheckedValue.
            static_cast<QCheckBox*>(control)->setChecked(value == u"1");
            break;
        case BranchSettingKey::Kind::Text:
            static_cast<QLineEdit*>(control)->setText(value);
            break;
        case BranchSettingKey::Kind::Coded:
            // An empty stored value stays empty instead of going through Decode_Setting.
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

QStringList BranchSettingsEditor::controlValues() const {
    // Entries read "objectName=value", boxes as =1 or =0, then line edits; the lists are equal
    // only when every control holds its snapshot value.
    QStringList values;
    for (const QCheckBox* box : panel().findChildren<QCheckBox*>())
        values << box->objectName() + (box->isChecked() ? QStringLiteral("=1") : QStringLiteral("=0"));
    for (const QLineEdit* box : panel().findChildren<QLineEdit*>())
        values << box->objectName() + u'=' + box->text();
    return values;
}

void BranchSettingsEditor::markSaved() {
    m_savedValues = controlValues();
}

bool BranchSettingsEditor::inputChanged() const {
    return controlValues() != m_savedValues;
}

bool BranchSettingsEditor::confirmDiscard() {
    if (!inputChanged())
        return true;
    // Declining returns false; the callers then keep the panel and its input.
    if (!Dialogs::discardInput(panel().window()))
        return false;
    // Dropped: what the panel shows until the next load counts as seen.
    markSaved();
    return true;
}

bool BranchSettingsEditor::confirmDiscardIfOpen() {
    // A panel hidden within its window has no input to lose, so no dialog is shown.
    return !panel().isVisibleTo(panel().window()) || confirmDiscard();
}

void BranchSettingsEditor::savefiliale_Click() {
    BranchSettingsPanel& p = panel();
    if (!branchChosen()) {
        Dialogs::information(panel().window(), branchtext::hint(), branchtext::chooseBranch());
        return;
    }
    // The panel's values did not come from the branch's file, so they are not uploaded for it.
    if (m_loadFailed) {
        Dialogs::information(panel().window(), branchtext::hint(), branchtext::notSavedUnloaded());
        return;
    }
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

    const QList<SettingWrite> writes = branchSettingWrites(v, m_keys);
    // A refusal is shown before anything is stored, so a refused value leaves the local file as it
    // was.
    if (const std::optional<QString> refusal = BranchSettingsService::refusal(writes)) {
        Dialogs::information(panel().window(), branchtext::hint(), *refusal);
        return;
    }
    // The local file is written before the upload; when the upload fails the file keeps the new
    // values but the snapshot stays, so the input still counts as unsaved.
    m_service.storeLocally(writes);
    if (m_service.upload(p.flizenz->text()) == reply::WriteOutcome::Done) {
        markSaved();
        Dialogs::information(panel().window(), branchtext::hint(), branchtext::uploaded());
    } else
        Dialogs::error(panel().window(), branchtext::errorTitle(), branchtext::uploadFailed());
}

// Check3 excludes nomin and winblock; unchecking it changes nothing.
void BranchSettingsEditor::Check3_Click() {
    BranchSettingsPanel& p = panel();
    if (!p.Check3->isChecked())
        return;
    p.nomin->setChecked(false);
    p.winblock->setChecked(false);
}

void BranchSettingsEditor::nomin_Click() {
    BranchSettingsPanel& p = panel();
    if (p.nomin->isChecked())
        p.Check3->setChecked(false);
}

// winblock implies noclose and nomin and excludes Check3; checking nomin already clears Check3
// through nomin_Click, and the explicit clear covers a nomin checked before, where no toggled
// signal fires.
void BranchSettingsEditor::winblock_Click() {
    BranchSettingsPanel& p = panel();
    if (!p.winblock->isChecked())
        return;
    p.noclose->setChecked(true);
    p.nomin->setChecked(true);
    p.Check3->setChecked(false);
}

void BranchSettingsEditor::FaceAktiv_Click() {
    // Outside a load, any toggle without a chosen branch, on or off, shows the hint; the box keeps
    // its new state.
    if (!m_loading && !branchChosen())
        Dialogs::information(panel().window(), branchtext::hint(), branchtext::chooseBranch());
}

void BranchSettingsEditor::Command5_Click() {
    togglePasswordMasking({panel().OASISpwd}, panel().Command5);
}

void BranchSettingsEditor::Command12_Click() {
    togglePasswordMasking({panel().pwdn1}, panel().Command12);
}

void BranchSettingsEditor::Picture1_Click() {
    // Closes only when nothing is unsaved or the operator drops it, then shows the controls
    // Settings_Click hid.
    if (!confirmDiscard())
        return;
    panel().hide();
    m_controls.closeIcon->show();
    m_controls.openButton->show();
    m_controls.headOfficeButton->show();
}

} // namespace korvalo
