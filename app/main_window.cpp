#include "app/main_window.h"

#include "app/status_line.h"
#include "app/status_texts.h"
#include "blocks/admission.h"
#include "blocks/block_list_rules.h"
#include "blocks/special_chars.h"
#include "io/profile_store.h"
#include "io/wait_job.h"
#include "oasis/oasis_map_fetch.h"
#include "records/branch_registry.h"
#include "records/guest_list.h"
#include "records/guest_result_model.h"
#include "settings/head_office_settings_service.h"
#include "settings/password_prompt.h"
#include "settings/service_code_store.h"
#include "widgets/dialogs.h"
#include "widgets/enter_keys.h"
#include "widgets/folder_list.h"
#include "widgets/print_file_box.h"
#include "widgets/print_logo.h"
#include "widgets/title_strip.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStringListModel>
#include <QStyle>
#include <QThread>

#include <memory>

namespace korvalo {

namespace {

// A branch of this many guests is let go before the next one is decoded.
constexpr qsizetype kLetGoFirstGuests = 20000;

// A focus the user gave the field (not the window coming back to the front).
bool enteredByUser(const QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
           reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

bool isEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

MainWindow::MainWindow(const ConsoleContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_answers(context.server),
      m_context(context.withServer(m_answers)), m_watch(m_context.server),
      m_guestData(m_watch, context.account, context.folders, context.clock) {
    setObjectName(QStringLiteral("svr_Main"));
    m_answers.onAnswerAgain([this] {
        // The indicator goes with the first answer; what waits for the server is sent
        // once the caller of this request is done.
        m_ui.serverStatus->hide();
        QTimer::singleShot(0, this, &MainWindow::serverAnswersAgain);
    });
    setWindowTitle(QString::fromUtf16(platform::kConsoleCaption));
    m_ui.setupUi(this);
    // The controls that show the state follow it.
    connect(&m_state, &ConsoleState::branchChanged, this,
            [this](const BranchChoice& branch) { m_ui.Licname->setText(branch.label); });
    connect(&m_state, &ConsoleState::versionLineChanged, m_ui.versinfo, &QLabel::setText);

    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setInterval(3000);
    connect(&m_timer1, &QTimer::timeout, this, &MainWindow::Timer1_Timer);

    // The branch load runs on a thread of its own (runWaiting): its status texts are
    // shown on the window's thread, which paints them while it waits.
    m_guestData.onStatus = [this](const QString& text) {
        if (QThread::currentThread() == thread())
            setMeldung(text, true);
        else
            QMetaObject::invokeMethod(
                this, [this, text] { setMeldung(text); }, Qt::QueuedConnection);
    };

    connect(m_ui.RX, &PictureBox::clicked, this, [this] {
        if (confirmDiscardAll())
            Dialogs::endProgram();
    });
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

    // Keys: F3 and Ctrl+F into the search field, F5 loads the chosen branch again;
    // Enter presses the focused button.
    enterActivatesButtons();
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F3), QKeySequence(QKeySequence::Find)}) {
        auto* key = new QShortcut(keys, this);
        key->setObjectName(QStringLiteral("searchKey"));
        connect(key, &QShortcut::activated, this, &MainWindow::focusSearchField);
    }
    auto* reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reload->setObjectName(QStringLiteral("reloadKey"));
    connect(reload, &QShortcut::activated, this, &MainWindow::reloadBranch);

    auto printer = std::make_unique<SystemPrinter>(m_context.folders, m_context.clock);
    printer->setLogo(printLogo());
    m_printer = std::move(printer);
    connectSearchAndBlockLists();
}

MainWindow::~MainWindow() {
    // The attached parts watch the window's controls: they go first, while the
    // window is still whole (a control's last focus event must not reach them later).
    for (const QPointer<QObject>& part : std::as_const(m_attachedParts))
        delete part.data();
}

void MainWindow::runOffThread(const QString& what, const std::function<void()>& work) {
    WaitJob job(what);
    runWaiting(m_context.waiter, job, work);
    // "Abbrechen" during a request of this work ends a walk through all branches too.
    if (job.cancelled())
        m_waitCancelled = true;
    // The status texts the work sent are shown now, before what follows writes its own
    // (a short job may end before the wait has handled them).
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void MainWindow::attachPart(QObject* part) {
    part->setParent(this);
    m_attachedParts.append(part);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui.lics->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QModelIndexList selected = m_ui.lics->selectionModel()->selectedRows();
        m_rowSelectedBeforePress = selected.isEmpty() ? -1 : selected.first().row();
    }
    if (watched == m_ui.suchfeld) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (enteredByUser(static_cast<QFocusEvent*>(event)))
                clearSearchPrompt();
            break;
        case QEvent::MouseButtonPress:
            // The press comes after the focus it gave; when the operator kept the
            // form instead, the focus went back there and the press asks nothing.
            if (m_ui.suchfeld->hasFocus())
                clearSearchPrompt();
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (isEnterKey(key)) {
                suchfeld_Enter();
                return true; // consumed
            }
            // Typing over the prompt starts a new search text; the guest shown stays
            // (only a click or the focus given by the user resets the view).
            if (!key->text().isEmpty() && key->text().front().isPrint() &&
                m_ui.suchfeld->text() == kSearchPrompt)
                m_ui.suchfeld->clear();
            break;
        }
        default:
            break;
        }
    }
    if (watched == m_ui.GBild && event->type() == QEvent::Resize)
        fitGuestPicture();
    return QWidget::eventFilter(watched, event);
}

