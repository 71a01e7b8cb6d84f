/*
 * Installs one application-wide event filter that turns a plain Return or Enter key press on a
 * push button into a click, the way Space works, in every window. Default, auto-default, disabled,
 * hidden and checkable buttons are left alone, so dialogs keep their own handling of Enter.
 */
#include "widgets/enter_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace korvalo {

namespace {

class EnterOnButtons final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Keypad Enter carries the keypad modifier; masking it out lets that key count as
        // unmodified.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || button->autoDefault() || button->isDefault() || !button->isEnabled() ||
            !button->isVisible() || button->isCheckable())
            return false;
        if (key->isAutoRepeat())
            return true; // held down: pressed once
        button->click();
        return true;
    }
};

} // namespace

void enterActivatesButtons() {
    static QObject* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new EnterOnButtons(qApp);
    qApp->installEventFilter(filter);
}

} // namespace korvalo
