#pragma once

class QLineEdit;

namespace korvalo {

// Masks box with "*" for every character, whatever the style would use, or shows
// its text in plain when masked is false.
void setPasswordMasking(QLineEdit* box, bool masked = true);

} // namespace korvalo
