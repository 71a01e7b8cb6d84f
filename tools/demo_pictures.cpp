/*
 * Draws a simple portrait of a guest with QPainter into a QImage and returns it as JPEG, either
 * wide or as the narrower ID-card variant. Colours come from a DemoRandom seeded with job.seed, so
 * one job yields the same face in both variants. Shapes are painted back to front, then encoded
 * through an in-memory QBuffer.
 */
#include "tools/demo_pictures.h"

#include "tools/demo_random.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace korvalo::demo {

QByteArray drawGuestPicture(const PictureJob& job, bool idCard) {
    // Both variants make the same random draws in the same order: hue, skin, hair, then the three
    // shirt values. Adding a draw before these would change the colours for every existing seed.
    DemoRandom random(job.seed); // the same person on both pictures
    // The ID card picture keeps the width ratio of its display area (3240 to 5640).
    const int height = 300;
    // 300 × 3240 / 5640 ≈ 172.3, so a width of 172 keeps the stated ratio.
    const int width = idCard ? 172 : 240;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The hue is drawn even for the ID card, which never uses it, so that the later skin, hair and
    // shirt draws line up between the two variants.
    const int hue = random.below(360);
    if (idCard) {
        image.fill(QColor(232, 234, 236));
    } else {
        QLinearGradient sky(0, 0, 0, height);
        sky.setColorAt(0, QColor::fromHsv(hue, 60, 235));
        sky.setColorAt(1, QColor::fromHsv(hue, 110, 170));
        p.fillRect(image.rect(), sky);
    }

    static constexpr QRgb kSkin[] = {0xF1C9A5, 0xE0AC84, 0xC68B5E, 0x9C6B43, 0x6F4A2E, 0xF6D7BF};
    static constexpr QRgb kHair[] = {0x2B1D14, 0x4A3222, 0x8D5A2B, 0xC9A15B, 0x9E9E9E, 0x1A1A1A, 0xB5512C};
    const QColor skin(kSkin[random.below(int(std::size(kSkin)))]);
    const QColor hair(kHair[random.below(int(std::size(kHair)))]);
    const QColor shirt = QColor::fromHsv(random.below(360), 120 + random.below(100), 90 + random.below(120));

    const double cx = width / 2.0;
    // On the ID card the head shrinks to 96 × 0.7 = 67.2 by 122 × 0.7 = 85.4 pixels.
    const double scale = idCard ? 0.7 : 1.0;
    const double headW = 96 * scale;
    const double headH = 122 * scale;
    const double headTop = idCard ? 48 : 58;

    // Shoulders.
    p.setPen(Qt::NoPen);
    p.setBrush(shirt);
    // Painted first so that neck and head cover it. For the wide picture the ellipse runs from y =
    // 58 + 122 × 0.92 ≈ 170 to 490, far below the 300-pixel edge, so only its top shows.
    p.drawEllipse(QRectF(cx - 105 * scale, headTop + headH * 0.92, 210 * scale, 320 * scale));
    // Neck, head, hair.
    p.setBrush(skin.darker(108));
    p.drawRect(QRectF(cx - 20 * scale, headTop + headH * 0.75, 40 * scale, 40 * scale));
    p.setBrush(skin);
    p.drawEllipse(QRectF(cx - headW / 2, headTop, headW, headH));
    p.setBrush(hair);
    QPainterPath hairPath;
    // The hair's sides reach down to 62% of the head height for women and 34% for men.
    const double hairDepth = job.female ? 0.62 : 0.34;
    hairPath.moveTo(cx - headW / 2 - 4, headTop + headH * hairDepth);
    // The outer curve arches 18 × scale above the head; the inner curve comes back at 12% depth,
    // leaving a cap of hair over the face.
    hairPath.cubicTo(cx - headW / 2 - 8, headTop - 18 * scale, cx + headW / 2 + 8, headTop - 18 * scale,
                     cx + headW / 2 + 4, headTop + headH * hairDepth);
    hairPath.cubicTo(cx + headW / 4, headTop + headH * 0.12, cx - headW / 4, headTop + headH * 0.12,
                     cx - headW / 2 - 4, headTop + headH * hairDepth);
    p.drawPath(hairPath);
    // Eyes and mouth.
    p.setBrush(QColor(40, 40, 50));
    const double eyeY = headTop + headH * 0.48;
    p.drawEllipse(QPointF(cx - headW * 0.2, eyeY), 4 * scale, 4 * scale);
    p.drawEllipse(QPointF(cx + headW * 0.2, eyeY), 4 * scale, 4 * scale);
    p.setPen(QPen(skin.darker(150), 3 * scale, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: the arc starts at 200° and spans 140°, ending at 340°,
    // which gives the lower curve of a smile.
    p.drawArc(QRectF(cx - headW * 0.18, headTop + headH * 0.62, headW * 0.36, headH * 0.14), 200 * 16,
              140 * 16);

    // The initials on a band at the bottom.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(idCard ? 22 : 30);
    p.setFont(font);
    const QRectF band(0, height - (idCard ? 40 : 48), width, idCard ? 40 : 48);
    p.fillRect(band, QColor(0, 0, 0, idCard ? 40 : 110));
    p.setPen(idCard ? QColor(30, 30, 30) : QColor(255, 255, 255));
    p.drawText(band, Qt::AlignCenter, job.initials);
    if (idCard) {
        p.setPen(QPen(QColor(150, 150, 155), 2));
        p.drawRect(QRectF(1, 1, width - 2, height - 2));
    }
    // Painting is ended before the image is encoded, so the writer sees every stroke.
    p.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(85);
    // On encoding failure the caller gets an empty QByteArray, not a partial JPEG.
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace korvalo::demo
