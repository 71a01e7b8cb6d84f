/*
 * Builds the setuppic panel: a heading with the close picture, then four equally stretched columns
 * side by side, holding the branch list with its details, messages and save button; general and
 * window options; OASIS and the IO relay; and the camera. Each build function creates its controls
 * as members of the panel and places them in a layout handed down from its column function. The
 * names passed for the controls match the control column of branchSettingKeys, and control() finds
 * a widget by that objectName, so a key's control can be reached from the key table. Several
 * controls are created but hidden, so they still hold values without being shown.
 */
#include "settings/branch_settings_panel.h"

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

namespace {

// A greyed part of the relay's IP address that the operator does not type.
QLineEdit* lockedAddressPart(QWidget* relay, const QString& text) {
    // Read-only and disabled together, the part shows greyed, cannot be edited and takes no focus;
    // it is sized by fitDigits with 5, the same as RIP, so all address parts line up.
    auto* part = new QLineEdit(text, relay);
    part->setReadOnly(true);
    part->setEnabled(false);
    part->setAlignment(Qt::AlignCenter);
    fitDigits(part, 5);
    return part;
}

} // namespace

BranchSettingsPanel::BranchSettingsPanel(QWidget* parent) : QFrame(parent) {
    asPanel(this, "setuppic");
    // The heading goes on top; the columns layout is added with stretch 1 so it takes all the
    // height the heading leaves.
    auto* body = new QVBoxLayout(this);
    Picture1 = heading(this, body, QStringLiteral(" Filial Software - Einstellungen"));
    Picture1->setObjectName(QStringLiteral("Picture1"));

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    body->addLayout(columns, 1);

    // Each build function appends its column to columns, so this call order is the left-to-right
    // order on screen.
    buildBranchList(columns);
    buildGeneralColumn(columns);
    buildOasisColumn(columns);
    buildCameraColumn(columns);
}

// ---- Branch list ----------------------------------------------------------------------

void BranchSettingsPanel::buildBranchList(QHBoxLayout* columns) {
    auto* branches = new QGroupBox(QStringLiteral("Einstellungen Filiale"), this);
    auto* bl = new QVBoxLayout(branches);
    List2 = named(new QListView(branches), "List2");
    // The model is parented to the view and is deleted with it.
    list2Model = new QStringListModel(List2);
    List2->setModel(list2Model);
    // The delegate is parented to List2 as well, so the view owns it.
    List2->setItemDelegate(new BranchEntryDelegate(List2));
    List2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List2->setTextElideMode(Qt::ElideRight);
    // No editing and single selection: entries are only picked, one branch at a time.
    List2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List2->setSelectionMode(QAbstractItemView::SingleSelection);
    List2->setAlternatingRowColors(true);
    List2->setUniformItemSizes(true);
    bl->addWidget(List2, 1);
    fdetails = named(new QLabel(QStringLiteral("keine Filial ausgewählt"), branches), "fdetails");
    fdetails->setWordWrap(true);
    fdetails->setFont(scaledFont(fdetails->font(), 1.0, true));
    bl->addWidget(fdetails);
    // flizenz is never added to a layout and is hidden at once; it only carries the panel's branch
    // key as text, "xxxxx" until a branch is chosen.
    flizenz = named(new QLabel(QStringLiteral("xxxxx"), branches), "flizenz");
    flizenz->hide();
    meldungs = named(new QLabel(branches), "meldungs");
    meldungs->setWordWrap(true);
    meldungs->setStyleSheet(QStringLiteral("color: #7a1f1f; font-weight: bold;"));
    bl->addWidget(meldungs);
    savefiliale = named(new QPushButton(QStringLiteral("alles speichern"), branches), "savefiliale");
    // Keeps the save button from becoming a default button that Enter in a text box would press
    // when the panel sits in a dialog.
    savefiliale->setAutoDefault(false);
    bl->addWidget(savefiliale);
    // Every column is added with stretch 4, so the four columns share the width equally.
    columns->addWidget(branches, 4);
}

// ---- General and window options ---------------------------------------------------------

void BranchSettingsPanel::buildGeneralColumn(QHBoxLayout* columns) {
    auto* first = new QVBoxLayout;
    buildGeneral(first);
    buildWindowOptions(first);
    first->addWidget(note(this, QStringLiteral("Der automatisierte Ablauf kann nur direkt in der Filiale "
                                               "konfiguriert werden. ")));
    first->addStretch(1);
    columns->addLayout(first, 4);
}

