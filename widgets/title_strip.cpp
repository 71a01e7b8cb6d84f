/*
 * Builds the title strip of a console window, a fixed-height row with the caption at the left, a
 * stretch, then the version label, the optional minimise picture and the close picture, painted in
 * one flat colour. placeFullScreenWidth only hands the window on to fillAvailableArea.
 */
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
const QColor kStripColour(0x1f, 0x3a, 0x5f);
} // namespace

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
    // The caption is bold and 15 % larger than the label's font: 10 pt becomes 11.5 pt.
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.15);
    m_caption->setFont(captionFont);
    row->addWidget(m_caption);
    // The stretch takes all free width, pushing the version label and the pictures to the right
    // edge.
    row->addStretch(1);

    m_versinfo = new QLabel(this);
    m_versinfo->setObjectName(QStringLiteral("versinfo"));
    row->addWidget(m_versinfo);

    // Without minimise, m_down stays nullptr, so down() returns null.
    if (withMinimise) {
        m_down = new PictureBox(PictureBox::Symbol::Minimise, this);
        m_down->setObjectName(QStringLiteral("Down"));
        row->addWidget(m_down);
    }
    m_rx = new PictureBox(PictureBox::Symbol::Close, this);
    m_rx->setObjectName(QStringLiteral("RX"));
    row->addWidget(m_rx);

    // The palette is set on the strip after its children exist, and the labels inherit it: white
    // text, and a paler colour when disabled.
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
