#include "widgets/title_strip.h"

#include "platform/single_instance.h"
#include "widgets/screen_area.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace korvalo {

namespace {
constexpr int kStripHeight = 34;
constexpr int kSymbolSize = 24;
const QColor kStripColour(0x1f, 0x3a, 0x5f);
} // namespace

PictureBox::PictureBox(Symbol symbol, QWidget* parent) : QLabel(parent) {
    setPixmap(drawSymbol(symbol, kSymbolSize, devicePixelRatioF()));
    setFixedSize(kSymbolSize, kSymbolSize);
    setCursor(Qt::PointingHandCursor);
    setToolTip(symbol == Symbol::Close ? QStringLiteral("Beenden") : QStringLiteral("Minimieren"));
}

QPixmap PictureBox::drawSymbol(Symbol symbol, int size, qreal devicePixelRatio) {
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
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

TitleStrip::TitleStrip(QWidget* window, bool withMinimise) : QWidget(window) {
    setObjectName(QStringLiteral("titleStrip"));
    setFixedHeight(kStripHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 6, 0);
    row->setSpacing(8);

    m_caption = new QLabel(QString::fromUtf16(platform::kConsoleCaption), this);
    m_caption->setObjectName(QStringLiteral("caption"));
    QFont captionFont = m_caption->font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.15);
    m_caption->setFont(captionFont);
    row->addWidget(m_caption);
    row->addStretch(1);

    m_versinfo = new QLabel(this);
    m_versinfo->setObjectName(QStringLiteral("versinfo"));
    row->addWidget(m_versinfo);

    if (withMinimise) {
        m_down = new PictureBox(PictureBox::Symbol::Minimise, this);
        m_down->setObjectName(QStringLiteral("Down"));
        row->addWidget(m_down);
    }
    m_rx = new PictureBox(PictureBox::Symbol::Close, this);
    m_rx->setObjectName(QStringLiteral("RX"));
    row->addWidget(m_rx);

    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xc8, 0xd2, 0xe0));
    setPalette(pal);
}

void TitleStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kStripColour);
}

void placeFullScreenWidth(QWidget* window) {
    fillAvailableArea(window);
}

} // namespace korvalo
