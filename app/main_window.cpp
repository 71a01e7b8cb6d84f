#include "app/main_window.h"

#include "app/dialogs.h"
#include "app/startup_steps.h"
#include "app/status_texts.h"
#include "app/title_strip.h"
#include "core/profilestore.h"
#include "records/branch_registry.h"
#include "records/guest_list.h"
#include "settings/password_prompt.h"
#include "settings/service_code.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>

#include <memory>

namespace korvalo {

namespace {
const QString kSearchPrompt = QStringLiteral("Bitte Suchtext eingeben.");
const QString kTextNO = QStringLiteral("Der Spieler ist gesperrt ! Er darf nicht am Spiel teilnehmen.");
const QString kTextOK = QStringLiteral(
    "Der Spieler ist nicht in der Sperr-Datenbank gefunden worden und darf am Spiel teilnehmen.");
} // namespace

MainWindow::MainWindow(const ConsoleContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_context(context),
      m_guestData(context.server, context.account, context.folders, context.clock) {
    setObjectName(QStringLiteral("svr_Main"));
    setWindowTitle(QString::fromUtf16(platform::kConsoleCaption));
    m_ui.setupUi(this);

    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setInterval(3000);
    connect(&m_timer1, &QTimer::timeout, this, &MainWindow::Timer1_Timer);

    m_guestData.onStatus = [this](const QString& text) { setMeldung(text, true); };

    connect(m_ui.RX, &PictureBox::clicked, this, [] { Dialogs::endProgram(); });
    connect(m_ui.Down, &PictureBox::clicked, this, &QWidget::showMinimized);

    // A change of the selection (mouse or keyboard) chooses the branch; a click on the
    // row that was already selected chooses it again.
    connect(m_ui.lics->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (m_selectingInCode || selected.indexes().isEmpty())
                    return;
                lics_Click(selected.indexes().first().row());
            });
    connect(m_ui.lics, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() == m_rowSelectedBeforePress)
            lics_Click(index.row());
    });
    m_ui.lics->viewport()->installEventFilter(this);
}

MainWindow::~MainWindow() = default;

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui.lics->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QModelIndexList selected = m_ui.lics->selectionModel()->selectedRows();
        m_rowSelectedBeforePress = selected.isEmpty() ? -1 : selected.first().row();
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window has no title bar; closing it otherwise ends the console like RX.
    event->accept();
    Dialogs::endProgram();
}

bool MainWindow::Form_Load(const QString& versionLine) {
    placeFullScreenWidth(this);
    m_ui.versinfo->setText(versionLine);
    fillDocumentSelector();
    Reset_GuestView();

    m_ui.suchen->setEnabled(false);
    m_ui.suchfeld->setEnabled(false);
    setMeldung(status::loadingData(), true);

    loadHeadOfficeSettings();
    if (!m_headOffice.fullPassword.isEmpty()) {
        if (!askPassword())
            return false;
    } else {
        m_accessLevel = AccessLevel::Full;
    }

    // The local OASIS logins are read here once that store exists.

    Load_BranchRegistry();

    m_ui.versinfo->setEnabled(true);
    m_ui.suchfeld->setEnabled(true);
    m_ui.Settings->show();
    m_ui.Settings2->show();

    m_ui.GpicP->setText(ProfileStore::Read_Profile(m_context.folders.svrIni(), QStringLiteral("start"),
                                                   QStringLiteral("GpicP"), QStringLiteral("c:\\")));
    m_timer1.start();
    return true;
}

void MainWindow::fillDocumentSelector() {
    m_ui.Dokument->clear();
    m_ui.Dokument->addItems({QStringLiteral("Bitte auswählen."), QStringLiteral("Personalausweis"),
                             QStringLiteral("Reisepass"), QStringLiteral("Führerschein"),
                             QStringLiteral("Einreisedokument"), QStringLiteral("- Unbekannt -")});
    m_ui.Dokument->setCurrentIndex(0);
}

void MainWindow::loadHeadOfficeSettings() {
    m_headOffice = parseMainIni(Fetch_MainIni(m_context.server, m_context.account));
    m_ui.pwdm->setText(m_headOffice.fullPassword);
    m_ui.pwds->setText(m_headOffice.dataPassword);
    m_ui.pwdd->setText(m_headOffice.blocksPassword);
    m_ui.OASISseite->setText(m_headOffice.oasisSite);
    m_ui.OASISB->setText(m_headOffice.oasisUser);
    m_ui.OASISBN->setText(m_headOffice.oasisUserNr);
    m_ui.OASISP->setText(m_headOffice.oasisPassword);
}

bool MainWindow::askPassword() {
    const ConsolePasswords passwords{m_headOffice.fullPassword, m_headOffice.dataPassword,
                                     m_headOffice.blocksPassword};
    const LocalFolders folders = m_context.folders;
    auto prompt = std::make_unique<PasswordPrompt>(
        passwords, [folders](QStringView code) { return ServiceCode::verify(code, folders); }, this);
    m_prompt = prompt.get();
    Dialogs::runModal(*prompt);
    const std::optional<AccessLevel> level = prompt->level();
    m_prompt = nullptr;
    prompt.reset();
    // The prompt has no way out but a valid password.
    if (!level || Dialogs::programEnding()) {
        Dialogs::endProgram();
        return false;
    }
    applyAccessLevel(*level);
    return true;
}

void MainWindow::applyAccessLevel(AccessLevel level) {
    m_accessLevel = level;
    for (const QString& name : disabledControls(level)) {
        if (auto* control = findChild<QWidget*>(name))
            control->setEnabled(false);
    }
}

