#include "app/console_root.h"

#include "app/main_window.h"
#include "blocks/block_panel.h"
#include "idconsole/id_console.h"
#include "oasis/agent_buttons.h"
#include "oasis/oasis_login_chooser.h"
#include "records/char_picker_window.h"
#include "records/record_editor.h"
#include "settings/branch_settings_editor.h"
#include "settings/head_office_settings_editor.h"
#include "settings/settings_panels.h"
#include "widgets/title_strip.h"

#include <QGroupBox>

namespace korvalo {

namespace {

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

} // namespace

std::unique_ptr<MainWindow> buildMainWindow(const ConsoleContext& context) {
    auto main = std::make_unique<MainWindow>(context);
    wireSettings(*main);
    return main;
}

std::unique_ptr<IdConsoleWindow> buildIdConsole(const ConsoleContext& context, MainWindow& main) {
    return std::make_unique<IdConsoleWindow>(context, main.state(),
                                             IdConsoleActions{[&main] { main.show(); }});
}

RecordEditor& attachEditing(MainWindow& main) {
    if (auto* attached = main.findChild<RecordEditor*>(QString(), Qt::FindDirectChildrenOnly))
        return *attached;
    auto* editor = new RecordEditor(main);
    main.attachPart(editor);
    main.attachPart(new BlockPanelController(main, *editor));
    main.attachPart(new CharPickerController(main, *editor));
    main.attachPart(new OasisAgentButtons(main, *editor));
    editor->flushOutboxAtStart();
    return *editor;
}

} // namespace korvalo
