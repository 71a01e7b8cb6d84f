/*
 * Builds the frameless login dialog and decides its one login attempt. FPWD_Command1_Click maps
 * the typed text to an access level through accessLevelFor. On a level it accepts; otherwise it
 * ends the program and rejects. reject does nothing, and closeEvent refuses to close until m_ended
 * or m_level is set.
 */
#include "settings/password_prompt.h"

#include "widgets/dialogs.h"
#include "widgets/password_box.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvalo {

PasswordPrompt::PasswordPrompt(ConsolePasswords passwords, std::function<bool(QStringView)> isServiceCode,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_passwords(std::move(passwords)),
      m_isServiceCode(std::move(isServiceCode)) {
    setObjectName(QStringLiteral("FPWD"));
    setWindowTitle(QStringLiteral("KORVALO Passwort - Abfrage"));
    setModal(true);
    setFixedWidth(340);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("title"));
    title->setContentsMargins(12, 8, 12, 8);
    title->setStyleSheet(QStringLiteral("background: #1f3a5f; color: white; font-weight: bold;"));
    frame->addWidget(title);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 14, 16, 16);
    body->setSpacing(10);
    auto* text = new QLabel(QStringLiteral("Passwort erforderlich !"), this);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    body->addWidget(text);

    m_text1 = new QLineEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    setPasswordMasking(m_text1);
    // The filter makes Enter in the box act as Login. The button is neither default nor
    // auto-default, so only the filter turns Enter into a login.
    m_text1->installEventFilter(this);
    body->addWidget(m_text1);

    m_command1 = new QPushButton(QStringLiteral("Login"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setAutoDefault(false);
    m_command1->setDefault(false);
    connect(m_command1, &QPushButton::clicked, this, &PasswordPrompt::FPWD_Command1_Click);
    body->addWidget(m_command1, 0, Qt::AlignRight);
    frame->addLayout(body);

    setStyleSheet(QStringLiteral("QDialog#FPWD { border: 1px solid #1f3a5f; }"));
}

void PasswordPrompt::FPWD_Command1_Click() {
    // Ignores a second click or Enter once the outcome is set, so one attempt decides and
    // endProgram runs at most once.
    if (m_ended || m_level)
        return;
    m_level = accessLevelFor(m_text1->text(), m_passwords, m_isServiceCode);
    if (!m_level) {
        // Set before done, so ended() tells the caller that the console was ended rather than
        // logged in.
        m_ended = true;
        Dialogs::endProgram();
        done(QDialog::Rejected);
        return;
    }
    done(QDialog::Accepted);
}

void PasswordPrompt::reject() {}

bool PasswordPrompt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FPWD_Command1_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PasswordPrompt::closeEvent(QCloseEvent* event) {
    // Only "Login" closes the prompt.
    if (!m_ended && !m_level)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void PasswordPrompt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        adjustSize();
        // Centres the dialog on its owner; adjustSize comes first so that rect() has the final
        // size.
        move(owner->geometry().center() - rect().center());
    }
    // The focus goes to the password box, so typing starts without a click.
    m_text1->setFocus();
}

} // namespace korvalo