void MainWindow::Timer1_Timer() {
    if (m_prompt && m_prompt->isVisible())
        return;
    m_timer1.stop();
    m_ui.MessCenter->show();
    if (!m_ui.OASISseite->text().isEmpty()) {
        m_ui.oasisGroup->show();
        m_ui.Command6->show();
        if (m_ui.OASISauswahl_1->count() > 0) {
            m_ui.OASISauswahl_1->show();
            m_ui.OASISauswahl0->show();
        }
    }
    if (m_ui.licsModel->rowCount() > 0)
        m_ui.Command13->show();
}

void MainWindow::Load_BranchRegistry() {
    QDir().mkpath(m_context.folders.dataFolder());
    Reset_GuestView();
    setMeldung(QString());
    m_guestData.removeWorkingFiles();
    // The branch settings panel loads its placeholder branch (flizenz) here once it exists.
    m_guestData.Download_BranchList();
    Read_FilesLics();
    m_ui.suchfeld->setEnabled(true);
}

void MainWindow::Read_FilesLics() {
    const QStringList entries = m_guestData.Read_FilesLics();
    m_ui.list2Model->setStringList(entries);
    m_ui.licsModel->setStringList(entries);
}

QString MainWindow::currentBranchKey() const {
    return m_ui.flictemp->text();
}

void MainWindow::chooseBranch(int row) {
    if (row < 0 || row >= m_ui.licsModel->rowCount())
        return;
    m_selectingInCode = true;
    m_ui.lics->selectionModel()->setCurrentIndex(m_ui.licsModel->index(row),
                                                 QItemSelectionModel::ClearAndSelect);
    m_selectingInCode = false;
    lics_Click(row);
}

void MainWindow::lics_Click(int row) {
    Select_Branch(row);
}

bool MainWindow::licsHasSelection() const {
    return m_ui.lics->selectionModel()->hasSelection();
}

void MainWindow::Select_Branch(int row) {
    if (row < 0 || row >= m_ui.licsModel->rowCount())
        return;
    if (shown(m_ui.Sperren))
        return;
    m_ui.suchen->setEnabled(true);
    m_ui.suchfeld->setEnabled(true);
    if (!m_searchingAllBranches)
        Reset_GuestView();
    setMeldung(status::pleaseWait(), true);

    const QString entryLine = m_ui.licsModel->index(row).data().toString();
    if (const std::optional<BranchEntry> entry = parseBranchEntry(entryLine)) {
        m_ui.flictemp->setText(entry->key);
        m_ui.Licname->setText(branchCaption(*entry));
    }

    const QString key = currentBranchKey();
    if (isBranchKey(key)) {
        Q_EMIT aboutToRequestBranch(key);
        GuestDataService::Loaded loaded = m_guestData.loadBranch(key);
        m_list1 = std::move(loaded.rawLines);
        m_spielerdata = std::move(loaded.guests);
        Q_EMIT guestListLoaded(key);
    } else {
        // No branch key: nothing to ask the server for.
        m_list1.clear();
        m_spielerdata.clear();
    }
    setMeldung(status::guestsInDatabase(m_spielerdata.size()));

    if (m_spielerdata.isEmpty())
        m_ui.suchen->setEnabled(false);
    Reset_GuestView();
    if (m_spielerdata.isEmpty())
        return;

    GuestViewLists lists = buildGuestViewLists(m_spielerdata, m_context.clock.today());
    const qsizetype blocked = lists.blocked.size();
    m_ui.ergebnisseModel->setStringList(std::move(lists.results));
    m_ui.sperrlistModel->setStringList(std::move(lists.blocked));
    if (!m_searchingAllBranches)
        m_ui.Ergebnisse->show();
    if (blocked > 0) {
        m_ui.Sperrliste->show();
        m_ui.Print2->hide();
    }
    setMeldung(status::guestsAndBlocked(m_spielerdata.size(), blocked));
    m_ui.CheckIt->hide();
    m_ui.logs->show();
}

void MainWindow::clearSearchPrompt() {
    if (m_ui.suchfeld->text() != kSearchPrompt)
        return;
    Reset_GuestView();
    m_ui.suchfeld->clear();
    m_ui.nextsearch->show();
}

void MainWindow::Reset_GuestView() {
    m_ui.Dokument->setCurrentIndex(0);

    m_ui.sperrlist->hide();
    m_ui.sperrlistModel->setStringList({});
    m_ui.Sperrliste->hide();
    m_ui.Print2->hide();

    m_ui.TextNO->setText(kTextNO);
    m_ui.TextOK->setText(kTextOK);

    m_ui.Option5->setChecked(true);
    m_ui.chip_save_1->hide();

    for (QLineEdit* field : m_ui.datarecord)
        field->clear();

    m_ui.regseitt->hide();
    m_ui.regseit->clear();
    setMeldung(QString());

    m_ui.suchfeld->setText(kSearchPrompt);
    m_ui.weitersuchen->hide();
    m_ui.nsuchen->setText(QStringLiteral("0"));
    m_ui.nextsearch->hide();

    m_ui.ergebnisseModel->setStringList({});
    m_ui.Ergebnisse->hide();

    m_ui.SaveDatensatzN->hide();
    m_ui.suchen->show();
    m_ui.CheckIt->hide();
    m_ui.TextOK->hide();
    m_ui.TextNO->hide();
    m_ui.deleteDatensatz->hide();

    setMeldung(licsHasSelection() ? status::guestsInDatabaseOpen(m_spielerdata.size())
                                  : status::guestsLoaded(m_spielerdata.size()));

    m_ui.sperr_butt->hide();
    m_ui.Command15->hide();
    m_ui.changedata->hide();
    m_ui.GBild->hide();
}

void MainWindow::setMeldung(const QString& text, bool paint) {
    m_ui.meldung->setText(text);
    if (paint)
        m_ui.meldung->repaint();
}

} // namespace korvalo
