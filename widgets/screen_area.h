#pragma once

#include <QRect>

class QScrollArea;
class QWidget;

namespace korvalo {

// The area a window may use on its screen: the screen without its panels and task bars
// (QScreen::availableGeometry). A window owned by another (a dialog, the log window)
// uses its owner's screen.
QRect availableArea(const QWidget* window);

// Gives a window the whole available area of its screen, and keeps it so while the
// console runs: a panel added or removed later, another resolution, the window moved to
// another screen. Nothing covers its title strip.
void fillAvailableArea(QWidget* window);

// Keeps a window inside the available area of its screen each time it shows and when
// that area changes: larger than the area, it is made smaller (its content scrolls, see
// scrollingBody); standing out of it, it is moved in.
void keepInsideAvailableArea(QWidget* window);

// A scroll area around body without a frame of its own, body taking the width and
// height the window gives it and never less than its minimum size (it scrolls then).
QScrollArea* scrollingBody(QWidget* body, QWidget* parent);

} // namespace korvalo