void MainWindow::connectSearchAndBlockLists() {
    m_ui.suchfeld->installEventFilter(this);
    m_ui.GBild->installEventFilter(this);
    connect(m_ui.suchen, &QPushButton::clicked, this, &MainWindow::suchen_Click);
    connect(m_ui.nextsearch, &QPushButton::clicked, this, &MainWindow::nextsearch_Click);
    connect(m_ui.weitersuchen, &QPushButton::clicked, this, &MainWindow::weitersuchen_Click);
    connect(m_ui.CheckIt, &QPushButton::clicked, this, &MainWindow::Check_Admission);
    connect(m_ui.Sperrliste, &QPushButton::clicked, this, &MainWindow::Sperrliste_Click);
    connect(m_ui.Print2, &QPushButton::clicked, this, &MainWindow::Print2_Click);
    connect(m_ui.Command13, &QPushButton::clicked, this, &MainWindow::Command13_Click);

    // A click opens an entry; so does Enter (activated), unless the style activates
    // on a single click already.
    const auto onChoice = [this](QListView* view, void (MainWindow::*choose)(int)) {
        connect(view, &QListView::clicked, this, [this, choose](const QModelIndex& index) {
            if (index.isValid())
                (this->*choose)(index.row());
        });
        connect(view, &QListView::activated, this, [this, view, choose](const QModelIndex& index) {
            if (index.isValid() &&
                !view->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, view))
                (this->*choose)(index.row());
        });
    };
    onChoice(m_ui.Ergebnisse, &MainWindow::chooseResult);
    onChoice(m_ui.sperrlist, &MainWindow::chooseBlockListEntry);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window has no title bar; closing it otherwise ends the console like RX.
    if (!Dialogs::programEnding() && !confirmDiscardAll()) {
        event->ignore();
        return;
    }
    event->accept();
    Dialogs::endProgram();
}

bool MainWindow::confirmDiscardAll() {
    for (const std::function<bool()>& check : std::as_const(m_discardChecks)) {
        if (!check())
            return false;
    }
    return confirmDiscardRecordForm();
}

void MainWindow::addDiscardCheck(std::function<bool()> check) {
    m_discardChecks.append(std::move(check));
}

bool MainWindow::Form_Load(const QString& versionLine) {
    placeFullScreenWidth(this);
    m_state.setVersionLine(versionLine);
    fillDocumentSelector();
    Reset_GuestView();

    m_ui.suchen->setEnabled(false);
    m_ui.suchfeld->setEnabled(false);
    setMeldung(status::loadingData(), true);

    loadHeadOfficeSettings();
    if (m_state.headOffice().needsPasswordPrompt()) {
        if (!askPassword())
            return false;
    } else {
        m_state.setAccessLevel(AccessLevel::Full);
        showAccessLevel(AccessLevel::Full);
    }

    Q_EMIT headOfficeLoaded();

    Load_BranchRegistry();

    m_ui.versinfo->setEnabled(true);
    m_ui.suchfeld->setEnabled(true);
    m_ui.Settings->show();
    m_ui.Settings2->show();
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
    m_state.setHeadOffice(
        HeadOfficeSettingsService(m_context.server, m_context.account, m_context.keys).load());
}

bool MainWindow::askPassword() {
    const ConsolePasswords passwords = m_state.headOffice().promptPasswords();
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
    m_state.setAccessLevel(level);
    for (const QString& name : disabledControls(level)) {
        if (auto* control = findChild<QWidget*>(name))
            control->setEnabled(false);
    }
    showAccessLevel(level);
}

void MainWindow::showAccessLevel(AccessLevel level) {
    // Why buttons are grey: the level granted, in the status line for the whole run.
    m_ui.zugang->setText(QStringLiteral("Zugang: ") + accessLevelName(level));
    m_ui.zugang->setToolTip(level == AccessLevel::Full
                                ? QString()
                                : QStringLiteral("Andere Funktionen sind mit diesem Passwort gesperrt; "
                                                 "ein anderes Passwort braucht einen Neustart."));
    m_ui.zugang->show();
}

void MainWindow::Timer1_Timer() {
    // Its turn comes again after the wait.
    if (waitRunning())
        return;
    if (m_prompt && m_prompt->isVisible())
        return;
    m_timer1.stop();
    m_ui.MessCenter->show();
    if (!m_state.headOffice().oasisSite.isEmpty()) {
        m_ui.oasisGroup->show();
        m_ui.Command6->show();
        if (m_ui.OASISauswahl_1->count() > 0) {
            m_ui.OASISauswahl_1->show();
            m_ui.OASISauswahl0->show();
        }
    }
    if (m_ui.licsModel->rowCount() > 0)
        m_ui.Command13->show();
    m_ui.Aenderungsprotokoll->setVisible(m_state.accessLevel() == AccessLevel::Full);
}

