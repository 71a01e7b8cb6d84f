#pragma once

namespace korvalo {

// Enter (and the keypad's Enter) on a focused push button presses it, as Space does,
// in every window of the program. Buttons of dialogs that already act on Enter
// (default and auto-default buttons) are left to their dialog. Installing twice
// installs once.
void enterActivatesButtons();

} // namespace korvalo
