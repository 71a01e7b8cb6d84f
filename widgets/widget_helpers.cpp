/*
 * Builds buttons and labels named in one call, a muted caption label and scaled fonts. Each
 * control gets the given parent, so Qt deletes it with that parent.
 */
#include "widgets/widget_helpers.h"

#include <QLabel>
#include <QPushButton>

namespace korvalo {

QPushButton* makeButton(QWidget* parent, QAnyStringView name, const QString& caption) {
    QPushButton* button = named(new QPushButton(caption, parent), name);
    button->setAutoDefault(false);
    return button;
}

QLabel* makeLabel(QWidget* parent, QAnyStringView name, const QString& text) {
    return named(new QLabel(text, parent), name);
}

QLabel* captionLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #34495e;"));
    return label;
}

// With factor 1.5, a 10 pt font becomes 15 pt; bold false also clears a bold the passed font had.
QFont scaledFont(QFont font, qreal factor, bool bold) {
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

} // namespace korvalo
