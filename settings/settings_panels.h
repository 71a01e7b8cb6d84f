#pragma once

#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace korvalo {
class PictureBox;
}

// The parts both settings panels are built from.
namespace korvalo::panel {

// A box named name.
QLineEdit* box(QWidget* parent, const char* name);

// A check box named name with its caption.
QCheckBox* check(QWidget* parent, const char* name, const QString& caption);

// A hint under a group of boxes, in the muted colour, wrapped.
QLabel* note(QWidget* parent, const QString& text);

// The box at most as wide as digits zeros in its font.
void fitDigits(QLineEdit* box, int digits);

// The narrow box of an OASIS user number, named name.
QLineEdit* userNumberBox(QWidget* parent, const char* name);

// The caption above a user-number box, which names the box for screen readers too.
QLabel* numberCaption(QWidget* parent, QWidget* numberBox);

// The small button beside a password box that shows or masks it.
QPushButton* maskButton(QWidget* parent, const char* name, const QString& tip);

// The heading of a panel with its close picture at the right.
PictureBox* heading(QFrame* panel, QVBoxLayout* body, const QString& title);

// The frame of a settings panel, named name.
QFrame* asPanel(QFrame* panel, const char* name);

} // namespace korvalo::panel