void MainWindow::Load_BranchRegistry() {
    makePrivateFolder(m_context.folders.dataFolder());
    Reset_GuestView();
    setMeldung(QString());
    m_guestData.removeWorkingFiles();
    // No branch in the settings panel yet: its defaults, nothing asked of the server.
    Q_EMIT branchRegistryReset();
    m_guestData.Download_BranchList();
    Read_FilesLics();
    m_ui.suchfeld->setEnabled(true);
}

void MainWindow::Read_FilesLics() {
    const QString loaded = m_branchRow >= 0 && m_branchRow < m_ui.licsModel->rowCount()
                               ? m_ui.licsModel->index(m_branchRow).data().toString()
                               : QString();
    const QStringList entries = m_guestData.Read_FilesLics();
    m_ui.list2Model->setStringList(entries);
    m_ui.licsModel->setStringList(entries);
    m_state.setBranchRows(entries);
    // The branch whose guests are shown stays selected where it now stands.
    m_branchRow = loaded.isEmpty() ? -1 : int(entries.indexOf(loaded));
    if (m_branchRow >= 0) {
        m_selectingInCode = true;
        m_ui.lics->selectionModel()->setCurrentIndex(m_ui.licsModel->index(m_branchRow),
                                                     QItemSelectionModel::ClearAndSelect);
        m_selectingInCode = false;
    }
}

QString MainWindow::currentBranchKey() const {
    return m_state.branchKey();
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
    if (!m_searchingAllBranches && !confirmDiscardRecordForm()) {
        // The branch stays: its row is selected again.
        m_selectingInCode = true;
        if (m_branchRow >= 0 && m_branchRow < m_ui.licsModel->rowCount())
            m_ui.lics->selectionModel()->setCurrentIndex(m_ui.licsModel->index(m_branchRow),
                                                         QItemSelectionModel::ClearAndSelect);
        else
            m_ui.lics->selectionModel()->clearSelection();
        m_selectingInCode = false;
        return;
    }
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
    // The search in all branches shows its progress bar instead of painting this
    // for every branch.
    setMeldung(status::pleaseWait(), !m_searchingAllBranches);

    const QString entryLine = m_ui.licsModel->index(row).data().toString();
    if (const std::optional<BranchEntry> entry = parseBranchEntry(entryLine)) {
        m_state.setBranch({entry->key, branchCaption(*entry)});
    }

    const QString key = currentBranchKey();
    m_branchRow = row;
    m_ui.sperrlistModel->setStringList({});
    if (isBranchKey(key)) {
        Q_EMIT aboutToRequestBranch(key);
        const int failuresBefore = m_watch.failures();
        // The branch shown before goes first; a large one is gone before the new one is
        // decoded, so that its memory serves the new one (the two are never held at
        // once). A small one goes meanwhile: waiting for the thread that lets it go
        // would cost the search in all branches more than its memory.
        const bool letGoFirst = m_state.guests().size() >= kLetGoFirstGuests;
        releaseGuestList();
        // Asking the server and decoding run off the window's thread; the window paints
        // meanwhile and takes no input.
        GuestDataService::Loaded loaded;
        runOffThread(QStringLiteral("Filialdaten werden gelesen …"), [&] {
            loaded = m_guestData.loadBranch(key, [&] {
                if (letGoFirst)
                    m_release.wait();
            });
        });
        showServerState(key, m_watch.failures() > failuresBefore);
        m_list1Count = loaded.rawLineCount;
        m_state.replaceGuests(std::move(loaded.guests));
        Q_EMIT guestListLoaded(key);
    } else {
        // No branch key: nothing to ask the server for.
        m_list1Count = 0;
        releaseGuestList();
    }
    m_branchHasResults = false;
    setMeldung(status::guestsInDatabase(m_state.guests().size()));

    if (m_state.guests().isEmpty())
        m_ui.suchen->setEnabled(false);
    Reset_GuestView();
    if (m_state.guests().isEmpty())
        return;

    GuestViewLists lists;
    runOffThread(QStringLiteral("Gästeliste wird aufgebaut …"), [&] {
        if (m_searchingAllBranches) {
            // The search replaces the list before anything shows it: only whether the
            // branch has entries at all is needed, and the block list.
            m_branchHasResults = hasResultEntries(m_state.guests());
            lists.blocked = blockedDisplayTexts(m_state.guests(), m_context.clock.today());
        } else {
            lists = buildGuestViewLists(m_state.guests(), m_context.clock.today());
            m_branchHasResults = !lists.results.isEmpty();
        }
    });
    const qsizetype blocked = lists.blocked.size();
    m_ui.ergebnisseModel->setRows(std::move(lists.results));
    m_ui.sperrlistModel->setStringList(std::move(lists.blocked));
    if (!m_searchingAllBranches)
        m_ui.Ergebnisse->show();
    showBranchButtons();
    setMeldung(status::guestsAndBlocked(m_state.guests().size(), blocked));
    m_ui.CheckIt->hide();
    // The first search is typed while the index is built (a search in all branches
    // follows at once and builds it itself); a branch kept decoded may have one.
    if (!m_searchingAllBranches) {
        if (const GuestSearchIndex* recent = m_guestData.recentIndex(key, m_state.guests()))
            m_searchIndex = *recent;
        else
            m_pendingIndex.start(m_state.guests());
    }
}

