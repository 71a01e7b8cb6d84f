/*
 * A QLabel showing a close or minimise symbol drawn in code. It emits clicked on a left-button
 * release inside it, as a button does.
 */
#include "widgets/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace korvalo {

namespace {
constexpr int kSymbolSize = 24;
} // namespace

PictureBox::PictureBox(Symbol symbol, QWidget* parent) : QLabel(parent) {
    setPixmap(drawSymbol(symbol, kSymbolSize, devicePixelRatioF()));
    setFixedSize(kSymbolSize, kSymbolSize);
    setCursor(Qt::PointingHandCursor);
    setToolTip(symbol == Symbol::Close ? QStringLiteral("Beenden") : QStringLiteral("Minimieren"));
}

QPixmap PictureBox::drawSymbol(Symbol symbol, int size, qreal devicePixelRatio) {
    // The pixmap is size times the ratio in device pixels, but with the ratio set the painter
    // draws in logical units from 0 to size.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1, 1, size - 2, size - 2);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.setBrush(symbol == Symbol::Close ? QColor(0xc0, 0x27, 0x2d) : QColor(0x5b, 0x6b, 0x80));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    // The cross or bar keeps 30 percent of the size as its margin: at 24, m is 7.2 and the strokes
    // run from 7.2 to 16.8.
    const qreal m = size * 0.3;
    if (symbol == Symbol::Close) {
        p.drawLine(QPointF(m, m), QPointF(size - m, size - m));
        p.drawLine(QPointF(size - m, m), QPointF(m, size - m));
    } else {
        p.drawLine(QPointF(m, size - m), QPointF(size - m, size - m));
    }
    return pixmap;
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A release outside the label, after the press was dragged off, emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace korvalo
