#include "app/console_root.h"

#include "app/main_window.h"
#include "blocks/block_panel.h"
#include "idconsole/id_console.h"
#include "logs/log_form.h"
#include "messages/message_center_window.h"
#include "oasis/agent_buttons.h"
#include "oasis/oasis_login_chooser.h"
#include "records/char_picker_window.h"
#include "records/record_editor.h"
#include "settings/branch_settings_editor.h"
#include "settings/head_office_settings_editor.h"
#include "settings/settings_panels.h"
#include "widgets/title_strip.h"

#include <QGroupBox>
#include <QPushButton>

namespace korvalo {

namespace {

// The message center opens from the main window's button; it follows the branches the
// main window requests.
void wireMessages(MainWindow& main) {
    QObject::connect(main.ui().MessCenter, &QPushButton::clicked, &main,
                     [&main] { openMessageCenter(main); });
}

// The head-office settings, the local OASIS logins and the branch settings panel.
void wireSettings(MainWindow& main) {
    const ConsoleContext& context = main.context();
    const MainWindowUi& ui = main.ui();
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
            main.guestData().Download_BranchList();
            main.Read_FilesLics();
        }});
    for (QObject* part :
         {static_cast<QObject*>(headOffice), static_cast<QObject*>(logins), static_cast<QObject*>(branch)})
        main.attachPart(part);

    QObject::connect(&main, &MainWindow::headOfficeLoaded, logins, &OasisLoginChooser::Read_OASIS);
    QObject::connect(&main, &MainWindow::headOfficeLoaded, headOffice,
                     &HeadOfficeSettingsEditor::showPictureFolder);
    QObject::connect(&main, &MainWindow::branchRegistryReset, branch, &BranchSettingsEditor::showNoBranch);
    main.addDiscardCheck([branch] { return branch->confirmDiscardIfOpen(); });
    main.addDiscardCheck([headOffice] { return headOffice->confirmDiscardIfOpen(); });
}

// "Auswertungen-Logfile" opens the log window of the chosen branch.
void wireLogs(MainWindow& main) {
    QObject::connect(main.ui().logs, &QPushButton::clicked, &main, [&main] { openLogWindow(main); });
}

} // namespace

std::unique_ptr<MainWindow> buildMainWindow(const ConsoleContext& context) {
    auto main = std::make_unique<MainWindow>(context);
    wireSettings(*main);
    wireMessages(*main);
    wireLogs(*main);
    return main;
}

std::unique_ptr<IdConsoleWindow> buildIdConsole(const ConsoleContext& context, MainWindow& main) {
    return std::make_unique<IdConsoleWindow>(context, main.state(),
                                             IdConsoleActions{[&main] { main.show(); }});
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

    MainWindow* window = &main;
    RecordEditorActions actions;
    actions.setStatus = [window](const QString& text) { window->setMeldung(text); };
    actions.markFormSaved = [window] { window->markRecordFormSaved(); };
    actions.showGuestButtons = [window] { window->showGuestButtons(); };
    actions.checkAdmission = [window] { window->Check_Admission(); };
    actions.refreshBranchData = [window] { window->refreshBranchData(); };
    actions.resetGuestView = [window] { window->Reset_GuestView(); };
    actions.guestListChanged = [window] {
        window->guestListChanged();
        window->blockListChanged();
    };

    auto* editor = new RecordEditor(RecordEditorInput{main.state(), main.context(), controls, actions});
    main.attachPart(editor);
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
    controls.create = ui.SaveDatensatzN;
    controls.change = ui.changedata;
    controls.remove = ui.deleteDatensatz;
    controls.openBlockPanel = ui.sperr_butt;
    controls.oasisQuery = ui.Command15;
    controls.document = ui.Dokument;

    MainWindow* window = &main;
    BlockPanelActions actions;
    actions.setStatus = [window](const QString& text) { window->setMeldung(text); };
    actions.checkAdmission = [window] { window->Check_Admission(); };
    main.attachPart(new BlockPanelController(BlockPanelInput{main.state(), editor, controls, actions}));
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
    actions.typedIntoField = [&editor](int field) { editor.datarecord_Change(field); };
    auto* picker = new CharPickerController(CharPickerInput{main.state(), controls, actions});
    main.attachPart(picker);
    QObject::connect(&main, &MainWindow::searchStarting, picker, &CharPickerController::setend_Click);
}

void buildAgentButtons(MainWindow& main, RecordEditor& editor) {
    const MainWindowUi& ui = main.ui();
    AgentButtonControls controls;
    controls.window = &main;
    controls.login = ui.Command6;
    controls.query = ui.Command15;
    controls.enterBlock = ui.Command7;
    const MainWindow* window = &main;
    main.attachPart(new OasisAgentButtons(AgentButtonsInput{
        main.context().folders, editor, controls, [window] { return window->state().oasisAccess(); }}));
}

} // namespace

RecordEditor& attachEditing(MainWindow& main) {
    if (auto* attached = main.findChild<RecordEditor*>(QString(), Qt::FindDirectChildrenOnly))
        return *attached;
    RecordEditor* editor = buildRecordEditor(main);
    buildBlockPanel(main, *editor);
    buildCharPicker(main, *editor);
    buildAgentButtons(main, *editor);
    editor->flushOutboxAtStart();
    return *editor;
}

// ---- The message center ----

MessageCenterWindow* messageCenterOf(const MainWindow& main) {
    return main.findChild<MessageCenterWindow*>(QStringLiteral("MessCenterM"), Qt::FindDirectChildrenOnly);
}

MessageCenterWindow& attachMessageCenter(MainWindow& main, std::unique_ptr<PollTimer> timer) {
    if (MessageCenterWindow* existing = messageCenterOf(main))
        return *existing;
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
    MessageCenterWindow& center = attachMessageCenter(main);
    center.openFromButton();
    return center;
}

// ---- The log window ----

LogForm* logWindowOf(const MainWindow& main) {
    return main.findChild<LogForm*>(QStringLiteral("Log_form"), Qt::FindDirectChildrenOnly);
}

LogForm& openLogWindow(MainWindow& main) {
    if (LogForm* open = logWindowOf(main)) {
        open->raise();
        open->activateWindow();
        return *open;
    }
    const ConsoleContext& context = main.context();
    const ConsoleState& state = main.state();
    LogFormSources sources{context.server,
                           context.account,
                           context.folders,
                           context.clock,
                           [&state] { return state.branchKey(); },
                           [&state] { return state.branchLabel(); },
                           [&state]() -> const GuestList& { return state.guests(); },
                           context.waiter};
    auto* form = new LogForm(std::move(sources), &main);
    form->resize(qMin(main.width(), 1366), qMin(main.height(), 768));
    form->move(main.geometry().center() - form->rect().center());
    form->show();
    return *form;
}

} // namespace korvalo
