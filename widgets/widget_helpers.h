#pragma once

#include <QAnyStringView>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace korvalo {

// Small helpers the windows build their controls with. A control's objectName is the
// name users, tests and the docs know it by.

// Gives widget its objectName and returns it, for building and naming in one line.
template <class W> W* named(W* widget, QAnyStringView name) {
    widget->setObjectName(name);
    return widget;
}

// A push button named name; it is never a dialog's default button, so Enter presses
// only the button that has the focus.
QPushButton* makeButton(QWidget* parent, QAnyStringView name, const QString& caption);

// A label named name (no name when name is empty).
QLabel* makeLabel(QWidget* parent, QAnyStringView name, const QString& text = QString());

// The caption above or beside a box, in the muted colour of captions.
QLabel* captionLabel(QWidget* parent, const QString& text);

// font with its point size times factor, bold or not.
QFont scaledFont(QFont font, qreal factor, bool bold);

} // namespace korvalo