void BranchSettingsPanel::buildGeneral(QVBoxLayout* column) {
    auto* general = new QGroupBox(QStringLiteral("Allgemein"), this);
    auto* gl = new QGridLayout(general);
    Fset = check(general, "Fset", QStringLiteral("Einstellungen in Filiale erlauben"));
    CovidLogFile = check(general, "CovidLogFile", QStringLiteral("Covid19 - Anwesenheitsliste führen"));
    localblock = check(general, "localblock", QStringLiteral("lokale Spielersperren Hausverbote möglich"));
    K2 = check(general, "K2", QStringLiteral("Klingelton erst beim 2. Mal"));
    lfive = check(general, "lfive", QStringLiteral("letzte 5 Einlässe anzeigen"));
    FaceAktiv = check(general, "FaceAktiv", QStringLiteral("KORVALO Face aktiv"));
    // Fset and localblock are never added to the grid; hiding them keeps them from showing at the
    // group box's top-left corner while they still exist for control() to find.
    Fset->hide();
    localblock->hide();
    // Rows count up: the four visible check boxes take rows 0 to 3, the caption row 4, and the
    // password box with its mask button row 5.
    int row = 0;
    for (QCheckBox* c : {CovidLogFile, K2, lfive, FaceAktiv})
        gl->addWidget(c, row++, 0, 1, 2);
    pwdn1 = box(general, "pwdn1");
    setPasswordMasking(pwdn1);
    // Command12 sits beside pwdn1 in column 1 and switches its masking on and off.
    Command12 = maskButton(general, "Command12", QStringLiteral("Passwort anzeigen / verbergen"));
    gl->addWidget(captionLabel(general, QStringLiteral("Passwort für Einstellmenü:")), row++, 0, 1, 2);
    gl->addWidget(pwdn1, row, 0);
    gl->addWidget(Command12, row++, 1);
    column->addWidget(general);
}

void BranchSettingsPanel::buildWindowOptions(QVBoxLayout* column) {
    auto* window = new QGroupBox(QStringLiteral("Fenster"), this);
    auto* wl = new QVBoxLayout(window);
    Check4 = check(window, "Check4", QStringLiteral("mit Windows starten"));
    Check3 = check(window, "Check3", QStringLiteral("automatisch minimieren"));
    nomin = check(window, "nomin", QStringLiteral("minimieren verbieten"));
    winblock = check(window, "winblock", QStringLiteral("Windows blocken"));
    noclose = check(window, "noclose", QStringLiteral("beenden nur über Settings "));
    // The window options are a plain vertical list in the order they are created.
    for (QCheckBox* c : {Check4, Check3, nomin, winblock, noclose})
        wl->addWidget(c);
    column->addWidget(window);
}

// ---- OASIS and IO relay -------------------------------------------------------------------

void BranchSettingsPanel::buildOasisColumn(QHBoxLayout* columns) {
    auto* second = new QVBoxLayout;
    // OASIS comes first, so it stands above the relay in the second column.
    buildOasis(second);
    buildRelay(second);
    second->addStretch(1);
    columns->addLayout(second, 4);
}

void BranchSettingsPanel::buildOasis(QVBoxLayout* column) {
    auto* oasis = new QGroupBox(QStringLiteral("OASIS"), this);
    auto* ol = new QGridLayout(oasis);
    OASISaktiv = check(oasis, "OASISaktiv", QStringLiteral("OASIS Abfragen aktiv"));
    OASISUser = box(oasis, "OASISUser");
    OASISUserNr = userNumberBox(oasis, "OASISUserNr");
    OASISpwd = box(oasis, "OASISpwd");
    setPasswordMasking(OASISpwd);
    Command5 = maskButton(oasis, "Command5", QStringLiteral("Passwort anzeigen / verbergen"));
    OASISSite = box(oasis, "OASISSite");
    // Two-column grid: captions and boxes alternate rows, the user number sits beside the user
    // name in column 1, and the mask button beside the password in row 4.
    ol->addWidget(OASISaktiv, 0, 0, 1, 2);
    ol->addWidget(captionLabel(oasis, QStringLiteral("Benutzername")), 1, 0);
    ol->addWidget(numberCaption(oasis, OASISUserNr), 1, 1);
    ol->addWidget(OASISUser, 2, 0);
    ol->addWidget(OASISUserNr, 2, 1);
    ol->addWidget(captionLabel(oasis, QStringLiteral("Passwort")), 3, 0, 1, 2);
    ol->addWidget(OASISpwd, 4, 0);
    ol->addWidget(Command5, 4, 1);
    ol->addWidget(captionLabel(oasis, QStringLiteral("Adresse")), 5, 0, 1, 2);
    ol->addWidget(OASISSite, 6, 0, 1, 2);
    column->addWidget(oasis);
}