void MainWindow::clearSearchPrompt() {
    if (m_ui.suchfeld->text() != kSearchPrompt)
        return;
    if (!confirmDiscardRecordForm())
        return;
    Reset_GuestView();
    m_ui.suchfeld->clear();
    m_ui.nextsearch->show();
}

void MainWindow::Reset_GuestView() {
    m_ui.Dokument->setCurrentIndex(0);

    // The block list belongs to the loaded branch: it is hidden, not emptied, so
    // "Sperrliste Filiale" stays after a search (the branch load builds it anew).
    m_ui.sperrlist->hide();
    showBranchButtons();

    m_ui.TextNO->setText(kTextNoGeneric);
    m_ui.TextOK->setText(kTextOk);

    m_ui.Option5->setChecked(true);
    clearRecordForm();
    setMeldung(QString());

    m_ui.suchfeld->setText(kSearchPrompt);
    m_ui.weitersuchen->hide();
    m_nextSearchBranch = 0;
    m_ui.nextsearch->hide();

    m_ui.ergebnisseModel->clear();
    m_ui.Ergebnisse->hide();

    m_ui.SaveDatensatzN->hide();
    m_ui.suchen->show();

    setMeldung(licsHasSelection() ? status::guestsInDatabaseOpen(m_state.guests().size())
                                  : status::guestsLoaded(m_state.guests().size()));
}

void MainWindow::showBranchButtons() {
    // While a branch is chosen its buttons stay in their places: "Sperrliste Filiale"
    // while it has blocked guests and the list is not shown, "Sperrliste drucken"
    // while the list is shown, "Auswertungen-Logfile" while the branch has guests.
    const bool branch = m_branchRow >= 0 && isBranchKey(currentBranchKey());
    const bool listShown = shown(m_ui.sperrlist);
    const bool blocked = m_ui.sperrlistModel->rowCount() > 0;
    m_ui.Sperrliste->setVisible(branch && blocked && !listShown);
    m_ui.Print2->setVisible(branch && blocked && listShown);
    m_ui.logs->setVisible(branch && !m_state.guests().isEmpty());
}

bool MainWindow::recordFormChanged() const {
    for (int i = 1; i <= 11; ++i) {
        if (m_ui.datarecord[size_t(i)]->text() != m_formBaseline[size_t(i)])
            return true;
    }
    return false;
}

void MainWindow::markRecordFormSaved() {
    for (int i = 0; i < kGuestFieldCount; ++i)
        m_formBaseline[size_t(i)] = m_ui.datarecord[size_t(i)]->text();
}

bool MainWindow::confirmDiscardRecordForm() {
    if (!recordFormChanged())
        return true;
    if (Dialogs::discardInput(this))
        return true;
    // Back to the field typed in last.
    const int field = m_state.recordFocusField();
    m_ui.datarecord[size_t(field >= 1 && field <= 11 ? field : 1)]->setFocus(Qt::OtherFocusReason);
    return false;
}

void MainWindow::showServerState(const QString& branchKey, bool failed) {
    if (!failed) {
        m_state.setServerReachable();
        m_ui.serverStatus->hide();
        return;
    }
    const QString at = m_guestData.downloadTime(branchKey);
    m_state.setServerUnreachable(at);
    m_ui.serverStatus->setText(at.isEmpty()
                                   ? QStringLiteral("Server nicht erreichbar – keine Daten geladen")
                                   : QStringLiteral("Server nicht erreichbar – Daten vom %1").arg(at));
    m_ui.serverStatus->show();
    if ((m_searchingAllBranches || m_overAllBranches) && !m_unrefreshed.contains(m_state.branchLabel()))
        m_unrefreshed << m_state.branchLabel();
}

void MainWindow::tellUnrefreshedBranches() {
    if (m_unrefreshed.isEmpty())
        return;
    Dialogs::information(this, QStringLiteral("Hinweis"),
                         QStringLiteral("Diese Filialen konnten nicht aktualisiert werden (Server nicht "
                                        "erreichbar); es wurden die zuletzt geladenen Daten verwendet:\n") +
                             m_unrefreshed.join(u'\n'));
    m_unrefreshed.clear();
}

