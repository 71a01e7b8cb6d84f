/*
 * Builds the widgets of the head-office settings panel in three side-by-side columns. The first
 * column holds the three password boxes, the global access boxes and their save button, the second
 * holds the local logins, and the third holds the guest picture folder. The code only creates,
 * names and lays out the widgets and sets their starting state. It connects no signals: the public
 * pointers are wired by the classes that drive the panel, so these names must stay the same for
 * that wiring to work.
 */
#include "settings/head_office_panel.h"

#include "records/branch_registry.h"
#include "settings/settings_panels.h"
#include "widgets/branch_entry_delegate.h"
#include "widgets/folder_list.h"
#include "widgets/password_box.h"
#include "widgets/title_strip.h"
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

namespace korvalo {

using namespace panel;

HeadOfficePanel::HeadOfficePanel(QWidget* parent) : QFrame(parent) {
    // asPanel gets the panel's object name from the caller.
    asPanel(this, "setuppic2");
    auto* body = new QVBoxLayout(this);
    // heading adds the title strip to body and returns the close picture, stored as Picture7.
    Picture7 = heading(this, body, QStringLiteral("Einstellungen - Main System"));
    Picture7->setObjectName(QStringLiteral("Picture7"));

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    // A stretch factor of 1 gives the columns all the height that the title leaves.
    body->addLayout(columns, 1);

    // The three builders add their columns from left to right, so changing the call order moves
    // the columns.
    buildAccessColumn(columns);
    buildLocalLogins(columns);
    buildPictureFolder(columns);
}

// ---- Passwords and the global OASIS access ---------------------------------------------

void HeadOfficePanel::buildAccessColumn(QHBoxLayout* columns) {
    auto* first = new QVBoxLayout;
    buildPasswords(first);
    buildGlobalAccess(first);
    // named sets the object name, which other code can use to find the button.
    Command8 = named(new QPushButton(QStringLiteral("Speichern"), this), "Command8");
    Command8->setToolTip(QStringLiteral("Passwörter und OASIS Zugang auf dem Server speichern"));
    // autoDefault is off, so the button is never chosen as the default that Return presses inside
    // a dialog. Typing Return in a box therefore cannot start a save.
    Command8->setAutoDefault(false);
    first->addWidget(Command8, 0, Qt::AlignRight);
    first->addStretch(1);
    // The same stretch factor as the other two columns makes the three columns share the width
    // equally.
    columns->addLayout(first, 1);
}

void HeadOfficePanel::buildPasswords(QVBoxLayout* column) {
    auto* passwords = new QGroupBox(QStringLiteral("Passwörter"), this);
    auto* pw = new QGridLayout(passwords);
    // The note spans both grid columns above the boxes.
    pw->addWidget(note(passwords, QStringLiteral("Ist ein Passwort angegeben, müssen Sie dieses bei jedem "
                                                 "Start des Main-Systems eingeben.")),
                  0, 0, 1, 2);
    pwdm = box(passwords, "pwdm");
    pwds = box(passwords, "pwds");
    pwdd = box(passwords, "pwdd");
    // Command11 sits beside pwdm in grid column 1, and the three boxes below it use column 0 only.
    Command11 = maskButton(passwords, "Command11", QStringLiteral("Passwörter anzeigen / verbergen"));
    pw->addWidget(captionLabel(passwords, QStringLiteral("Vollzugriff:")), 1, 0, 1, 2);
    pw->addWidget(pwdm, 2, 0);
    pw->addWidget(Command11, 2, 1);
    pw->addWidget(captionLabel(passwords, QStringLiteral("Daten ändern / Sperren eintragen")), 3, 0, 1, 2);
    pw->addWidget(pwds, 4, 0);
    pw->addWidget(captionLabel(passwords, QStringLiteral("nur Sperren eintragen")), 5, 0, 1, 2);
    pw->addWidget(pwdd, 6, 0);
    // All three passwords start out masked.
    for (QLineEdit* secret : {pwdm, pwds, pwdd})
        setPasswordMasking(secret);
    column->addWidget(passwords);
}

void HeadOfficePanel::buildGlobalAccess(QVBoxLayout* column) {
    auto* global = new QGroupBox(QStringLiteral("OASIS Zugang"), this);
    auto* gl = new QGridLayout(global);
    gl->addWidget(
        note(global, QStringLiteral("Diese Zugangsdaten stehen jeder Main-Installation zur Verfügung. "
                                    "Tragen Sie hier die Zugangsdaten für die Berechtigte Person ein "
                                    "welche Sperren bei OASIS eintragen darf.")),
        0, 0, 1, 2);
    OASISseite = box(global, "OASISseite");
    OASISB = box(global, "OASISB");
    // OASISBN gets its own box type, and numberCaption puts its caption above it in the second
    // column.
    OASISBN = userNumberBox(global, "OASISBN");
    OASISP = box(global, "OASISP");
    // Only the password of the global access is masked. The site, user and number stay readable.
    setPasswordMasking(OASISP);
    gl->addWidget(captionLabel(global, QStringLiteral("Adresse")), 1, 0, 1, 2);
    gl->addWidget(OASISseite, 2, 0, 1, 2);
    gl->addWidget(captionLabel(global, QStringLiteral("Benutzername")), 3, 0);
    gl->addWidget(numberCaption(global, OASISBN), 3, 1);
    gl->addWidget(OASISB, 4, 0);
    gl->addWidget(OASISBN, 4, 1);
    gl->addWidget(captionLabel(global, QStringLiteral("Passwort")), 5, 0, 1, 2);
    gl->addWidget(OASISP, 6, 0, 1, 2);
    column->addWidget(global);
}

// ---- Local OASIS logins ------------------------------------------------------------------

void HeadOfficePanel::buildLocalLogins(QHBoxLayout* columns) {
    auto* second = new QVBoxLayout;
    auto* local = new QGroupBox(QStringLiteral("Weitere OASIS Logins"), this);
    auto* ll = new QGridLayout(local);
    ll->addWidget(note(local, QStringLiteral("Die hier eingetragenen Zugangsdaten zu OASIS stehen "
                                             "ausschließlich hier zur Verfügung.")),
                  0, 0, 1, 2);
    // The placeholder shows while the combo box has no current item.
    OASISauswahl_0 = named(new QComboBox(local), "OASISauswahl_0");
    OASISauswahl_0->setPlaceholderText(QStringLiteral("- Auswahl -"));
    OASISB2 = box(local, "OASISB2");
    OASISBN2 = userNumberBox(local, "OASISBN2");
    OASISP2 = box(local, "OASISP2");
    setPasswordMasking(OASISP2);
    OASISsunter = box(local, "OASISsunter");
    OASISsonstSave = named(new QPushButton(QStringLiteral("Speichern"), local), "OASISsonstSave");
    OASISSonstDel = named(new QPushButton(QStringLiteral("Löschen"), local), "OASISSonstDel");
    // Neither button becomes the default button, so Return in a box does not trigger a save or a
    // delete.
    for (QPushButton* b : {OASISsonstSave, OASISSonstDel})
        b->setAutoDefault(false);
    // The delete button starts out hidden, and this code does not show it.
    OASISSonstDel->hide();
    ll->addWidget(OASISauswahl_0, 1, 0, 1, 2);
    ll->addWidget(captionLabel(local, QStringLiteral("Benutzername")), 2, 0);
    ll->addWidget(numberCaption(local, OASISBN2), 2, 1);
    ll->addWidget(OASISB2, 3, 0);
    ll->addWidget(OASISBN2, 3, 1);
    ll->addWidget(captionLabel(local, QStringLiteral("Passwort")), 4, 0, 1, 2);
    ll->addWidget(OASISP2, 5, 0, 1, 2);
    ll->addWidget(captionLabel(local, QStringLiteral("Speichern unter")), 6, 0, 1, 2);
    ll->addWidget(OASISsunter, 7, 0, 1, 2);
    // The stretch between them keeps Löschen on the left and Speichern on the right.
    auto* localButtons = new QHBoxLayout;
    localButtons->addWidget(OASISSonstDel);
    localButtons->addStretch(1);
    localButtons->addWidget(OASISsonstSave);
    ll->addLayout(localButtons, 8, 0, 1, 2);
    // A trailing stretch keeps the group at the top of its column instead of spreading it over the
    // height.
    second->addWidget(local);
    second->addStretch(1);
    columns->addLayout(second, 1);
}

// ---- Guest picture folder -------------------------------------------------------------------

void HeadOfficePanel::buildPictureFolder(QHBoxLayout* columns) {
    auto* pictures = new QGroupBox(QStringLiteral("Gastbilder"), this);
    auto* pl = new QVBoxLayout(pictures);
    Drive1 = named(new QComboBox(pictures), "Drive1");
    GpicP = named(new FolderList(pictures), "GpicP");
    // A minimum of 140 pixels keeps a few folder entries visible even when the window is small.
    GpicP->setMinimumHeight(140);
    Command10 = named(new QPushButton(QStringLiteral("Ordner übernehmen"), pictures), "Command10");
    Command10->setAutoDefault(false);
    GpicPfad = named(new QLabel(pictures), "GpicPfad");
    GpicPfad->setWordWrap(true);
    // The path label can be selected with the mouse, so the folder text can be copied.
    GpicPfad->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pl->addWidget(GpicPfad);
    pl->addWidget(Drive1);
    // Of the widgets in this group, only the folder list has stretch 1, so it gets all the spare
    // height.
    pl->addWidget(GpicP, 1);
    pl->addWidget(Command10, 0, Qt::AlignRight);
    pl->addWidget(note(pictures, QStringLiteral("Liegen die Gastbilder Ihren Filialen z.B. in einer Dropbox, "
                                                "geben Sie hier den Pfad auf Ihrem Computer an. Diese "
                                                "Einstellung gilt nur für diesen Computer.")));
    // The group itself takes a column share equal to the other two columns.
    columns->addWidget(pictures, 1);
}

} // namespace korvalo
