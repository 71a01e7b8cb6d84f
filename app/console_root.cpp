#include "app/console_root.h"

#include "app/main_window.h"
#include "blocks/block_panel.h"
#include "oasis/agent_buttons.h"
#include "oasis/oasis_logins.h"
#include "records/char_picker_window.h"
#include "records/record_editor.h"

namespace korvalo {

std::unique_ptr<MainWindow> buildMainWindow(const ConsoleContext& context) {
    return std::make_unique<MainWindow>(context);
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
        main.context().folders, editor, controls, [window] { return activeOasisAccess(*window); }}));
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

} // namespace korvalo
