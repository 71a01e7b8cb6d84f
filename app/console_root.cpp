#include "app/console_root.h"

#include "app/main_window.h"
#include "blocks/block_panel.h"
#include "logs/log_form.h"
#include "messages/message_center_window.h"
#include "oasis/agent_buttons.h"
#include "records/char_picker_window.h"
#include "records/record_editor.h"

#include <QPushButton>

namespace korvalo {

namespace {

// The message center opens from the main window's button; it follows the branches the
// main window requests.
void wireMessages(MainWindow& main) {
    QObject::connect(main.ui().MessCenter, &QPushButton::clicked, &main,
                     [&main] { openMessageCenter(main); });
}

// "Auswertungen-Logfile" opens the log window of the chosen branch.
void wireLogs(MainWindow& main) {
    QObject::connect(main.ui().logs, &QPushButton::clicked, &main, [&main] { openLogWindow(main); });
}

} // namespace

std::unique_ptr<MainWindow> buildMainWindow(const ConsoleContext& context) {
    auto main = std::make_unique<MainWindow>(context);
    wireMessages(*main);
    wireLogs(*main);
    return main;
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
