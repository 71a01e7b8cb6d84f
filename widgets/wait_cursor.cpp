/*
 * Returns the busy hook as a lambda that pushes Qt's wait cursor on start and pops one on end,
 * doing nothing without an application object.
 */
#include "widgets/wait_cursor.h"

#include <QApplication>
#include <QCursor>

namespace korvalo {

std::function<void(bool busy)> waitCursorHook() {
    return [](bool busy) {
        if (!qApp)
            return;
        if (busy)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QApplication::restoreOverrideCursor();
    };
}

} // namespace korvalo
