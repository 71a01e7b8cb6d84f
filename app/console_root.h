#pragma once

#include "state/console_context.h"

#include <memory>

namespace korvalo {

class IdConsoleWindow;
class MainWindow;
class RecordEditor;

// The one place that builds the console's windows and their parts and wires them
// together; the parts know only the narrow inputs they are handed here.

// The main window svr_Main with the parts it works with from its start: the settings
// panels, the OASIS logins, the message center's button.
std::unique_ptr<MainWindow> buildMainWindow(const ConsoleContext& context);

// The ID console svr_Main_ID over the loaded (hidden) main window: its state and
// "KORVALO" back to it. The main window must outlive it.
std::unique_ptr<IdConsoleWindow> buildIdConsole(const ConsoleContext& context, MainWindow& main);

// Once the main window is loaded (Form_Load): the record editor and what works with
// it, the block panel, the character picker and the OASIS agent buttons. Sends what
// waits in the outbox. Built once; a second call returns the editor built first.
RecordEditor& attachEditing(MainWindow& main);

} // namespace korvalo
