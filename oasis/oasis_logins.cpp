/*
 * Keeps the local OASIS logins of oadata.ini for a MainWindow, reaching all controls through
 * main.ui() and showing status text with setMeldung. The two pickers load a stored login into the
 * local boxes, and save and delete change m_list and then write it through m_file. The pickers
 * only mirror m_list's labels, both in the same order, so an index from picker 0 is also used for
 * picker 1. Nothing is published: activeOasisAccess reads the boxes each time it is called.
 * Read_OASIS has to run before the pickers hold anything.
 */
#include "oasis/oasis_logins.h"

#include "app/main_window.h"
#include "records/branch_registry.h"
#include "settings/settings_panels.h"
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

// The access is built from the current box texts, saved or not. A non-empty local user id makes
// the local boxes the active login.
OasisAccess activeOasisAccess(const MainWindow& main) {
    const MainWindowUi& ui = main.ui();
    const HeadOfficePanel& p = *ui.headOfficePanel;
    return chooseOasisAccess(p.OASISseite->text(),
                             OasisLogin{p.OASISB->text(), p.OASISBN->text(), p.OASISP->text()},
                             OasisLogin{p.OASISB2->text(), p.OASISBN2->text(), p.OASISP2->text()});
}

// The main window is the QObject parent, so this object is deleted with it.
OasisLogins::OasisLogins(MainWindow& main)
    : QObject(&main), m_main(main),
      m_file(main.context().folders.oadataIni(), SecretSeal(main.context().folders.sealKey())) {
    setObjectName(QStringLiteral("oasisLogins"));
    const HeadOfficePanel& p = *main.ui().headOfficePanel;
    // activated fires only on a choice by the user, so showActive's setCurrentIndex calls do not
    // start another click.
    connect(picker(0), &QComboBox::activated, this, [this] { OASISauswahl_Click(0); });
    connect(picker(1), &QComboBox::activated, this, [this] { OASISauswahl_Click(1); });
    connect(main.ui().OASISauswahl0, &QPushButton::clicked, this, &OasisLogins::OASISauswahl0_Click);
    connect(p.OASISsonstSave, &QPushButton::clicked, this, &OasisLogins::OASISsonstSave_Click);
    connect(p.OASISSonstDel, &QPushButton::clicked, this, &OasisLogins::OASISSonstDel_Click);
}

QComboBox* OasisLogins::picker(int index) const {
    // Index 0 is the head-office panel's picker, and any other index is the main window's.
    return index == 0 ? m_main.ui().headOfficePanel->OASISauswahl_0 : m_main.ui().OASISauswahl_1;
}

void OasisLogins::insertLabel(const QString& label) {
    // Both pickers hold the same labels in the same order.
    for (int i : {0, 1}) {
        QComboBox* box = picker(i);
        // The label goes before the first item it sorts under, otherwise at the end. With "Alpha"
        // and "Gamma", "Beta" goes to index 1.
        int at = box->count();
        for (int r = 0; r < box->count(); ++r) {
            if (listTextLess(label, box->itemText(r))) {
                at = r;
                break;
            }
        }
        // This is read before insertItem changes the current index.
        const bool noneChosen = box->currentIndex() < 0;
        box->insertItem(at, label);
        // An empty picker would choose its first entry by itself.
        if (noneChosen)
            box->setCurrentIndex(-1);
    }
}

void OasisLogins::showActive(const QString& label) {
    for (int i : {0, 1}) {
        QComboBox* box = picker(i);
        // findText gives -1 for an absent label, which also leaves that picker with no choice.
        box->setCurrentIndex(label.isEmpty() ? -1 : box->findText(label));
    }
}

void OasisLogins::showMainPicker(bool shown) {
    const MainWindowUi& ui = m_main.ui();
    // The picker and the reset button change together. The group is shown here but never hidden.
    ui.OASISauswahl_1->setVisible(shown);
    ui.OASISauswahl0->setVisible(shown);
    if (shown)
        ui.oasisGroup->show();
}

void OasisLogins::Read_OASIS() {
    // A missing file leaves m_list and the pickers as they were.
    if (!QFileInfo::exists(m_main.context().folders.oadataIni()))
        return;
    m_list = m_file.read();
    for (const LocalOasisLogin& login : std::as_const(m_list))
        insertLabel(login.label);
}

void OasisLogins::OASISauswahl_Click(int index) {
    HeadOfficePanel& p = *m_main.ui().headOfficePanel;
    // The label box and the message are cleared even when no entry is chosen.
    p.OASISsunter->clear();
    m_main.setMeldung(QString());
    QComboBox* chosen = picker(index);
    if (chosen->currentIndex() < 0)
        return;
    const QString label = chosen->currentText();
    const LocalOasisLogin* found = nullptr;
    // The last entry with the label wins, in the sorted order of m_list.
    for (const LocalOasisLogin& login : std::as_const(m_list)) {
        if (login.label == label)
            found = &login; // the later one of a label wins
    }
    // Both pickers show the login that is active now.
    showActive(label);
    // Without a match, the boxes keep their text while both pickers show the label.
    if (found) {
        p.OASISB2->setText(found->login.user);
        p.OASISBN2->setText(found->login.userNr);
        p.OASISP2->setText(found->login.password);
        if (found->passwordUnreadable)
            m_main.setMeldung(
                QStringLiteral("Das Passwort dieses OASIS Logins kann auf diesem Computer nicht "
                               "gelesen werden - bitte neu eingeben."));
    }
    // The delete button is offered only when picker 0 holds the label.
    if (picker(0)->currentIndex() >= 0)
        p.OASISSonstDel->show();
}

