#pragma once

// How the picture programs of the docs draw a window: at each desk size, into
// DIR/name.png for the first size and DIR/name_<width>.png for the others.

#include <QDir>
#include <QList>
#include <QSize>
#include <QTest>
#include <QWidget>

#include <functional>

namespace korvalo::test {

// The desks every picture is drawn for; some windows add smaller ones.
inline const QList<QSize> kDocSizes{QSize(1366, 768), QSize(1920, 1080)};

inline QString shotFile(const QString& name, const QList<QSize>& sizes, const QSize& size) {
    return size == sizes.first() ? name + QStringLiteral(".png")
                                 : name + QStringLiteral("_%1.png").arg(size.width());
}

// Shows window at each size, waits settleMs for it to draw (and beforeGrab, if given,
// to put it right), and saves it; false when a file could not be written.
inline bool shootAtSizes(QWidget& window, const QDir& target, const QString& name,
                         const QList<QSize>& sizes = kDocSizes, int settleMs = 100,
                         const std::function<void()>& beforeGrab = {}) {
    for (const QSize& size : sizes) {
        window.resize(size);
        window.show();
        QTest::qWait(settleMs);
        if (beforeGrab)
            beforeGrab();
        if (!window.grab().save(target.filePath(shotFile(name, sizes, size))))
            return false;
    }
    return true;
}

} // namespace korvalo::test
