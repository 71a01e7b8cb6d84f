#pragma once

#include "settings/access_level.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace korvalo {

// FPWD: asks for the console password when the start of the main window requires
// one. Borderless, without a way to close it but "Login": an empty or unknown
// password ends the console.
class PasswordPrompt : public QDialog {
    Q_OBJECT
public:
    PasswordPrompt(ConsolePasswords passwords, std::function<bool(QStringView)> isServiceCode,
                   QWidget* parent = nullptr);

    // "Login" (and Enter in the password box).
    void FPWD_Command1_Click();

    // The granted level after a successful login.
    std::optional<AccessLevel> level() const { return m_level; }
    // True when the login ended the console.
    bool ended() const { return m_ended; }

    QLineEdit* Text1() const { return m_text1; }
    QPushButton* Command1() const { return m_command1; }

public Q_SLOTS:
    void reject() override; // Escape does not close the prompt

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ConsolePasswords m_passwords;
    std::function<bool(QStringView)> m_isServiceCode;
    QLineEdit* m_text1;
    QPushButton* m_command1;
    std::optional<AccessLevel> m_level;
    bool m_ended = false;
};

} // namespace korvalo
