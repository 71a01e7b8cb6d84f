#include "widgets/password_box.h"

#include <QLineEdit>

namespace korvalo {

void setPasswordMasking(QLineEdit* box, bool masked) {
    // The masking character is a style hint; the box's own style sheet fixes it to
    // "*" (code 42) for every style.
    static const QString rule = QStringLiteral("QLineEdit { lineedit-password-character: 42; }");
    if (!box->styleSheet().contains(rule))
        box->setStyleSheet(box->styleSheet() + rule);
    box->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

} // namespace korvalo
