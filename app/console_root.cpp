/*
 * Builds the console's main window and ID console and attaches their parts, wiring each part to
 * the main window's signals, buttons and discard checks through lambdas that capture the window.
 * buildMainWindow first wraps the context's server in a journaling server, so requests made
 * through the main window's context pass through it. The ConsoleJournal that owns this server
 * becomes a child of the window, and journalOf finds it again by object name. attachEditing,
 * attachMessageCenter and openLogWindow look for an existing child before building one. Without a
 * journal, attachEditing and buildIdConsole build their parts without recording.
 */
#include "app/console_root.h"

#include "app/main_window.h"
#include "audit/guest_report.h"
#include "audit/guest_report_print.h"
#include "audit/journal_window.h"
#include "blocks/block_panel_editor.h"
#include "blocks/guest_search.h"
#include "idconsole/id_console_window.h"
#include "io/wait_job.h"
#include "io/waiting_data_server.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "journal/journaling_data_server.h"
#include "logs/log_form.h"
#include "messages/message_center_window.h"
#include "oasis/oasis_agent_buttons.h"
#include "oasis/oasis_login_chooser.h"
#include "platform/user_name.h"
#include "records/branch_registry.h"
#include "records/char_picker_buttons.h"
#include "records/record_editor.h"
#include "settings/branch_settings_editor.h"
#include "settings/branch_settings_panel.h"
#include "settings/head_office_panel.h"
#include "settings/head_office_settings_editor.h"
#include "widgets/dialogs.h"
#include "widgets/printer.h"
#include "widgets/title_strip.h"

#include <QGroupBox>
#include <QPushButton>

namespace korvalo {

namespace {

// The message center opens from the main window's button; it follows the branches the
// main window requests.
void wireMessages(MainWindow& main) {
    // The lambda captures main by reference; because &main is the context object, the connection
    // ends when the window is destroyed.
    QObject::connect(main.ui().MessCenter, &QPushButton::clicked, &main,
                     [&main] { openMessageCenter(main); });
}

// The head-office settings, the local OASIS logins and the branch settings panel.
void wireSettings(MainWindow& main) {
    const ConsoleContext& context = main.context();
    const MainWindowUi& ui = main.ui();
    // One status setter is shared by the head-office and login parts, and both write into the main
    // window's status line.
    auto setStatus = [&main](const QString& text) { main.setMeldung(text); };

    auto* headOffice = new HeadOfficeSettingsEditor(
        context, main.state(),
        HeadOfficeSettingsControls{ui.headOfficePanel, ui.Settings2, ui.Settings, ui.RX},
        HeadOfficeSettingsActions{[&main] { main.Timer1_Timer(); }, setStatus});
    auto* logins = new OasisLoginChooser(
        context, main.state(),
        OasisLoginControls{ui.headOfficePanel, ui.OASISauswahl_1, ui.OASISauswahl0, ui.oasisGroup},
        setStatus);
    auto* branch = new BranchSettingsEditor(
        context, main.state(), BranchSettingsControls{ui.branchPanel, ui.Settings, ui.Settings2, ui.RX},
        BranchSettingsActions{[&main] {
            // The branch settings part calls this to have the branch list downloaded anew and the
            // list controls refilled from it.
            main.guestData().Download_BranchList();
            main.Read_FilesLics();
        }});
    // attachPart makes each of these a child of the main window and puts it among the parts that
    // the window's destructor deletes first.
    for (QObject* part :
         {static_cast<QObject*>(headOffice), static_cast<QObject*>(logins), static_cast<QObject*>(branch)})
        main.attachPart(part);

    // Both read the head-office settings. Form_Load emits headOfficeLoaded only after the settings
    // are loaded and the password is accepted.
    QObject::connect(&main, &MainWindow::headOfficeLoaded, logins, &OasisLoginChooser::Read_OASIS);
    QObject::connect(&main, &MainWindow::headOfficeLoaded, headOffice,
                     &HeadOfficeSettingsEditor::showPictureFolder);
    QObject::connect(&main, &MainWindow::branchRegistryReset, branch, &BranchSettingsEditor::showNoBranch);
    // confirmDiscardAll runs these checks in the order they were added, branch before head office,
    // and stops at the first one that declines; the record form is asked last.
    main.addDiscardCheck([branch] { return branch->confirmDiscardIfOpen(); });
    main.addDiscardCheck([headOffice] { return headOffice->confirmDiscardIfOpen(); });
}

// "Auswertungen-Logfile" opens the log window of the chosen branch.
void wireLogs(MainWindow& main) {
    QObject::connect(main.ui().logs, &QPushButton::clicked, &main, [&main] { openLogWindow(main); });
}

} // namespace

// ---- Change journal: every write recorded, the window "Änderungsprotokoll", "Auskunft" ----

namespace {

// Holds the console's journal for the whole run: a child of the main window, deleted
// after the parts that write into it.
class ConsoleJournal : public QObject {
public:
    // server: what the console's requests pass, so the writes of the settings and the
    // messages are recorded; it goes with the journal.
    ConsoleJournal(MainWindow& main, const ConsoleContext& outer,
                   std::unique_ptr<journal::JournalingDataServer> server)
        : QObject(&main), m_main(main), m_writer(journal::journalFolder(main.context().folders),
                                                 main.context().clock, platform::getUserName()),
          m_waiting(dynamic_cast<WaitingDataServer*>(&outer.server)), m_server(std::move(server)) {
        // This is the name journalOf looks for; attachEditing and buildIdConsole find the journal
        // only through it.
        setObjectName(QStringLiteral("consoleJournal"));
        // m_writer is declared before m_server, so the writer is built first and destroyed after
        // the server that records into it.
        m_server->setJournal(&m_writer);
        // A journal that cannot be written never stops a write: a red status line and
        // one box in the run.
        m_writer.setFailureHandler([this](const QString& message) {
            // The call is queued to this object's thread, so the status line and the box are
            // touched only there, whatever thread the write ran on. If the journal is gone, Qt
            // drops the queued call.
            QMetaObject::invokeMethod(
                this, [this, message] { tellFailure(message); }, Qt::QueuedConnection);
        });
        // Each write carries the current access level. The connection keeps it in step, and the
        // check below covers a level that was set before the journal existed.
        QObject::connect(&main.state(), &ConsoleState::accessLevelChanged, this,
                         [this](AccessLevel level) { m_writer.setAccessLevel(accessLevelName(level)); });
        if (const std::optional<AccessLevel> level = main.state().accessLevel())
            m_writer.setAccessLevel(accessLevelName(*level));
    }

