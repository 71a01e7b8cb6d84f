#pragma once

// Mouse input as a user gives it: at a place on the screen. The point is taken in the
// target widget, mapped to the screen, and the widget that really lies there must be
// the target or one of its children; otherwise the test fails and nothing is clicked.
// The press and release then go to the window at that place, so the window picks the
// widget under the pointer itself, as it does for a real mouse (a click sent straight
// to the widget would reach it even when something covers it).

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <source_location>

namespace korvalo::test {

// Where the pointer lands in a widget when no point is given: the middle of a button
// or list, near the left edge of a check box, an option or a text box (where its
// indicator or text is).
inline QPoint defaultPoint(const QWidget* widget) {
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if ((button && button->isCheckable()) || qobject_cast<const QLineEdit*>(widget))
        return QPoint(qMin(10, widget->width() / 2), widget->height() / 2);
    return widget->rect().center();
}

// The widget a user reaches at point (in target's coordinates), or null.
inline QWidget* widgetUnder(const QWidget* target, QPoint point) {
    return QApplication::widgetAt(target->mapToGlobal(point));
}

// A widget as a failure message names it: its class and the first object name found
// from it upwards.
inline QString describe(const QWidget* widget) {
    if (!widget)
        return QStringLiteral("nothing");
    QString name;
    for (const QObject* o = widget; o && name.isEmpty(); o = o->parent()) {
        if (!o->objectName().isEmpty() && !o->objectName().startsWith(u"qt_"))
            name = o == widget ? o->objectName() : QStringLiteral("in ") + o->objectName();
    }
    return QString::fromLatin1(widget->metaObject()->className()) + u' ' + name;
}

// True when the point of target is on screen and not covered by another widget.
// Otherwise records a test failure naming what lies there.
inline bool reachable(const QWidget* target, QPoint point,
                      std::source_location at = std::source_location::current()) {
    QString problem;
    if (!target->isVisible()) {
        problem = describe(target) + QStringLiteral(" is not visible");
    } else if (!target->rect().contains(point)) {
        problem = QStringLiteral("(%1,%2) lies outside ").arg(point.x()).arg(point.y()) + describe(target);
    } else {
        const QWidget* hit = widgetUnder(target, point);
        if (hit != target && !target->isAncestorOf(hit))
            problem = QStringLiteral("the mouse at (%1,%2) of %3 reaches %4 instead")
                          .arg(point.x())
                          .arg(point.y())
                          .arg(describe(target), describe(hit));
    }
    if (problem.isEmpty())
        return true;
    QTest::qFail(problem.toUtf8().constData(), at.file_name(), int(at.line()));
    return false;
}

namespace detail {

inline QWindow* windowOf(const QWidget* target, QPoint point, QPoint& inWindow) {
    QWidget* top = target->window();
    inWindow = target->mapTo(top, point);
    return top->windowHandle();
}

} // namespace detail

// A click into a window that is not active activates it, as the desktop does.
inline void activateForClick(QWindow* window) {
    if (QGuiApplication::focusWindow() == window)
        return;
    window->requestActivate();
    (void)QTest::qWaitForWindowActive(window, 1000);
}

namespace detail {
// The active window under point of target, when target is reachable there; inWindow
// gets the point in that window.
inline QWindow* clickWindow(QWidget* target, QPoint point, QPoint& inWindow, std::source_location at) {
    if (!reachable(target, point, at))
        return nullptr;
    QWindow* window = windowOf(target, point, inWindow);
    activateForClick(window);
    return window;
}
} // namespace detail

// Press and release of the button at point of target, through the window.
inline bool userClickAt(QWidget* target, QPoint point, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers modifiers = {},
                        std::source_location at = std::source_location::current()) {
    QPoint inWindow;
    QWindow* window = detail::clickWindow(target, point, inWindow, at);
    if (!window)
        return false;
    QTest::mousePress(window, button, modifiers, inWindow);
    QTest::mouseRelease(window, button, modifiers, inWindow);
    return true;
}

inline bool userClick(QWidget* target, std::source_location at = std::source_location::current()) {
    return userClickAt(target, defaultPoint(target), Qt::LeftButton, {}, at);
}

// A double click at point of target, through the window.
inline bool userDoubleClickAt(QWidget* target, QPoint point,
                              std::source_location at = std::source_location::current()) {
    QPoint inWindow;
    QWindow* window = detail::clickWindow(target, point, inWindow, at);
    if (!window)
        return false;
    QTest::mouseDClick(window, Qt::LeftButton, {}, inWindow);
    return true;
}

// Turns the mouse wheel over point of target by notches (positive: away from the
// user, which scrolls up). The wheel goes to the widget under the pointer.
inline bool userWheelAt(QWidget* target, QPoint point, int notches,
                        std::source_location at = std::source_location::current()) {
    if (!reachable(target, point, at))
        return false;
    const QPoint global = target->mapToGlobal(point);
    QWidget* under = widgetUnder(target, point);
    QWheelEvent wheel(QPointF(under->mapFromGlobal(global)), QPointF(global), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(under, &wheel);
    return true;
}

// Rows of item views: the middle of the row's rectangle in the viewport.
inline QPoint rowPoint(const QAbstractItemView* view, int row) {
    return view->visualRect(view->model()->index(row, 0)).center();
}
inline bool userClickRow(QAbstractItemView* view, int row,
                         std::source_location at = std::source_location::current()) {
    return userClickAt(view->viewport(), rowPoint(view, row), Qt::LeftButton, {}, at);
}
inline bool userDoubleClickRow(QAbstractItemView* view, int row,
                               std::source_location at = std::source_location::current()) {
    return userDoubleClickAt(view->viewport(), rowPoint(view, row), at);
}

} // namespace korvalo::test
