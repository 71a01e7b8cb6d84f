/*
 * Connects the head-office panel and the main window's picker to the list of local logins.
 * Choosing in either picker copies a stored login into the local boxes. Save and delete change
 * m_list and write it through m_file, and any edit of the seven boxes republishes the active
 * access to ConsoleState. m_list follows the file. The pickers only mirror its labels, both in the
 * same order, so an index taken from picker 0 is also used for picker 1. Read_OASIS has to run
 * before the pickers hold anything.
 */
#include "oasis/oasis_login_chooser.h"

#include "records/branch_registry.h"
#include "settings/branch_settings_panel.h"
#include "settings/head_office_panel.h"
#include "state/console_state.h"
#include "widgets/dialogs.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace korvalo {

namespace {

const QString kErrorTitle = QStringLiteral("Fehler!!!");

} // namespace

// m_oadataIni and m_file are built from the same oadata.ini path. The path is kept so Read_OASIS
// can test for the file before reading.
OasisLoginChooser::OasisLoginChooser(const ConsoleContext& context, ConsoleState& state,
                                     const OasisLoginControls& controls,
                                     std::function<void(const QString&)> setStatus, QObject* parent)
    : QObject(parent), m_state(state), m_controls(controls), m_setStatus(std::move(setStatus)),
      m_oadataIni(context.folders.oadataIni()),
      m_file(context.folders.oadataIni(), SecretSeal(context.folders.sealKey())) {
    setObjectName(QStringLiteral("oasisLogins"));
    const HeadOfficePanel& p = panel();
    // QComboBox::activated fires only on a choice by the user, so the setCurrentIndex calls in
    // showActive do not start another click.
    connect(picker(0), &QComboBox::activated, this, [this] { OASISauswahl_Click(0); });
    connect(picker(1), &QComboBox::activated, this, [this] { OASISauswahl_Click(1); });
    connect(m_controls.resetButton, &QPushButton::clicked, this, &OasisLoginChooser::OASISauswahl0_Click);
    connect(p.OASISsonstSave, &QPushButton::clicked, this, &OasisLoginChooser::OASISsonstSave_Click);
    connect(p.OASISSonstDel, &QPushButton::clicked, this, &OasisLoginChooser::OASISSonstDel_Click);
    // The address box is included, so editing the portal address also republishes the access.
    for (QLineEdit* box : {p.OASISseite, p.OASISB, p.OASISBN, p.OASISP, p.OASISB2, p.OASISBN2, p.OASISP2})
        connect(box, &QLineEdit::textChanged, this, &OasisLoginChooser::publishAccess);
    // Publishing once here gives the state an access before any box is edited.
    publishAccess();
}

QWidget* OasisLoginChooser::dialogParent() const {
    return panel().window();
}

void OasisLoginChooser::publishAccess() {
    const HeadOfficePanel& p = panel();
    m_state.setOasisAccess(chooseOasisAccess(
        p.OASISseite->text(), OasisLogin{p.OASISB->text(), p.OASISBN->text(), p.OASISP->text()},
        OasisLogin{p.OASISB2->text(), p.OASISBN2->text(), p.OASISP2->text()}));
}

QComboBox* OasisLoginChooser::picker(int index) const {
    // Index 0 is the panel's picker, and any other index is the main window's picker.
    return index == 0 ? panel().OASISauswahl_0 : m_controls.mainPicker;
}

void OasisLoginChooser::insertLabel(const QString& label) {
    // Both pickers hold the same labels in the same order.
    for (int i : {0, 1}) {
        QComboBox* box = picker(i);
        // The label goes before the first item it sorts under, otherwise at the end. With items
        // "Alpha" and "Gamma", "Beta" lands at index 1. An item it does not sort under stays in
        // front of it.
        int at = box->count();
        for (int r = 0; r < box->count(); ++r) {
            if (listTextLess(label, box->itemText(r))) {
                at = r;
                break;
            }
        }
        // This has to be read before insertItem, which changes the current index.
        const bool noneChosen = box->currentIndex() < 0;
        box->insertItem(at, label);
        // An empty picker would choose its first entry by itself.
        if (noneChosen)
            box->setCurrentIndex(-1);
    }
}

void OasisLoginChooser::showActive(const QString& label) {
    for (int i : {0, 1}) {
        QComboBox* box = picker(i);
        // findText gives -1 for a label the picker lacks, so an unknown label also leaves the
        // picker with no choice.
        box->setCurrentIndex(label.isEmpty() ? -1 : box->findText(label));
    }
}

void OasisLoginChooser::showMainPicker(bool shown) {
    // The main picker and the reset button are shown and hidden together. The group is only ever
    // shown here, never hidden.
    m_controls.mainPicker->setVisible(shown);
    m_controls.resetButton->setVisible(shown);
    if (shown)
        m_controls.oasisGroup->show();
}

void OasisLoginChooser::Read_OASIS() {
    // Without the file, m_list and the pickers keep whatever they held.
    if (!QFileInfo::exists(m_oadataIni))
        return;
    m_list = m_file.read();
    for (const LocalOasisLogin& login : std::as_const(m_list))
        insertLabel(login.label);
}