void MainWindow::clearRecordForm() {
    for (QLineEdit* field : m_ui.datarecord)
        field->clear();
    m_formBaseline = GuestRecord{};
    m_ui.sperreAbgelaufen->hide();
    m_ui.datenStand->hide();
    m_ui.SaveDatensatzN->hide();
    m_ui.chip_save_1->hide();
    m_ui.regseitt->hide();
    m_ui.regseit->clear();
    // Nothing may act on a guest the form no longer shows.
    m_state.clearOpenGuest();
    m_ui.CheckIt->hide();
    m_ui.TextOK->hide();
    m_ui.TextNO->hide();
    m_ui.deleteDatensatz->hide();
    m_ui.changedata->hide();
    m_ui.sperr_butt->hide();
    m_ui.Command15->hide();
    m_ui.guestJournal->hide();
    m_ui.Auskunft->hide();
    m_ui.GBild->hide();
    m_guestPicture = QPixmap();
}

void MainWindow::setMeldung(const QString& text, bool paint) {
    m_state.setStatusText(text);
    showStatus(m_ui.meldung, text); // errors in red
    if (paint)
        m_ui.meldung->repaint();
}

// ---- Search -------------------------------------------------------------------------

void MainWindow::suchen_Click() {
    if (!m_searchingAllBranches && !confirmDiscardRecordForm())
        return;
    m_ui.suchfeld->hide();
    Q_EMIT searchStarting();
    m_typedSearch = m_ui.suchfeld->text();
    m_ui.suchfeld->setText(Escape_SearchText(m_typedSearch, SourceKind::SearchField));
    Run_GuestSearch(false);
    m_typedSearch.clear();
    m_ui.suchfeld->show();
    if (m_lastSearch == SearchOutcome::Several)
        focusSearchFieldAtEnd();
    else if (m_lastSearch == SearchOutcome::None && !m_searchingAllBranches)
        selectSearchWords();
}

void MainWindow::suchfeld_Enter() {
    if (!confirmDiscardRecordForm())
        return;
    // Enter searches exactly as the button does: a typed ş must reach the guest
    // lines as the token they hold.
    Q_EMIT searchStarting();
    m_typedSearch = m_ui.suchfeld->text();
    m_ui.suchfeld->setText(Escape_SearchText(m_typedSearch, SourceKind::SearchField));
    Run_GuestSearch(false);
    m_typedSearch.clear();
}

void MainWindow::focusSearchField() {
    // Not while a panel lies over the search area.
    if (shown(m_ui.Sperren) || shown(m_ui.setuppic) || shown(m_ui.setuppic2) || !m_ui.suchfeld->isEnabled() ||
        !shown(m_ui.suchfeld))
        return;
    // As a click into it: over the prompt the view is reset (unsaved input asked about).
    m_ui.suchfeld->setFocus(Qt::ShortcutFocusReason);
    if (m_ui.suchfeld->hasFocus() && m_ui.suchfeld->text() != kSearchPrompt)
        m_ui.suchfeld->selectAll();
}

void MainWindow::reloadBranch() {
    if (m_branchRow >= 0)
        chooseBranch(m_branchRow);
}

void MainWindow::selectSearchWords() {
    m_ui.suchfeld->setFocus(Qt::OtherFocusReason);
    m_ui.suchfeld->selectAll();
}

void MainWindow::refreshBeforeSearch() {
    const QString key = currentBranchKey();
    // The search in all branches has just chosen this branch, which asked the server.
    if (!isBranchKey(key) || m_searchingAllBranches)
        return;
    Q_EMIT aboutToRequestBranch(key);
    const int failuresBefore = m_watch.failures();
    bool newer = false;
    GuestDataService::Loaded loaded;
    runOffThread(QStringLiteral("Filialdaten werden gelesen …"), [&] {
        newer = m_guestData.refreshCache(key);
        // Newer data on the server: the guest list and what is built from it anew.
        if (newer)
            loaded = m_guestData.loadCache(key);
    });
    showServerState(key, m_watch.failures() > failuresBefore);
    if (!newer)
        return;
    m_list1Count = loaded.rawLineCount;
    m_state.replaceGuests(std::move(loaded.guests));
    Q_EMIT guestListLoaded(key);
    guestListChanged();
    // The block list is printed and shown from here; it must not miss a new block.
    m_ui.sperrlistModel->setStringList(blockedDisplayTexts(m_state.guests(), m_context.clock.today()));
    setMeldung(status::guestsInDatabase(m_state.guests().size()));
}

void MainWindow::releaseGuestList() {
    // An index still being built for these guests is given up; its thread is waited
    // for there as well.
    m_release.release(
        std::tuple(m_state.replaceGuests({}), std::exchange(m_searchIndex, {}), m_pendingIndex.abandon()));
}

void MainWindow::guestListChanged() {
    if (m_pendingIndex.isPending())
        m_searchIndex = m_pendingIndex.take();
    m_searchIndex.update(m_state.guests());
}

void MainWindow::blockListChanged() {
    m_ui.sperrlistModel->setStringList(blockedDisplayTexts(m_state.guests(), m_context.clock.today()));
    showBranchButtons();
}

