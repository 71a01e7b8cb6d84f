#pragma once

#include <initializer_list>

class QLineEdit;
class QPushButton;

namespace korvalo {

// Masks box with "*" for every character, whatever the style would use, or shows
// its text in plain when masked is false.
void setPasswordMasking(QLineEdit* box, bool masked = true);

// The small button beside password boxes: masks them all when the first shows its
// text, else shows them all; the button then says "abc" while they are masked and
// "***" while they are shown.
void togglePasswordMasking(std::initializer_list<QLineEdit*> boxes, QPushButton* button);

} // namespace korvalo
