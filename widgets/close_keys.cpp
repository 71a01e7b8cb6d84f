#include "widgets/close_keys.h"

#include "widgets/picture_box.h"

#include <QEvent>
#include <QPointer>
#include <QShortcut>

namespace korvalo {

namespace {

// Gives the shortcut its key exactly while its close picture is shown, so a closed
// panel or picker never takes an Esc meant for another one (a shortcut merely
// disabled would still count as a rival for the key).
class FollowsPicture final : public QObject {
public:
    FollowsPicture(QShortcut* shortcut, PictureBox* picture) : QObject(shortcut), m_shortcut(shortcut) {
        picture->installEventFilter(this);
        follow(picture->isVisible());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            follow(static_cast<QWidget*>(watched)->isVisible());
        return QObject::eventFilter(watched, event);
    }

private:
    void follow(bool shown) { m_shortcut->setKey(shown ? QKeySequence(Qt::Key_Escape) : QKeySequence()); }

    QShortcut* m_shortcut;
};

} // namespace

QShortcut* closeOnEscape(PictureBox* picture, QWidget* scope, Qt::ShortcutContext context) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), scope);
    shortcut->setContext(context);
    new FollowsPicture(shortcut, picture);
    const QPointer<PictureBox> target(picture);
    const auto close = [target] {
        if (target && target->isVisible())
            Q_EMIT target->clicked();
    };
    QObject::connect(shortcut, &QShortcut::activated, picture, close);
    QObject::connect(shortcut, &QShortcut::activatedAmbiguously, picture, close);
    return shortcut;
}

} // namespace korvalo