const GuestSearchIndex& MainWindow::searchIndex() {
    // The index shares the guest list it was built from; any change of the list
    // (also through ConsoleState::guestsForEdit()) separates the two, and the index follows it.
    if (!m_pendingIndex.isPending() && m_searchIndex.guests().isSharedWith(m_state.guests()) &&
        m_searchIndex.size() == m_state.guests().size())
        return m_searchIndex;
    // A branch whose guests come from the branches decoded lately may have its index
    // among those built lately.
    const QString key = currentBranchKey();
    if (const GuestSearchIndex* recent = m_guestData.recentIndex(key, m_state.guests());
        recent && !m_pendingIndex.isPending()) {
        m_searchIndex = *recent;
        return m_searchIndex;
    }
    runOffThread(QStringLiteral("Suchindex wird aufgebaut …"), [this] { guestListChanged(); });
    m_guestData.keepIndex(key, m_searchIndex);
    return m_searchIndex;
}

void MainWindow::Run_GuestSearch(bool firstMatchOnly) {
    const QString text = m_ui.suchfeld->text();
    if (text.isEmpty() || text == kSearchPrompt) {
        m_lastSearch = SearchOutcome::NotRun;
        return;
    }
    refreshBeforeSearch();
    m_suchenergebnis.clear();

    GuestSearchResult result = searchGuests(searchIndex(), text, firstMatchOnly);
    m_lastSearch = result.outcome;
    if (result.searchTextChanged)
        m_ui.suchfeld->setText(result.searchText);
    m_suchenergebnis = std::move(result.matches);

    switch (result.outcome) {
    case SearchOutcome::Several:
        showSeveralMatches(result);
        break;
    case SearchOutcome::Single:
        loadSingleMatch(m_suchenergebnis.first());
        break;
    case SearchOutcome::None: {
        // The words stay in the search field, selected: typing replaces them, and
        // "In allen Filialen suchen" takes them as they are.
        const QString typed = m_typedSearch.isEmpty() ? text : m_typedSearch;
        Reset_GuestView();
        setMeldung(kNoGuestFound);
        m_ui.suchfeld->setText(typed);
        if (!m_searchingAllBranches)
            m_ui.nextsearch->show();
        if (m_ui.suchfeld->isVisible()) {
            m_ui.suchfeld->setFocus(Qt::OtherFocusReason);
            m_ui.suchfeld->selectAll();
        }
        break;
    }
    case SearchOutcome::NotRun:
        break;
    }
}

void MainWindow::showSeveralMatches(const GuestSearchResult& result) {
    m_ui.suchfeld->setText(result.fieldText);
    focusSearchFieldAtEnd();
    setMeldung(result.status);
    clearRecordForm();
    m_ui.ergebnisseModel->setRows(result.resultRows);
    // The list takes the place of the picture and of the block list.
    m_ui.sperrlist->hide();
    showBranchButtons();
    m_ui.Ergebnisse->show();
    m_ui.Ergebnisse->scrollToTop();
}

void MainWindow::focusSearchFieldAtEnd() {
    if (!m_ui.suchfeld->isVisible())
        return; // the caller shows the field and comes back here
    m_ui.suchfeld->setFocus(Qt::OtherFocusReason);
    m_ui.suchfeld->deselect();
    m_ui.suchfeld->end(false);
}

void MainWindow::loadSingleMatch(const DecodedGuest& line) {
    setMeldung(kGuestFound);
    m_ui.suchfeld->setText(kSearchPrompt);

    showGuestButtons();
    m_ui.Ergebnisse->hide();

    const LoadedGuest guest = loadGuest(line, accountKeyDigit(m_context.account.id));
    for (int i = 0; i < kGuestFieldCount; ++i)
        m_ui.datarecord[size_t(i)]->setText(guest.record[size_t(i)]);
    if (guest.documentPosition >= 0)
        m_ui.Dokument->setCurrentIndex(guest.documentPosition);
    m_ui.Sperrgrund->setText(guest.reasonBox);
    m_ui.chip_save_1->setVisible(guest.showChipDelete);
    m_state.setOpenGuest(line, guest.serverKey);

    showGuestPicture(guest.record[FieldIndex]);

    m_ui.regseitt->show();
    m_ui.regseit->setText(guest.registeredSince);
    markRecordFormSaved();

    Check_Admission();
}

void MainWindow::showGuestButtons() {
    m_ui.SaveDatensatzN->hide();
    m_ui.deleteDatensatz->show();
    m_ui.changedata->show();
    m_ui.sperr_butt->show();
    m_ui.Command15->setVisible(!m_state.headOffice().oasisSite.isEmpty());
    const bool fullAccess = m_state.accessLevel() == AccessLevel::Full;
    m_ui.guestJournal->setVisible(fullAccess);
    m_ui.Auskunft->setVisible(fullAccess);
}

void MainWindow::showGuestPicture(const QString& index) {
    // No picture of this guest: nothing of the guest shown before may stay.
    m_guestPicture = QPixmap();
    m_guestPictureIsIdScan = false;
    if (const std::optional<GuestPictures> files = guestPictureFiles(m_ui.GpicP->path(), index)) {
        QPixmap picture;
        if (QFileInfo::exists(files->photo) && picture.load(files->photo))
            m_guestPicture = picture;
        if (QFileInfo::exists(files->idScan) && picture.load(files->idScan)) {
            m_guestPicture = picture;
            m_guestPictureIsIdScan = true;
        }
    }
    if (m_guestPicture.isNull()) {
        m_ui.GBild->clear();
        m_ui.GBild->hide();
        return;
    }
    m_ui.GBild->show();
    m_ui.GBild->raise();
    // Its place now, not after the next layout pass.
    if (QLayout* layout = m_ui.GBild->parentWidget()->layout())
        layout->activate();
    fitGuestPicture();
}