    journal::Writer& writer() { return m_writer; }
    DataServer& server() { return *m_server; }
    // Whether the last request of the console was cancelled with "Abbrechen".
    bool lastRequestCancelled() const { return m_waiting && m_waiting->lastRequestCancelled(); }

    // What a journal window reads; every window prints through the same printer.
    JournalWindowSources sources() {
        // The printer is created when the first journal window opens, reused by every later one,
        // and lives as long as the journal.
        if (!m_printer)
            m_printer = std::make_unique<SystemPrinter>(m_main.context().folders, m_main.context().clock,
                                                        QStringLiteral("Änderungsprotokoll"));
        return JournalWindowSources{journal::journalFolder(m_main.context().folders), &m_main.context().clock,
                                    m_printer.get(), m_main.context().account.id};
    }

private:
    void tellFailure(const QString& message) {
        const QString text = QStringLiteral("Änderungsprotokoll kann nicht geschrieben werden: ") + message;
        m_main.setMeldung(text);
        // m_told is never reset, so every later failure updates only the status line.
        if (m_told)
            return;
        m_told = true;
        Dialogs::information(&m_main, QStringLiteral("Änderungsprotokoll"),
                             text + QStringLiteral("\nDie Änderungen selbst werden weiter gespeichert."));
    }

    MainWindow& m_main;
    journal::Writer m_writer;
    // This is null when the outer server is not a WaitingDataServer; lastRequestCancelled then
    // reports false.
    WaitingDataServer* m_waiting;
    std::unique_ptr<journal::JournalingDataServer> m_server;
    std::unique_ptr<Printer> m_printer;
    bool m_told = false;
};

// Searches direct children only; the result is null when no ConsoleJournal was created for this
// window.
ConsoleJournal* journalOf(MainWindow& main) {
    return main.findChild<ConsoleJournal*>(QStringLiteral("consoleJournal"), Qt::FindDirectChildrenOnly);
}

// The label of the branch with key, as the branch list shows it; empty for a key it
// does not hold.
QString branchLabelOf(const ConsoleState& state, const QString& key) {
    // The chosen branch is answered from the state directly. Other keys are found by parsing each
    // row of the branch list, and the first match wins.
    if (key == state.branchKey())
        return state.branchLabel();
    for (const QString& row : state.branchRows()) {
        if (const std::optional<BranchEntry> entry = parseBranchEntry(row); entry && entry->key == key)
            return branchCaption(*entry);
    }
    return QString();
}

bool fullAccess(const MainWindow& main) {
    return main.state().accessLevel() == AccessLevel::Full;
}

// "Auskunft erstellen": the open guest in every branch where the same person is
// registered, with its history, printed; the creation is recorded in the journal.
void createGuestReport(MainWindow& main, ConsoleJournal& journal) {
    const ConsoleState& state = main.state();
    // The report needs full access and an open guest; without either, the button does nothing.
    if (!fullAccess(main) || state.openGuest().isNull())
        return;
    const ConsoleContext& context = main.context();
    journal::GuestReportInput input;
    // The open guest is decoded with the digit derived from the account id, as the main window's
    // loadSingleMatch does.
    input.guest = loadGuest(state.openGuest(), accountKeyDigit(context.account.id)).record;
    input.accountId = context.account.id;
    input.user = platform::getUserName();
    input.now = context.clock.now();
    QList<journal::BranchGuests> branches;
    for (const QString& row : state.branchRows()) {
        // Only rows whose key passes isBranchKey take part; their guest lists are filled below.
        if (const std::optional<BranchEntry> entry = parseBranchEntry(row); entry && isBranchKey(entry->key))
            branches.append({entry->key, branchCaption(*entry), {}});
    }
    WaitJob job(QStringLiteral("Auskunft wird erstellt …"));
    runWaiting(context.waiter, job, [&] {
        // The chosen branch reuses the guests already in memory; every other branch is loaded
        // through guestData inside the waiting job.
        for (journal::BranchGuests& branch : branches) {
            if (branch.key == state.branchKey())
                branch.guests = state.guests();
            else
                branch.guests = main.guestData().loadBranch(branch.key).guests;
        }
    });
    // When the wait is cancelled, nothing is printed, since some branches may still lack their
    // guests.
    if (job.cancelled())
        return;
    input.branches = std::move(branches);
    // The whole journal up to today's date is read into the input along with the branches.
    input.journal = journal::wholeJournal(journal::journalFolder(context.folders), context.clock.today());
    SystemPrinter printer(context.folders, context.clock, QStringLiteral("Auskunft"));
    // The writer is passed along so that creating the report is itself recorded, together with the
    // chosen branch's key and label.
    journal::printGuestReport(printer, journal::buildGuestReport(input), &journal.writer(), state.branchKey(),
                              state.branchLabel());
}

// The ConsoleJournal takes ownership of the journaling server. The three button handlers share it
// through a raw pointer, which stays valid while the main window, its parent, lives.
void wireJournal(MainWindow& main, const ConsoleContext& outer,
                 std::unique_ptr<journal::JournalingDataServer> server) {
    auto* journal = new ConsoleJournal(main, outer, std::move(server));
    const MainWindowUi& ui = main.ui();
    QObject::connect(ui.Aenderungsprotokoll, &QPushButton::clicked, &main, [&main, journal] {
        if (fullAccess(main))
            openJournalWindow(journal->sources(), &main);
    });
    QObject::connect(ui.guestJournal, &QPushButton::clicked, &main, [&main, journal] {
        // This button also needs an open guest; the journal window is opened for that guest's key
        // and captioned with its display text.
        if (fullAccess(main) && main.state().hasOpenGuest())
            openGuestJournal(journal->sources(), main.state().openGuestKey(),
                             displayText(main.state().openGuest()), &main);
    });
    QObject::connect(ui.Auskunft, &QPushButton::clicked, &main,
                     [&main, journal] { createGuestReport(main, *journal); });
}

// The writes of the editing parts go into the journal.
void journalEditing(MainWindow& main, RecordEditor& editor, OasisAgentButtons& agent) {
    // Without a journal, the editor's store and the agent job file are left as they are.
    ConsoleJournal* journal = journalOf(main);
    if (!journal)
        return;
    const ConsoleState& state = main.state();
    // Each recorded write gets the branch label for its key, looked up from the state at the time
    // of the write.
    editor.store().setJournal(&journal->writer(),
                              [&state](const QString& key) { return branchLabelOf(state, key); });
    // The store asks whether the last request was cancelled with "Abbrechen"; the answer comes
    // from the WaitingDataServer behind the journal.
    editor.store().setCancelCheck([journal] { return journal->lastRequestCancelled(); });
    const QString account = main.context().account.id;
    agent.jobFile().setJournal(&journal->writer(), [&state, account] {
        return OasisAgentJobFile::JournalBranch{state.branchKey(), state.branchLabel(), account};
    });
}

} // namespace

std::unique_ptr<MainWindow> buildMainWindow(const ConsoleContext& context) {
    // The journaling server wraps the original server, and the main window is built on it.
    // Ownership of the journaling server then moves to the ConsoleJournal inside the window.
    auto journaling = std::make_unique<journal::JournalingDataServer>(context.server);
    auto main = std::make_unique<MainWindow>(context.withServer(*journaling));
    wireJournal(*main, context, std::move(journaling));
    wireSettings(*main);
    wireMessages(*main);
    wireLogs(*main);
    return main;
}

std::unique_ptr<IdConsoleWindow> buildIdConsole(const ConsoleContext& context, MainWindow& main) {
    // Its uploads of branch settings are recorded in the journal as the main window's.
    ConsoleJournal* journal = journalOf(main);
    // With a journal, the ID console sends through the same journaling server; without one, it
    // uses the context as given.
    return std::make_unique<IdConsoleWindow>(journal ? context.withServer(journal->server()) : context,
                                             main.state(), IdConsoleActions{[&main] { main.show(); }});
}

// ---- Editing: the record editor, the block panel, the character picker, the agent buttons ----

namespace {

RecordEditor* buildRecordEditor(MainWindow& main) {
    const MainWindowUi& ui = main.ui();
    RecordFormControls controls;
    controls.window = &main;
    controls.fields = ui.datarecord;
    controls.document = ui.Dokument;
    controls.create = ui.SaveDatensatzN;
    controls.change = ui.changedata;
    controls.remove = ui.deleteDatensatz;
    controls.openBlockPanel = ui.sperr_butt;
    controls.oasisQuery = ui.Command15;
    controls.blockPanel = ui.Sperren;
    controls.searchField = ui.suchfeld;
    controls.admitted = ui.TextOK;
    controls.refused = ui.TextNO;

    // The actions capture a raw pointer. attachPart makes the editor a child of the window, so the
    // editor cannot outlive it.
    MainWindow* window = &main;
    RecordEditorActions actions;
    actions.setStatus = [window](const QString& text) { window->setMeldung(text); };
    actions.markFormSaved = [window] { window->markRecordFormSaved(); };
    actions.showGuestButtons = [window] { window->showGuestButtons(); };
    actions.checkAdmission = [window] { window->Check_Admission(); };
    actions.refreshBranchData = [window] { window->refreshBranchData(); };
    actions.resetGuestView = [window] { window->Reset_GuestView(); };
    // A change of the guest list brings both the search index and the block list up to date.
    actions.guestListChanged = [window] {
        window->guestListChanged();
        window->blockListChanged();
    };

    auto* editor = new RecordEditor(RecordEditorInput{main.state(), main.context(), controls, actions});
    main.attachPart(editor);
    // Select_Branch and refreshBeforeSearch emit aboutToRequestBranch before they ask the server.
    // serverAnswersAgain arrives queued after the server answers again. guestListLoaded follows
    // the moment a branch's guests replace those in the state.
    QObject::connect(&main, &MainWindow::aboutToRequestBranch, editor,
                     &RecordEditor::sendBeforeBranchRequest);
    QObject::connect(&main, &MainWindow::serverAnswersAgain, editor, &RecordEditor::sendWhenServerAnswers);
    QObject::connect(&main, &MainWindow::guestListLoaded, editor, &RecordEditor::showWaitingChanges);
    return editor;
}

void buildBlockPanel(MainWindow& main, RecordEditor& editor) {
    const MainWindowUi& ui = main.ui();
    BlockPanelControls controls;
    controls.window = &main;
    controls.panel = ui.Sperren;
    controls.close = ui.Picture6;
    controls.enter = ui.blockCommand2;
    controls.oasisBlock = ui.Command7;
    controls.oasisBlockLabel = ui.Label68;
    controls.unlimited = ui.Dsperre;
    controls.endDate = ui.DDatum;
    controls.reason = ui.Sperrgrund;
    controls.deleteChip = ui.chip_save_1;

    MainWindow* window = &main;
    BlockPanelActions actions;
    actions.setStatus = [window](const QString& text) { window->setMeldung(text); };
    actions.checkAdmission = [window] { window->Check_Admission(); };
    // The block panel works on the record editor, so the editor must be built before it.
    main.attachPart(new BlockPanelEditor(BlockPanelInput{main.state(), editor, controls, actions}));
}

void buildCharPicker(MainWindow& main, RecordEditor& editor) {
    const MainWindowUi& ui = main.ui();
    CharPickerControls controls;
    controls.window = &main;
    controls.recordFields = ui.datarecord;
    controls.recordGroup = ui.recordGroup;
    controls.searchField = ui.suchfeld;
    controls.searchGroup = ui.searchGroup;

    MainWindow* window = &main;
    CharPickerActions actions;
    actions.clearSearchPrompt = [window] { window->clearSearchPrompt(); };
    // Input that arrives through a picked character is reported to the editor as a change of that
    // field.
    actions.typedIntoField = [&editor](int field) { editor.datarecord_Change(field); };
    auto* picker = new CharPickerButtons(CharPickerInput{main.state(), controls, actions});
    main.attachPart(picker);
    // suchen_Click and suchfeld_Enter emit searchStarting before they read the search field, so
    // this handler runs first.
    QObject::connect(&main, &MainWindow::searchStarting, picker, &CharPickerButtons::setend_Click);
}

OasisAgentButtons* buildAgentButtons(MainWindow& main, RecordEditor& editor) {
    const MainWindowUi& ui = main.ui();
    AgentButtonControls controls;
    controls.window = &main;
    controls.login = ui.Command6;
    controls.query = ui.Command15;
    controls.enterBlock = ui.Command7;
    const MainWindow* window = &main;
    // The access lambda reads the state at each call, so a change of OASIS access after building
    // is seen.
    auto* buttons = new OasisAgentButtons(AgentButtonsInput{
        main.context().folders, editor, controls, [window] { return window->state().oasisAccess(); }});
    main.attachPart(buttons);
    return buttons;
}

} // namespace

RecordEditor& attachEditing(MainWindow& main) {
    // An editor already attached is returned at once, so nothing is built or flushed a second
    // time.
    if (auto* attached = main.findChild<RecordEditor*>(QString(), Qt::FindDirectChildrenOnly))
        return *attached;
    RecordEditor* editor = buildRecordEditor(main);
    buildBlockPanel(main, *editor);
    buildCharPicker(main, *editor);
    OasisAgentButtons* agent = buildAgentButtons(main, *editor);
    // This runs after the agent buttons exist, because their job file also receives the journal.
    journalEditing(main, *editor, *agent);
    // Flushing comes last, after every part and the journal are attached, so writes sent from the
    // outbox are recorded.
    editor->flushOutboxAtStart();
    return *editor;
}

// ---- The message center ----

MessageCenterWindow* messageCenterOf(const MainWindow& main) {
    return main.findChild<MessageCenterWindow*>(QStringLiteral("MessCenterM"), Qt::FindDirectChildrenOnly);
}

MessageCenterWindow& attachMessageCenter(MainWindow& main, std::unique_ptr<PollTimer> timer) {
    // An existing center is returned as it is; a timer passed in is then destroyed with its
    // unique_ptr.
    if (MessageCenterWindow* existing = messageCenterOf(main))
        return *existing;
    // The first action runs the main window's search in all branches for the given words; the
    // second sets the caption of the main window's message button.
    MessageCenterActions actions{
        [&main](const QString& words) { main.searchAllBranchesFor(words); },
        [&main](const QString& caption) { main.ui().MessCenter->setText(caption); },
    };
    auto* center =
        new MessageCenterWindow({main.state(), main.context(), std::move(actions)}, std::move(timer), &main);
    // Without a choice in Combo1 the recipient follows the branch chosen in the main
    // window, and the window shows it before anything is sent.
    QObject::connect(&main, &MainWindow::aboutToRequestBranch, center,
                     &MessageCenterWindow::followChosenBranch);
    return *center;
}

MessageCenterWindow& openMessageCenter(MainWindow& main) {
    // Called without a timer, so the first call builds the center with its default timer.
    MessageCenterWindow& center = attachMessageCenter(main);
    center.openFromButton();
    return center;
}

// ---- The log window ----

LogForm* logWindowOf(const MainWindow& main) {
    return main.findChild<LogForm*>(QStringLiteral("Log_form"), Qt::FindDirectChildrenOnly);
}

LogForm& openLogWindow(MainWindow& main) {
    // Only one log window is kept: an open one is raised and activated rather than built again.
    if (LogForm* open = logWindowOf(main)) {
        open->raise();
        open->activateWindow();
        return *open;
    }
    const ConsoleContext& context = main.context();
    const ConsoleState& state = main.state();
    // The branch and guest getters read the state whenever LogForm calls them, not just once when
    // the form is built.
    LogFormSources sources{context.server,
                           context.account,
                           context.folders,
                           context.clock,
                           [&state] { return state.branchKey(); },
                           [&state] { return state.branchLabel(); },
                           [&state]() -> const GuestList& { return state.guests(); },
                           context.waiter};
    auto* form = new LogForm(std::move(sources), &main);
    // The window is at most 1366 by 768, smaller when the main window is, and centred on the main
    // window; for example, a 1920 by 1080 main window gives a 1366 by 768 log window.
    form->resize(qMin(main.width(), 1366), qMin(main.height(), 768));
    form->move(main.geometry().center() - form->rect().center());
    form->show();
    return *form;
}

} // namespace korvalo
