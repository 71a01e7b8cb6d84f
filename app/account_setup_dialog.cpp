/*
 * Shows a modal form, prefilled from the account values already known, where the server address,
 * the account id and the account folder are entered. Save accepts the dialog only when the values
 * that account() reads back are complete; otherwise an information box appears and the dialog
 * stays open. Cancel rejects it. account() reads the three fields afresh at each call, so the
 * caller reads it after the dialog has been accepted.
 */
#include "app/account_setup_dialog.h"

#include "core/server_address.h"
#include "widgets/dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvalo {

AccountSetupDialog::AccountSetupDialog(const AccountConfig& known, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AccountSetup"));
    setWindowTitle(QStringLiteral("KORVALO - Zugangsdaten"));
    setModal(true);
    setMinimumWidth(440);

    auto* column = new QVBoxLayout(this);
    auto* intro =
        new QLabel(QStringLiteral("Für diesen Computer sind noch keine Zugangsdaten zum Datenserver "
                                  "eingetragen. Bitte geben Sie sie ein."),
                   this);
    intro->setWordWrap(true);
    column->addWidget(intro);

    auto* form = new QFormLayout;
    // Each field starts with what is already known, so an incomplete configuration needs only its
    // missing parts typed.
    m_base = new QLineEdit(known.base, this);
    m_base->setObjectName(QStringLiteral("base"));
    m_base->setPlaceholderText(QStringLiteral("http://server/"));
    m_id = new QLineEdit(known.id, this);
    m_id->setObjectName(QStringLiteral("accountId"));
    m_folder = new QLineEdit(known.folder, this);
    m_folder->setObjectName(QStringLiteral("accountFolder"));
    form->addRow(QStringLiteral("Server-Adresse:"), m_base);
    form->addRow(QStringLiteral("Kundennummer:"), m_id);
    form->addRow(QStringLiteral("Kundenordner:"), m_folder);
    column->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_save = new QPushButton(QStringLiteral("Speichern"), this);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);

    connect(m_save, &QPushButton::clicked, this, &AccountSetupDialog::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

AccountConfig AccountSetupDialog::account() const {
    // The base goes through normalisedBase and the other two fields are trimmed, so surrounding
    // blanks never reach the caller.
    return {normalisedBase(m_base->text()), m_id->text().trimmed(), m_folder->text().trimmed()};
}

void AccountSetupDialog::save() {
    // The check runs on the same values that account() returns, so what is validated is exactly
    // what the caller gets back.
    if (!account().isComplete()) {
        Dialogs::information(this, QStringLiteral("Hinweis"),
                             QStringLiteral("Bitte Server-Adresse, Kundennummer und Kundenordner eingeben."));
        return;
    }
    accept();
}

} // namespace korvalo
