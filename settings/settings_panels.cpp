/*
 * Small factories the settings panels share. Each creates a widget owned by the given parent or
 * panel, names it through named where a name is passed, and sets its size, text or style. heading
 * returns the close picture for the caller to connect. asPanel styles a frame the caller already
 * made.
 */
#include "settings/settings_panels.h"

#include "widgets/picture_box.h"
#include "widgets/widget_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace korvalo::panel {

QLineEdit* box(QWidget* parent, const char* name) {
    return named(new QLineEdit(parent), name);
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption) {
    return named(new QCheckBox(caption, parent), name);
}

QLabel* note(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #4a5a6a;"));
    return label;
}

void fitDigits(QLineEdit* box, int digits) {
    // The width is the advance of digits zeros in the box's own font. For 7, seven "0" glyphs set
    // the limit, so a 7-digit number fits at any font size.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QString(digits, u'0')));
}

QLineEdit* userNumberBox(QWidget* parent, const char* name) {
    QLineEdit* number = box(parent, name);
    fitDigits(number, 7);
    number->setToolTip(QStringLiteral("Benutzernummer"));
    return number;
}

// The caption above a user-number box, which names the box for screen readers too.
QLabel* numberCaption(QWidget* parent, QWidget* numberBox) {
    QLabel* label = captionLabel(parent, QStringLiteral("Benutzer-Nr."));
    // For a box named X, the caption is named XCaption; setBuddy ties it to that box.
    label->setObjectName(numberBox->objectName() + QStringLiteral("Caption"));
    label->setBuddy(numberBox);
    return label;
}

// The small button beside a password box that shows or masks it.
QPushButton* maskButton(QWidget* parent, const char* name, const QString& tip) {
    QPushButton* b = named(new QPushButton(QStringLiteral("abc"), parent), name);
    b->setToolTip(tip);
    // Fixed at the advance of "abcabc", twice its own caption, which leaves room around the text.
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("abcabc")));
    // Not auto-default, so in a dialog Enter does not press it.
    b->setAutoDefault(false);
    return b;
}

// The heading of a panel with its close picture at the right.
PictureBox* heading(QFrame* panel, QVBoxLayout* body, const QString& title) {
    auto* row = new QHBoxLayout;
    auto* text = new QLabel(title, panel);
    text->setFont(scaledFont(text->font(), 1.2, true));
    row->addWidget(text);
    row->addStretch(1);
    auto* close = new PictureBox(PictureBox::Symbol::Close, panel);
    close->setToolTip(QStringLiteral("Schließen"));
    row->addWidget(close, 0, Qt::AlignTop);
    body->addLayout(row);
    return close;
}

QFrame* asPanel(QFrame* panel, const char* name) {
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::StyledPanel);
    // Auto-fill paints the frame's background, so the panel is opaque over what lies behind it.
    panel->setAutoFillBackground(true);
    return panel;
}

} // namespace korvalo::panel