void MainWindow::fitGuestPicture() {
    if (m_guestPicture.isNull() || m_ui.GBild->width() < 2 || m_ui.GBild->height() < 2)
        return;
    // Stretched over the picture area; the ID scan over its narrower middle part.
    const QRect area =
        m_guestPictureIsIdScan ? idScanArea(m_ui.GBild->contentsRect()) : m_ui.GBild->contentsRect();
    m_ui.GBild->setPixmap(
        m_guestPicture.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void MainWindow::chooseResult(int row) {
    if (row < 0 || row >= m_ui.ergebnisseModel->rowCount())
        return;
    if (!confirmDiscardRecordForm())
        return;
    // The entry as the model holds it: display text, 40 blanks, index number.
    const QString entry = m_ui.ergebnisseModel->index(row).data(Qt::EditRole).toString();
    m_ui.suchfeld->hide();
    m_ui.suchfeld->setText(Escape_SearchText(entry, SourceKind::ResultEntry));
    Run_GuestSearch(row != 0);
    m_ui.suchfeld->show();
    if (m_lastSearch == SearchOutcome::Several)
        focusSearchFieldAtEnd();
}

// ---- Search in all branches -----------------------------------------------------------

void MainWindow::searchAllBranchesFor(const QString& words) {
    m_ui.suchfeld->setText(words);
    m_nextSearchBranch = 0;
    nextsearch_Click();
}

void MainWindow::nextsearch_Click() {
    const QString saved = m_ui.suchfeld->text();
    if (saved.isEmpty() || saved == kSearchPrompt)
        return;
    // With the block panel open no branch can be chosen.
    if (shown(m_ui.Sperren))
        return;
    if (!confirmDiscardRecordForm())
        return;
    m_unrefreshed.clear();
    setSearchingAllBranches(true);
    m_ui.suchfeld->hide();

    const int last = int(m_ui.licsModel->rowCount()) - 1;
    m_waitCancelled = false;
    for (int p = m_nextSearchBranch; p <= last; ++p) {
        showBranchProgress(p + 1, last + 1);
        chooseBranch(p);
        if (m_waitCancelled) {
            // The operator stopped the wait: the search ends at this branch, and
            // "weitersuchen" goes on from here.
            m_nextSearchBranch = p;
            m_nextSearchText = saved;
            m_ui.weitersuchen->show();
            m_ui.nextsearch->show();
            break;
        }
        if (!m_branchHasResults)
            continue; // no guests
        m_ui.suchfeld->setText(saved);
        suchen_Click();
        const bool hit = m_lastSearch == SearchOutcome::Single ||
                         (m_lastSearch == SearchOutcome::Several && m_ui.ergebnisseModel->rowCount() > 0);
        if (hit) {
            if (p != last) {
                m_ui.weitersuchen->show();
                m_nextSearchBranch = p;
                m_nextSearchText = saved;
            } else {
                m_ui.weitersuchen->hide();
                m_nextSearchBranch = 0;
            }
            m_ui.nextsearch->show();
            break;
        }
        m_ui.weitersuchen->hide();
        m_nextSearchBranch = 0;
    }

    hideBranchProgress();
    setSearchingAllBranches(false);
    m_ui.suchfeld->show();
    if (m_lastSearch == SearchOutcome::Several)
        focusSearchFieldAtEnd();
    else if (m_lastSearch == SearchOutcome::None)
        selectSearchWords();
    tellUnrefreshedBranches();
}

void MainWindow::weitersuchen_Click() {
    ++m_nextSearchBranch;
    m_ui.suchfeld->setText(m_nextSearchText);
    nextsearch_Click();
}

void MainWindow::showBranchProgress(int done, int total) {
    m_ui.branchProgress->setRange(0, total);
    m_ui.branchProgress->setValue(done);
    m_ui.branchProgress->show();
    // Painted at once, but not more often than the eye follows: a branch of a few
    // thousand guests is searched faster than the bar is drawn.
    if (done == 1 || done == total || !m_progressPainted.isValid() ||
        m_progressPainted.elapsed() >= kProgressPaintMs) {
        m_ui.branchProgress->repaint();
        m_progressPainted.start();
    }
}

void MainWindow::hideBranchProgress() {
    m_ui.branchProgress->hide();
}

// ---- Admission check -------------------------------------------------------------------

void MainWindow::Check_Admission() {
    setMeldung(kCheckingBlocks);
    m_ui.TextNO->hide();
    m_ui.TextOK->hide();
    m_ui.sperreAbgelaufen->hide();
    m_ui.datenStand->hide();

    const AdmissionCheck check =
        korvalo::Check_Admission(m_ui.datarecord[FieldBlockReason]->text(),
                                 m_ui.datarecord[FieldStatus]->text(), m_context.clock.today());
    m_ui.DDatum->setDate(check.pickerDate);
    if (check.admitted) {
        m_ui.TextOK->setText(check.caption);
        m_ui.TextOK->show();
    } else {
        m_ui.TextNO->setText(check.caption);
        if (check.untickIndefinite)
            m_ui.Dsperre->setChecked(false);
        if (check.reasonBox)
            m_ui.Sperrgrund->setText(*check.reasonBox);
        m_ui.TextNO->show();
    }
    m_ui.sperreAbgelaufen->setText(check.expiredNote);
    m_ui.sperreAbgelaufen->setVisible(!check.admitted && !check.expiredNote.isEmpty());
    // A verdict from the local copy after the server could not be asked says how old
    // that copy is.
    const QString at = m_guestData.downloadTime(currentBranchKey());
    m_ui.datenStand->setText(
        QStringLiteral("(Stand: %1)").arg(at.isEmpty() ? QStringLiteral("unbekannt") : at));
    m_ui.datenStand->setVisible(!m_state.serverReachable());

    setMeldung(QString());
    m_ui.CheckIt->hide();
}

// ---- Block lists ---------------------------------------------------------------------

void MainWindow::Sperrliste_Click() {
    m_ui.sperrlist->show();
    m_ui.sperrlist->raise();
    const qsizetype entries = m_ui.sperrlistModel->rowCount();
    setMeldung(blockListShownText(entries));
    showBranchButtons();
    // In the collection for the all-branch printout the button may be pressed for a
    // branch without blocked guests: it stays as it was.
    if (entries > 0)
        m_ui.Print2->show();
    m_ui.Sperrliste->hide();
}

void MainWindow::chooseBlockListEntry(int row) {
    if (row < 0 || row >= m_ui.sperrlistModel->rowCount())
        return;
    if (!confirmDiscardRecordForm())
        return;
    const QString entry = m_ui.sperrlistModel->index(row).data(Qt::EditRole).toString();
    m_ui.suchfeld->hide();
    m_ui.suchfeld->setText(Escape_SearchText(entry, SourceKind::BlockListEntry));
    // The entry has no index number: every guest with these words is listed, so the
    // blocked one is never hidden behind a namesake that comes first.
    Run_GuestSearch(false);
    m_ui.sperrlist->hide();
    showBranchButtons();
    m_ui.suchfeld->show();
    if (m_lastSearch == SearchOutcome::Several)
        focusSearchFieldAtEnd();
}

void MainWindow::Print2_Click() {
    Print_BlockList();
}

void MainWindow::Command13_Click() {
    if (shown(m_ui.Sperren)) {
        // No branch can be chosen while the block panel is open.
        setMeldung(status::closeBlockPanelFirst());
        return;
    }
    if (!confirmDiscardRecordForm())
        return;
    m_sperrlistall.clear();
    m_unrefreshed.clear();
    QList<QStringList> branchLists;
    QList<QStringList> printLists;
    const int count = int(m_ui.licsModel->rowCount());
    m_overAllBranches = true;
    m_waitCancelled = false;
    for (int p = 0; p < count && !m_waitCancelled; ++p) {
        showBranchProgress(p + 1, count);
        chooseBranch(p);
        Sperrliste_Click();
        branchLists.append(m_ui.sperrlistModel->stringList());
        printLists.append(blockPrintEntries(m_state.guests(), m_context.clock.today()));
    }
    m_overAllBranches = false;
    hideBranchProgress();
    if (m_waitCancelled) {
        // A list of only some branches must not pass for the list of all of them.
        setMeldung(status::allBranchesPrintCancelled());
        return;
    }
    m_sperrlistall = mergeBlockLists(branchLists);
    m_allPrintEntries = mergeBlockLists(printLists);
    m_printingAllBranches = true;
    Print_BlockList();
}

void MainWindow::Print_BlockList() {
    const bool allBranches = m_printingAllBranches;
    const QDate today = m_context.clock.today();
    // Each entry with the kind of block and its end.
    m_printtext = allBranches ? allBranchesBlockListLines(m_allPrintEntries, today)
                              : branchBlockListLines(m_state.branchLabel(),
                                                     blockPrintEntries(m_state.guests(), today), today);
    const PrintResult printed = m_printer->print(withPageNumbers(blockListPages(m_printtext)));
    if (!printed.done) {
        setMeldung(status::printFailed(printed.error));
    } else if (printed.toFile) {
        setMeldung(status::printedToFile(QDir::toNativeSeparators(printed.target)));
        tellPrintedFile(this, printed.target);
    } else {
        setMeldung(status::printedOn(printed.target));
    }

    if (allBranches) {
        m_ui.sperrlist->hide();
        showBranchButtons();
        m_printingAllBranches = false;
        tellUnrefreshedBranches();
    }
}

void MainWindow::setPrinter(std::unique_ptr<Printer> printer) {
    if (printer)
        m_printer = std::move(printer);
}

} // namespace korvalo