void BranchSettingsPanel::buildRelay(QVBoxLayout* column) {
    auto* relay = new QGroupBox(QStringLiteral("IO Relais"), this);
    auto* rl = new QGridLayout(relay);
    // The address takes grid rows 0 to 3, so the port and seconds rows start at 4.
    buildRelayAddress(relay, rl);
    RP = box(relay, "RP");
    R1sec = box(relay, "R1sec");
    for (QLineEdit* b : {RP, R1sec})
        fitDigits(b, 7);
    rl->addWidget(captionLabel(relay, QStringLiteral(" Port")), 4, 0);
    rl->addWidget(RP, 4, 1);
    rl->addWidget(captionLabel(relay, QStringLiteral("Relais aktiv für")), 5, 0);
    rl->addWidget(R1sec, 5, 1);
    rl->addWidget(captionLabel(relay, QStringLiteral("Sek.")), 5, 2);
    // Column 2 takes all spare width, so the captions and the two narrow boxes keep their size at
    // the left.
    rl->setColumnStretch(2, 1);
    Raktiv = check(relay, "Raktiv", QStringLiteral("IO Relais aktiv"));
    I1 = check(relay, "I1", QStringLiteral("Input 1 aktiv"));
    I2 = check(relay, "I2", QStringLiteral("Input 2 aktiv"));
    FPaktiv = check(relay, "FPaktiv", QStringLiteral("Fingerprinter aktiv"));
    // Like Fset and localblock, these four are not in any layout, so they are hidden to keep them
    // off the group box's corner.
    for (QCheckBox* hidden : {Raktiv, I1, I2, FPaktiv})
        hidden->hide();
    column->addWidget(relay);
}

// The relay's address: the network part is fixed, the operator types the third block.
void BranchSettingsPanel::buildRelayAddress(QWidget* relay, QGridLayout* rl) {
    auto* ipRow = new QHBoxLayout;
    RIP = box(relay, "RIP");
    RIP->setAlignment(Qt::AlignCenter);
    fitDigits(RIP, 5);
    // Only RIP, the third part, is editable; the parts before it are fixed text.
    ipRow->addWidget(lockedAddressPart(relay, QStringLiteral("192")));
    ipRow->addWidget(new QLabel(QStringLiteral("."), relay));
    ipRow->addWidget(lockedAddressPart(relay, QStringLiteral("168")));
    ipRow->addWidget(new QLabel(QStringLiteral("."), relay));
    ipRow->addWidget(RIP);
    ipRow->addWidget(new QLabel(QStringLiteral("."), relay));
    // The fourth part shows the text "IP" instead of a number, with the same hint as the note
    // below the row.
    QLineEdit* fourth = lockedAddressPart(relay, QStringLiteral("IP"));
    fourth->setToolTip(QStringLiteral("wird automatisch detektiert"));
    ipRow->addWidget(fourth);
    ipRow->addStretch(1);
    rl->addWidget(captionLabel(relay, QStringLiteral("IP-Adresse")), 0, 0, 1, 3);
    rl->addLayout(ipRow, 1, 0, 1, 3);
    rl->addWidget(note(relay, QStringLiteral("wird automatisch detektiert")), 2, 0, 1, 3);
    rl->addWidget(note(relay, QStringLiteral("Der letzte Block der IP-Adresse wird im Feld \"Gate/Tür IP\" "
                                             "eingegeben.")),
                  3, 0, 1, 3);
}

// ---- Camera ---------------------------------------------------------------------------------

void BranchSettingsPanel::buildCameraColumn(QHBoxLayout* columns) {
    auto* third = new QVBoxLayout;
    auto* camera = new QGroupBox(QStringLiteral("KAMERON Videobild"), this);
    auto* cl = new QGridLayout(camera);
    CGaktiv = check(camera, "CGaktiv", QStringLiteral("Videobild aktivieren"));
    CGIP = box(camera, "CGIP");
    CGP1 = box(camera, "CGP1");
    CGP2 = box(camera, "CGP2");
    CGP3 = box(camera, "CGP3");
    CGCam = box(camera, "CGCam");
    CGUser = box(camera, "CGUser");
    CGpwd = box(camera, "CGpwd");
    // Rows 0 to 10: every box but the ports and CGCam spans all three columns; the three ports
    // share row 4, and CGCam takes only column 0.
    cl->addWidget(CGaktiv, 0, 0, 1, 3);
    cl->addWidget(captionLabel(camera, QStringLiteral("KAMERON IP-Adresse")), 1, 0, 1, 3);
    cl->addWidget(CGIP, 2, 0, 1, 3);
    cl->addWidget(captionLabel(camera, QStringLiteral("Ports")), 3, 0, 1, 3);
    cl->addWidget(CGP1, 4, 0);
    cl->addWidget(CGP2, 4, 1);
    cl->addWidget(CGP3, 4, 2);
    cl->addWidget(captionLabel(camera, QStringLiteral("Kamera")), 5, 0, 1, 3);
    cl->addWidget(CGCam, 6, 0);
    cl->addWidget(captionLabel(camera, QStringLiteral("Benutzername")), 7, 0, 1, 3);
    cl->addWidget(CGUser, 8, 0, 1, 3);
    cl->addWidget(captionLabel(camera, QStringLiteral("Passwort")), 9, 0, 1, 3);
    cl->addWidget(CGpwd, 10, 0, 1, 3);
    third->addWidget(camera);
    third->addStretch(1);
    columns->addLayout(third, 4);
}

QWidget* BranchSettingsPanel::control(const QString& objectName) const {
    // findChild searches all descendants, not only direct children, and returns nullptr when no
    // widget has the name; if two widgets shared a name, only one of them would be returned.
    return findChild<QWidget*>(objectName);
}

} // namespace korvalo
