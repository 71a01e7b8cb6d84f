#include "app/console_root.h"

#include "app/main_window.h"
#include "blocks/block_panel.h"
#include "oasis/agent_buttons.h"
#include "records/char_picker_window.h"
#include "records/record_editor.h"

namespace korvalo {

std::unique_ptr<MainWindow> buildMainWindow(const ConsoleContext& context) {
    return std::make_unique<MainWindow>(context);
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
