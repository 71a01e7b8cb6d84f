#include "widgets/password_box.h"

#include <QLineEdit>
#include <QPushButton>

namespace korvalo {

void setPasswordMasking(QLineEdit* box, bool masked) {
    // The masking character is a style hint; the box's own style sheet fixes it to
    // "*" (code 42) for every style.
    static const QString rule = QStringLiteral("QLineEdit { lineedit-password-character: 42; }");
    if (!box->styleSheet().contains(rule))
        box->setStyleSheet(box->styleSheet() + rule);
    box->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void togglePasswordMasking(std::initializer_list<QLineEdit*> boxes, QPushButton* button) {
    const bool mask = boxes.size() > 0 && (*boxes.begin())->echoMode() == QLineEdit::Normal;
    for (QLineEdit* box : boxes)
        setPasswordMasking(box, mask);
    button->setText(mask ? QStringLiteral("abc") : QStringLiteral("***"));
}

} // namespace korvalo