void OasisLogins::OASISauswahl0_Click() {
    showActive(QString());
    m_main.setMeldung(QStringLiteral("Standard - OASIS Login ausgewählt."));
    // Clearing only the user id is enough: activeOasisAccess then returns the global login, while
    // the local number and password stay in their boxes.
    m_main.ui().headOfficePanel->OASISB2->clear();
}

void OasisLogins::OASISsonstSave_Click() {
    HeadOfficePanel& p = *m_main.ui().headOfficePanel;
    p.OASISSonstDel->hide();
    // The address box must hold at least 10 characters.
    if (p.OASISseite->text().size() < 10) {
        Dialogs::error(&m_main, kErrorTitle,
                       QStringLiteral("Bitte speichern Sie zuerst die Adresse für OASIS Web ab."));
        return;
    }
    const QString label = p.OASISsunter->text();
    // A label needs at least 4 characters.
    if (label.size() < 4) {
        Dialogs::error(&m_main, kErrorTitle,
                       QStringLiteral("Bitte vergeben Sie einen eindeutigen Namen/Bezeichnung."));
        return;
    }
    LocalOasisLogin login;
    login.label = label;
    login.login = OasisLogin{p.OASISB2->text(), p.OASISBN2->text(), p.OASISP2->text()};
    // A separator or line break is reported before a character outside Windows-1252.
    if (const std::optional<QString> field = unstorableOasisField(label, login.login)) {
        Dialogs::error(
            &m_main, kErrorTitle,
            QStringLiteral("Das Feld \"%1\" darf weder \"---\" noch einen Zeilenumbruch enthalten.")
                .arg(*field));
        return;
    }
    if (const std::optional<QString> refusal = outsideCp1252OasisField(label, login.login)) {
        Dialogs::error(&m_main, kErrorTitle, *refusal);
        return;
    }
    // The copy restores m_list if the write fails, keeping it equal to the file.
    const QList<LocalOasisLogin> before = m_list;
    // The new entry has no stored password, so the write seals its password.
    insertOasisLogin(m_list, login);
    if (!Write_OASIS()) {
        m_list = before;
        Dialogs::error(
            &m_main, kErrorTitle,
            QStringLiteral("Der OASIS Login konnte auf diesem Computer nicht gespeichert werden."));
        return;
    }
    insertLabel(label);
    showMainPicker(true);
    // The boxes hold the saved login, which is now the active one.
    showActive(label);
    Dialogs::information(
        &m_main, QStringLiteral("Hinweis"),
        QStringLiteral("Der OASIS Login \"%1\" wurde auf diesem Computer gespeichert.").arg(label));
}

void OasisLogins::OASISSonstDel_Click() {
    HeadOfficePanel& p = *m_main.ui().headOfficePanel;
    // Only the panel's picker chooses what to delete.
    const int chosen = picker(0)->currentIndex();
    if (chosen < 0) {
        Dialogs::information(&m_main, QStringLiteral("Hinweis"),
                             QStringLiteral("Bitte zuerst eintrag aus der Liste wählen."));
        return;
    }
    p.OASISSonstDel->hide();
    LocalOasisLogin wanted;
    wanted.label = picker(0)->itemText(chosen);
    wanted.login = OasisLogin{p.OASISB2->text(), p.OASISBN2->text(), p.OASISP2->text()};
    // The comparison uses the full line with the plain password. Boxes edited since the choice
    // match nothing, and the click then ends silently with the button hidden.
    const QString line = wanted.line();
    for (qsizetype i = 0; i < m_list.size(); ++i) {
        if (m_list.at(i).line() != line)
            continue;
        // A failed write puts the entry back at the index it was taken from.
        const LocalOasisLogin removed = m_list.takeAt(i);
        if (!Write_OASIS()) {
            m_list.insert(i, removed);
            Dialogs::error(
                &m_main, kErrorTitle,
                QStringLiteral("Der OASIS Login konnte auf diesem Computer nicht gelöscht werden."));
            return;
        }
        // Both pickers hold the same labels in the same order, so one index serves both.
        picker(1)->removeItem(chosen);
        picker(0)->removeItem(chosen);
        // The boxes are emptied: the global login is the active one again.
        showActive(QString());
        p.OASISB2->clear();
        p.OASISBN2->clear();
        p.OASISP2->clear();
        return;
    }
}

bool OasisLogins::Write_OASIS() {
    const bool written = m_file.write(m_list);
    // Only a successful write of an empty list, which removes the file, hides the main picker.
    if (written && m_list.isEmpty())
        showMainPicker(false);
    return written;
}

} // namespace korvalo
