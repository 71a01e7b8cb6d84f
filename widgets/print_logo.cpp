/*
 * Paints the print logo into a 480 by 160 white image: a dark rounded panel, a red disc crossed by
 * a white bar, and the bold word KORVALO to its right.
 */
#include "widgets/print_logo.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace korvalo {

QImage printLogo() {
    QImage logo(480, 160, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x3a, 0x5f));
    p.drawRoundedRect(QRectF(4, 4, 472, 152), 18, 18);
    p.setBrush(QColor(0xc0, 0x27, 0x2d));
    p.drawEllipse(QRectF(28, 28, 104, 104));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(46, 70, 68, 20));
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    // As large as fits: a wider font standing in for Arial gets a smaller size.
    const QString name = QStringLiteral("KORVALO");
    // Steps down by 2 from 64 pixels until the word is at most 300 pixels wide. If no size fits,
    // the last size tried, 22, stays set.
    for (int size = 64; size > 20; size -= 2) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(name) <= 300)
            break;
    }
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(150, 0, 320, 160), Qt::AlignVCenter | Qt::AlignLeft, name);
    return logo;
}

} // namespace korvalo