void OasisLoginChooser::OASISauswahl_Click(int index) {
    HeadOfficePanel& p = panel();
    // The label box and the status are cleared even when the picker ends up with no choice.
    p.OASISsunter->clear();
    m_setStatus(QString());
    QComboBox* chosen = picker(index);
    if (chosen->currentIndex() < 0)
        return;
    const QString label = chosen->currentText();
    const LocalOasisLogin* found = nullptr;
    // The loop keeps the last matching entry, so with two entries under one label the later entry
    // in the sorted list is loaded.
    for (const LocalOasisLogin& login : std::as_const(m_list)) {
        if (login.label == label)
            found = &login; // the later one of a label wins
    }
    // Both pickers show the login that is active now.
    showActive(label);
    // When no entry has the label, the boxes keep their text but both pickers still show the
    // label.
    if (found) {
        p.OASISB2->setText(found->login.user);
        p.OASISBN2->setText(found->login.userNr);
        p.OASISP2->setText(found->login.password);
        if (found->passwordUnreadable)
            m_setStatus(QStringLiteral("Das Passwort dieses OASIS Logins kann auf diesem Computer nicht "
                                       "gelesen werden - bitte neu eingeben."));
    }
    // The delete button appears only when picker 0 found the label, so a later delete can take its
    // index.
    if (picker(0)->currentIndex() >= 0)
        p.OASISSonstDel->show();
}

void OasisLoginChooser::OASISauswahl0_Click() {
    // Only the user id box is emptied. Because chooseOasisAccess tests just that box, its
    // textChanged republishes the global login, while the number and password stay in their boxes.
    showActive(QString());
    m_setStatus(QStringLiteral("Standard - OASIS Login ausgewählt."));
    panel().OASISB2->clear();
}

void OasisLoginChooser::OASISsonstSave_Click() {
    HeadOfficePanel& p = panel();
    p.OASISSonstDel->hide();
    // The published address must be at least 10 characters, e.g. a 9-character address is refused.
    if (m_state.oasisAccess().address.size() < 10) {
        Dialogs::error(dialogParent(), kErrorTitle,
                       QStringLiteral("Bitte speichern Sie zuerst die Adresse für OASIS Web ab."));
        return;
    }
    const QString label = p.OASISsunter->text();
    // A label of 3 characters or fewer is refused.
    if (label.size() < 4) {
        Dialogs::error(dialogParent(), kErrorTitle,
                       QStringLiteral("Bitte vergeben Sie einen eindeutigen Namen/Bezeichnung."));
        return;
    }
    LocalOasisLogin login;
    login.label = label;
    login.login = OasisLogin{p.OASISB2->text(), p.OASISBN2->text(), p.OASISP2->text()};
    // The separator check comes first, so a box failing both checks reports the line-break
    // message.
    if (const std::optional<QString> field = unstorableOasisField(label, login.login)) {
        Dialogs::error(
            dialogParent(), kErrorTitle,
            QStringLiteral("Das Feld \"%1\" darf weder \"---\" noch einen Zeilenumbruch enthalten.")
                .arg(*field));
        return;
    }
    if (const std::optional<QString> refusal = outsideCp1252OasisField(label, login.login)) {
        Dialogs::error(dialogParent(), kErrorTitle, *refusal);
        return;
    }
    // The copy lets a failed write undo the insert, so m_list keeps matching the file.
    const QList<LocalOasisLogin> before = m_list;
    // The new login has an empty storedPassword, so the write seals its password.
    insertOasisLogin(m_list, login);
    if (!Write_OASIS()) {
        m_list = before;
        Dialogs::error(
            dialogParent(), kErrorTitle,
            QStringLiteral("Der OASIS Login konnte auf diesem Computer nicht gespeichert werden."));
        return;
    }
    insertLabel(label);
    showMainPicker(true);
    // The boxes hold the saved login, which is now the active one.
    showActive(label);
    Dialogs::information(
        dialogParent(), QStringLiteral("Hinweis"),
        QStringLiteral("Der OASIS Login \"%1\" wurde auf diesem Computer gespeichert.").arg(label));
}

void OasisLoginChooser::OASISSonstDel_Click() {
    HeadOfficePanel& p = panel();
    // Only picker 0 is read: deletion is offered from the settings panel.
    const int chosen = picker(0)->currentIndex();
    if (chosen < 0) {
        Dialogs::information(dialogParent(), QStringLiteral("Hinweis"),
                             QStringLiteral("Bitte zuerst eintrag aus der Liste wählen."));
        return;
    }
    p.OASISSonstDel->hide();
    LocalOasisLogin wanted;
    wanted.label = picker(0)->itemText(chosen);
    wanted.login = OasisLogin{p.OASISB2->text(), p.OASISBN2->text(), p.OASISP2->text()};
    // The match uses the full line with the plain password. If the boxes were edited after
    // choosing, no entry matches, nothing is deleted and no message appears, though the delete
    // button is already hidden.
    const QString line = wanted.line();
    for (qsizetype i = 0; i < m_list.size(); ++i) {
        if (m_list.at(i).line() != line)
            continue;
        // The entry is taken out before the write and put back at the same index if the write
        // fails.
        const LocalOasisLogin removed = m_list.takeAt(i);
        if (!Write_OASIS()) {
            m_list.insert(i, removed);
            Dialogs::error(
                dialogParent(), kErrorTitle,
                QStringLiteral("Der OASIS Login konnte auf diesem Computer nicht gelöscht werden."));
            return;
        }
        // Both pickers hold the labels in the same order, so the index from picker 0 also removes
        // the label from picker 1.
        picker(1)->removeItem(chosen);
        picker(0)->removeItem(chosen);
        // The boxes are emptied: the global login is the active one again.
        showActive(QString());
        // Emptying the user id box republishes the global login through textChanged.
        p.OASISB2->clear();
        p.OASISBN2->clear();
        p.OASISP2->clear();
        return;
    }
}

bool OasisLoginChooser::Write_OASIS() {
    const bool written = m_file.write(m_list);
    // The main picker is hidden only after the file was removed, i.e. the last login is gone.
    if (written && m_list.isEmpty())
        showMainPicker(false);
    return written;
}

} // namespace korvalo
