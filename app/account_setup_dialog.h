#pragma once

#include "io/account_config.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace korvalo {

// Asks for the server address, the account id and the account folder when the
// console starts without them.
class AccountSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit AccountSetupDialog(const AccountConfig& known, QWidget* parent = nullptr);

    AccountConfig account() const;

private:
    void save();

    QLineEdit* m_base;
    QLineEdit* m_id;
    QLineEdit* m_folder;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

} // namespace korvalo
