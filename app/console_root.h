#pragma once

#include "io/poll_timer.h"
#include "state/console_context.h"

#include <memory>

namespace korvalo {

class LogForm;
class IdConsoleWindow;
class MainWindow;
class MessageCenterWindow;
class RecordEditor;

// The one place that builds the console's windows and their parts and wires them
// together; the parts know only the narrow inputs they are handed here.

// The main window svr_Main with the parts it works with from its start: the settings
// panels, the OASIS logins, the buttons of the message center and the log window.
std::unique_ptr<MainWindow> buildMainWindow(const ConsoleContext& context);

// The ID console svr_Main_ID over the loaded (hidden) main window: its state and
// "KORVALO" back to it. The main window must outlive it.
std::unique_ptr<IdConsoleWindow> buildIdConsole(const ConsoleContext& context, MainWindow& main);

// Once the main window is loaded (Form_Load): the record editor and what works with
// it, the block panel, the character picker and the OASIS agent buttons. Sends what
// waits in the outbox. Built once; a second call returns the editor built first.
RecordEditor& attachEditing(MainWindow& main);

// ---- The message center ----
// The message center of the main window; null before its first use.
MessageCenterWindow* messageCenterOf(const MainWindow& main);
// Creates the message center of the main window when it has none (not loaded yet),
// with the given poll timer (a Qt timer of 1000 ms when none is given).
MessageCenterWindow& attachMessageCenter(MainWindow& main, std::unique_ptr<PollTimer> timer = nullptr);
// The main window's button "Message - Center": the window is created and loaded on
// first use, then shown.
MessageCenterWindow& openMessageCenter(MainWindow& main);

// ---- The log window ----
// The open log window of the main window; null while none is open.
LogForm* logWindowOf(const MainWindow& main);
// The main window's button "Auswertungen-Logfile": opens the log window of the chosen
// branch, or brings the open one to the front.
LogForm& openLogWindow(MainWindow& main);

} // namespace korvalo
