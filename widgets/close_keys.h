#pragma once

#include <Qt>

class QShortcut;
class QWidget;

namespace korvalo {

class PictureBox;

// Esc does what the close picture does. The key counts while scope is shown in the
// active window (Qt::WindowShortcut; a panel: whatever has the focus in its window)
// or while the focus is in scope (Qt::WidgetWithChildrenShortcut), and only while
// the picture itself is shown. Where two closing places listen at once (a picker over
// an open panel), each Esc closes one of them.
QShortcut* closeOnEscape(PictureBox* picture, QWidget* scope,
                         Qt::ShortcutContext context = Qt::WindowShortcut);

} // namespace korvalo
