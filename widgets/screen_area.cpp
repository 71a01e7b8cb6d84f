#include "widgets/screen_area.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

namespace korvalo {

namespace {

QScreen* screenOf(const QWidget* window) {
    // A window owned by another shows on its owner's screen.
    if (const QWidget* parent = window->parentWidget()) {
        if (QScreen* owners = parent->window()->screen())
            return owners;
    }
    if (QScreen* own = window->screen())
        return own;
    return QGuiApplication::primaryScreen();
}

void fitInside(QWidget* window, const QRect& area) {
    if (area.isEmpty())
        return;
    const QSize size = window->size().boundedTo(area.size()).expandedTo(window->minimumSize());
    QRect frame(window->pos(), size);
    // Moved in: right and bottom edges first, so a window larger than the area keeps
    // its top left corner (title strip and close picture) inside.
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    window->setGeometry(frame);
}

// Follows the available area of the window's screen: `fill` gives the window all of
// it, otherwise the window is kept inside it (also each time it shows).
class AreaKeeper : public QObject {
public:
    AreaKeeper(QWidget* window, bool fill) : QObject(window), m_window(window), m_fill(fill) {
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        connect(qGuiApp, &QGuiApplication::screenAdded, this, &AreaKeeper::watch);
        if (!m_fill)
            window->installEventFilter(this);
    }

    void apply(const QRect& area) {
        if (!m_window)
            return;
        if (m_fill)
            m_window->setGeometry(area);
        else
            fitInside(m_window, area);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Show)
            apply(availableArea(m_window));
        return false;
    }

private:
    void watch(QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, [this, screen](const QRect& area) {
            if (m_window && screenOf(m_window) == screen)
                apply(area);
        });
    }

    QPointer<QWidget> m_window;
    bool m_fill;
};

// Holds one widget over its whole area and reports no height-for-width: a scroll area
// sizes a content whose layout does so to its preferred height, and would scroll where
// the content fits at its minimum.
class FillLayout : public QLayout {
public:
    using QLayout::QLayout;
    ~FillLayout() override {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    QSize sizeHint() const override { return m_items.isEmpty() ? QSize() : m_items.first()->sizeHint(); }
    QSize minimumSize() const override {
        return m_items.isEmpty() ? QSize() : m_items.first()->minimumSize();
    }
    bool hasHeightForWidth() const override { return false; }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        if (!m_items.isEmpty())
            m_items.first()->setGeometry(rect);
    }

private:
    QList<QLayoutItem*> m_items;
};

AreaKeeper* keeperOf(QWidget* window, bool fill) {
    const char* property = fill ? "korvaloAreaFill" : "korvaloAreaKeep";
    if (auto* keeper = window->property(property).value<QObject*>())
        return static_cast<AreaKeeper*>(keeper);
    auto* keeper = new AreaKeeper(window, fill);
    window->setProperty(property, QVariant::fromValue<QObject*>(keeper));
    return keeper;
}

} // namespace

QRect availableArea(const QWidget* window) {
    const QScreen* screen = screenOf(window);
    return screen ? screen->availableGeometry() : QRect();
}

void fillAvailableArea(QWidget* window) {
    keeperOf(window, true)->apply(availableArea(window));
}

void keepInsideAvailableArea(QWidget* window) {
    AreaKeeper* keeper = keeperOf(window, false);
    if (window->isVisible())
        keeper->apply(availableArea(window));
}

QScrollArea* scrollingBody(QWidget* body, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("scrollHolder"));
    auto* fill = new FillLayout(holder);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(body);
    area->setWidget(holder);
    return area;
}

} // namespace korvalo
