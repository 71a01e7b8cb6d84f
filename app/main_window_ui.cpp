/*
 * Builds the whole widget tree of the main window: a title strip on top, a scrolling body laid out
 * as a three-column grid, and a status row at the bottom. setupUi runs the build steps in a fixed
 * order, and each step stores the widgets it makes in MainWindowUi's members, which the window
 * later fills, shows and hides. Several widgets share one grid cell so that only one of them is
 * seen at a time: the result list, block list and picture; the block panel and settings panels
 * over the middle columns; "Speichern" and "Ändern". Most controls start hidden.
 * recordFieldCaption gives the captions of the sixteen record fields.
 */
#include "app/main_window_ui.h"

#include "app/status_line.h"

#include "blocks/block_entry.h"
#include "records/branch_registry.h"
#include "records/guest_list.h"
#include "records/guest_result_model.h"
#include "settings/branch_settings_panel.h"
#include "settings/head_office_panel.h"
#include "widgets/branch_entry_delegate.h"
#include "widgets/folder_list.h"
#include "widgets/password_box.h"
#include "widgets/title_strip.h"
#include "widgets/widget_helpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace korvalo {

namespace {

// Result entries carry 40 blanks and the index number after the display text; the
// list shows the display text only.
class ResultEntryDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The model keeps the whole entry string unchanged; only the painted text is cut down by
    // resultEntryDisplay, so the model's data for a row still holds the index number after the
    // blanks.
    QString displayText(const QVariant& value, const QLocale&) const override {
        return resultEntryDisplay(value.toString());
    }
};

// Makes a list view and its model and hands the model back through the reference, so a call such
// as listView(branches, "lics", licsModel) fills the member licsModel. The model is parented to
// the view, so it is deleted together with the view.
template <class Model> QListView* listView(QWidget* parent, const char* name, Model*& model) {
    QListView* view = named(new QListView(parent), name);
    model = new Model(view);
    view->setModel(model);
    view->setUniformItemSizes(true); // 100,000 rows without measuring each one
    // Entries are read only, and single selection lets at most one entry be chosen at a time.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    return view;
}

// A framed panel whose background is filled, so that when it is laid into a grid cell already
// taken by other widgets, those do not show through it. The body layout comes back through the
// reference, and the heading is its first item, drawn with a font scaled by 1.2.
QFrame* overlayPanel(QWidget* parent, const char* name, const QString& title, QVBoxLayout*& body) {
    QFrame* panel = named(new QFrame(parent), name);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    body = new QVBoxLayout(panel);
    auto* heading = new QLabel(title, panel);
    heading->setFont(scaledFont(heading->font(), 1.2, true));
    body->addWidget(heading);
    return panel;
}

} // namespace

// Maps a record field number, the index into datarecord, to its German caption; for example 5
// gives "Geburtsdatum", the field that gets the TT.MM.JJJJ placeholder.
QString recordFieldCaption(int field) {
    switch (field) {
    case 0:
        return QStringLiteral("Index Nummer (einmalig) - wird aus Daten erzeugt");
    case 1:
        return QStringLiteral("Familienname");
    case 2:
        return QStringLiteral("Vorname/n");
    case 3:
        return QStringLiteral("Geburtsname (wenn nicht vorhanden dann leer lassen)");
    case 4:
        return QStringLiteral("Spitzname / Aliasname");
    case 5:
        return QStringLiteral("Geburtsdatum");
    case 6:
        return QStringLiteral("Geburtsort");
    case 7:
        return QStringLiteral("PLZ");
    case 8:
        return QStringLiteral("Wohnort");
    case 9:
        return QStringLiteral("Strasse");
    case 10:
        return QStringLiteral("Telefon / Lieblingsgetränk / Vorlieben");
    case 11:
        return QStringLiteral("Hausnr.");
    case 12:
        return QStringLiteral("Ausweisdokument");
    case 13:
        return QStringLiteral("Chipkarte");
    case 14:
        return QStringLiteral("Grund der Sperre");
    case 15:
        return QStringLiteral("Status");
    }
    // Any number outside 0 to 15 gives an empty caption.
    return {};
}

// The outer layout stacks its items in the order they are added: title strip, scrolling body,
// status row. Inside the body, later siblings are drawn above earlier ones, so the panels built
// after the middle column cover it when shown.
void MainWindowUi::setupUi(QWidget* window) {
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    titleStrip = new TitleStrip(window);
    // These members only alias widgets that the title strip creates and owns.
    versinfo = titleStrip->versinfo();
    Down = titleStrip->down();
    RX = titleStrip->rx();
    outer->addWidget(titleStrip);

    // Set by buildBody to the widget inside the scroll area; every column is built into it.
    QWidget* body = nullptr;
    QGridLayout* grid = buildBody(window, outer, body);
    buildLeftColumn(body, grid);
    buildMiddleColumn(body, grid);
    buildBlockPanel(body, grid);
    buildRightColumn(body, grid);
    buildSettingsPanels(body, grid);
    buildStatusLine(window, outer);
}

QGridLayout* MainWindowUi::buildBody(QWidget* window, QVBoxLayout* outer, QWidget*& body) {
    // Everything between the title strip and the status line scrolls when the window
    // is smaller than its content (down to 1024x600); the two strips stay in place.
    bodyScroll = new QScrollArea(window);
    bodyScroll->setObjectName(QStringLiteral("bodyScroll"));
    bodyScroll->setFrameShape(QFrame::NoFrame);
    // With a resizable widget the body follows the viewport when there is room, so scroll bars
    // appear only when the body's minimum size exceeds the visible area.
    bodyScroll->setWidgetResizable(true);
    body = new QWidget(bodyScroll);
    body->setObjectName(QStringLiteral("body"));
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(10, 10, 10, 6);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    bodyScroll->setWidget(body);
    // Stretch 1 gives the scroll area all the height left between the title strip and the status
    // row.
    outer->addWidget(bodyScroll, 1);
    return grid;
}

// ---- Left column: branches and functions ------------------------------------

void MainWindowUi::buildLeftColumn(QWidget* body, QGridLayout* grid) {
    // The left column takes grid cell (0,0); its three groups are stacked from top to bottom.
    auto* left = new QWidget(body);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    buildBranches(left, leftColumn);
    buildFunctions(left, leftColumn);
    buildOasisGroup(left, leftColumn);
    grid->addWidget(left, 0, 0);
}

void MainWindowUi::buildBranches(QWidget* left, QVBoxLayout* leftColumn) {
    auto* branches = new QGroupBox(QStringLiteral("Filialen"), left);
    auto* branchesBox = new QVBoxLayout(branches);
    // Fills licsModel through the reference; the branch entries are shown one per row.
    lics = listView(branches, "lics", licsModel);
    lics->setToolTip(QStringLiteral("Filiale wählen (F5: gewählte Filiale neu laden)"));
    // The delegate is parented to lics, so it is deleted with the view.
    lics->setItemDelegate(new BranchEntryDelegate(lics));
    branchesBox->addWidget(lics);
    leftColumn->addWidget(branches, 1);
}

void MainWindowUi::buildFunctions(QWidget* left, QVBoxLayout* leftColumn) {
    auto* functions = new QGroupBox(QStringLiteral("Verwaltung"), left);
    auto* functionsBox = new QVBoxLayout(functions);
    // The ampersand makes the letter after it the Alt shortcut; "Einstellun&gen" gives Alt+G, as
    // the tooltip says.
    Settings = makeButton(functions, "Settings", QStringLiteral("Filial Einstellun&gen"));
    Settings->setToolTip(QStringLiteral("Filial Einstellungen (Alt+G)"));
    Settings2 = makeButton(functions, "Settings2", QStringLiteral("&Main"));
    Settings2->setToolTip(QStringLiteral("Einstellungen - Main System (Alt+M)"));
    MessCenter = makeButton(functions, "MessCenter", QStringLiteral("Message - Center"));
    Command13 = makeButton(functions, "Command13", QStringLiteral("Sperrliste aller Filialen dru&cken"));
    Command13->setToolTip(QStringLiteral("Sperrliste aller Filialen drucken (Alt+C)"));
    Aenderungsprotokoll = makeButton(functions, "Aenderungsprotokoll", QStringLiteral("Änderungsprotokoll"));
    Aenderungsprotokoll->setToolTip(QStringLiteral("Wer hat wann welche Sperre eingetragen oder aufgehoben"));
    // All five administration buttons are added hidden; the group box itself stays visible, and
    // the window shows the buttons later.
    for (QPushButton* b : {Settings, Settings2, MessCenter, Command13, Aenderungsprotokoll}) {
        functionsBox->addWidget(b);
        b->hide();
    }
    leftColumn->addWidget(functions);
}

void MainWindowUi::buildOasisGroup(QWidget* left, QVBoxLayout* leftColumn) {
    // The group stays visible while its three controls start hidden.
    oasisGroup = new QGroupBox(QStringLiteral("OASIS"), left);
    auto* oasisBox = new QVBoxLayout(oasisGroup);
    Command6 = makeButton(oasisGroup, "Command6", QStringLiteral("&OASIS Web LOGIN"));
    Command6->setToolTip(QStringLiteral("OASIS Web LOGIN (Alt+O)"));
    oasisBox->addWidget(Command6);
    auto* pickerRow = new QHBoxLayout;
    OASISauswahl_1 = named(new QComboBox(oasisGroup), "OASISauswahl_1");
    // The placeholder shows while no entry of the combo box is chosen.
    OASISauswahl_1->setPlaceholderText(QStringLiteral("- Auswahl -"));
    OASISauswahl_1->setToolTip(QStringLiteral("Lokaler OASIS Login"));
    OASISauswahl0 = makeButton(oasisGroup, "OASISauswahl0", QStringLiteral("Standard"));
    OASISauswahl0->setToolTip(QStringLiteral("Zurück zum Standard - OASIS Login"));
    pickerRow->addWidget(OASISauswahl_1, 1);
    pickerRow->addWidget(OASISauswahl0);
    oasisBox->addLayout(pickerRow);
    Command6->hide();
    OASISauswahl_1->hide();
    OASISauswahl0->hide();
    leftColumn->addWidget(oasisGroup);
}

// ---- Middle column: branch caption, search, result area ----------------------

void MainWindowUi::buildMiddleColumn(QWidget* body, QGridLayout* grid) {
    auto* middle = new QWidget(body);
    auto* middleColumn = new QVBoxLayout(middle);
    middleColumn->setContentsMargins(0, 0, 0, 0);
    buildSearch(middle, middleColumn);
    buildResultArea(middle, middleColumn);
    grid->addWidget(middle, 0, 1);
}

void MainWindowUi::buildSearch(QWidget* middle, QVBoxLayout* middleColumn) {
    auto* branchHeader = new QHBoxLayout;
    branchHeader->addWidget(captionLabel(middle, QStringLiteral("Filiale:")));
    Licname = named(new QLabel(middle), "Licname");
    Licname->setFont(scaledFont(Licname->font(), 1.25, true));
    // The branch name can be selected with the mouse and copied.
    Licname->setTextInteractionFlags(Qt::TextSelectableByMouse);
    branchHeader->addWidget(Licname, 1);
    middleColumn->addLayout(branchHeader);

    searchGroup = new QGroupBox(QStringLiteral("Spieler suchen"), middle);
    auto* searchBox = new QGridLayout(searchGroup);
    suchfeld = named(new QLineEdit(searchGroup), "suchfeld");
    suchen = makeButton(searchGroup, "suchen", QStringLiteral("&Suchen"));
    suchen->setToolTip(QStringLiteral("Suchen (Alt+S oder Enter im Suchfeld; F3 oder Strg+F: ins Suchfeld)"));
    // Not a default button; Enter in suchfeld is taken up on its own path (suchfeld_Enter in the
    // window).
    suchen->setDefault(false);
    nextsearch = makeButton(searchGroup, "nextsearch", QStringLiteral("In &allen Filialen suchen"));
    nextsearch->setToolTip(QStringLiteral("In allen Filialen suchen (Alt+A)"));
    weitersuchen = makeButton(searchGroup, "weitersuchen", QStringLiteral("&weiter suchen"));
    weitersuchen->setToolTip(QStringLiteral("In den weiteren Filialen suchen (Alt+W)"));
    // suchfeld spans the first two columns, with suchen beside it; the two all-branch buttons sit
    // under it, each at half width by the equal stretch of columns 0 and 1.
    searchBox->addWidget(suchfeld, 0, 0, 1, 2);
    searchBox->addWidget(suchen, 0, 2);
    searchBox->addWidget(nextsearch, 1, 0);
    searchBox->addWidget(weitersuchen, 1, 1);
    searchBox->setColumnStretch(0, 1);
    searchBox->setColumnStretch(1, 1);
    nextsearch->hide();
    weitersuchen->hide();
    middleColumn->addWidget(searchGroup);
}

void MainWindowUi::buildResultArea(QWidget* middle, QVBoxLayout* middleColumn) {
    auto* results = new QGroupBox(QStringLiteral("Spieler der Filiale"), middle);
    auto* resultsBox = new QVBoxLayout(results);
    auto* resultArea = new QGridLayout;
    // Ergebnisse, sperrlist and GBild are all placed in cell (0,0) of resultArea, so they lie on
    // top of each other and the window shows one at a time.
    Ergebnisse = listView(results, "Ergebnisse", ergebnisseModel);
    Ergebnisse->setItemDelegate(new ResultEntryDelegate(Ergebnisse));
    sperrlist = listView(results, "sperrlist", sperrlistModel);
    GBild = named(new QLabel(results), "GBild");
    GBild->setAlignment(Qt::AlignCenter);
    // Size policy Ignored and a 1x1 minimum keep a large picture from growing the layout; the
    // label gets whatever room the cell has, and the window scales the picture to it.
    GBild->setMinimumSize(1, 1);
    GBild->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    resultArea->addWidget(Ergebnisse, 0, 0);
    resultArea->addWidget(sperrlist, 0, 0);
    resultArea->addWidget(GBild, 0, 0);
    // Keeps its place while all three are hidden.
    resultArea->setRowMinimumHeight(0, 120);
    Ergebnisse->hide();
    sperrlist->hide();
    GBild->hide();
    // The area keeps its room when all three are hidden, so the buttons under it
    // stay where they are.
    QSizePolicy keepRoom = Ergebnisse->sizePolicy();
    // Setting this on Ergebnisse alone is enough, since the three widgets share one cell and one
    // retained size holds it.
    keepRoom.setRetainSizeWhenHidden(true);
    Ergebnisse->setSizePolicy(keepRoom);
    resultsBox->addLayout(resultArea, 1);
    buildListButtons(results, resultsBox);
    middleColumn->addWidget(results, 1);
}

// The buttons of the branch keep their places whichever of them shows.
void MainWindowUi::buildListButtons(QGroupBox* results, QVBoxLayout* resultsBox) {
    auto* listButtons = new QHBoxLayout;
    Sperrliste = makeButton(results, "Sperrliste", QStringLiteral("Sperrliste F&iliale"));
    Sperrliste->setToolTip(QStringLiteral("Sperrliste der Filiale zeigen (Alt+I)"));
    Print2 = makeButton(results, "Print2", QStringLiteral("Sperrliste &drucken"));
    Print2->setToolTip(QStringLiteral("Sperrliste der Filiale drucken (Alt+D)"));
    logs = makeButton(results, "logs", QStringLiteral("A&uswertungen-Logfile"));
    logs->setToolTip(QStringLiteral("Auswertungen-Logfile der Filiale (Alt+U)"));
    for (QPushButton* b : {Sperrliste, Print2, logs}) {
        QSizePolicy policy = b->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        b->setSizePolicy(policy);
    }
    listButtons->addWidget(Sperrliste);
    listButtons->addWidget(Print2);
    // The stretch pushes logs to the right edge, away from the two block-list buttons.
    listButtons->addStretch(1);
    listButtons->addWidget(logs);
    Sperrliste->hide();
    Print2->hide();
    logs->hide();
    resultsBox->addLayout(listButtons);
}

// ---- Block panel over the search and result area ------------------------------

void MainWindowUi::buildBlockPanel(QWidget* body, QGridLayout* grid) {
    QVBoxLayout* blockBox = nullptr;
    // The block panel is built on the body and placed in cell (0,1), the cell of the middle
    // column, so when shown it covers the search and result area.
    Sperren = overlayPanel(body, "Sperren", QStringLiteral("Hausverbot - Spielersperre"), blockBox);
    buildBlockKinds(blockBox);
    buildBlockDuration(blockBox);
    buildBlockReason(blockBox);
    buildBlockActions(blockBox);
    Sperren->hide();
    grid->addWidget(Sperren, 0, 1);
}

void MainWindowUi::buildBlockKinds(QVBoxLayout* blockBox) {
    auto* kinds = new QGroupBox(QStringLiteral("Art der Sperre"), Sperren);
    auto* kindsBox = new QVBoxLayout(kinds);
    // The group is exclusive, so checking one kind unchecks the others; each button's id in the
    // group is its kind number.
    blockKindGroup = new QButtonGroup(Sperren);
    Option5 = named(new QRadioButton(QStringLiteral("keine Sperre"), kinds), "Option5");
    Option1 = named(new QRadioButton(QStringLiteral("Hausverbot nur für die Filiale wo registriert"), kinds),
                    "Option1");
    Option2 =
        named(new QRadioButton(QStringLiteral("Generelles Hausverbot in allen Filialen"), kinds), "Option2");
    Option3 = named(new QRadioButton(QStringLiteral("Selbstsperre - Firmen Intern"), kinds), "Option3");
    Option4 = named(new QRadioButton(QStringLiteral("Fremdsperre - Firmen Intern"), kinds), "Option4");
    Option6 = named(new QRadioButton(QStringLiteral("Spielpause - selbst ausgesprochen"), kinds), "Option6");
    // The ids do not follow the object names: Option5 is kind 0 (no block), Option1 to Option4 are
    // kinds 1 to 4, and Option6 is kind 5. The same order sets the order of the buttons on the
    // panel, "keine Sperre" on top.
    const std::array<std::pair<QRadioButton*, int>, 6> options{
        {{Option5, 0}, {Option1, 1}, {Option2, 2}, {Option3, 3}, {Option4, 4}, {Option6, 5}}};
    for (const auto& [option, kind] : options) {
        blockKindGroup->addButton(option, kind);
        kindsBox->addWidget(option);
    }
    // A fresh panel starts on kind 0, no block.
    Option5->setChecked(true);
    blockBox->addWidget(kinds);
}

void MainWindowUi::buildBlockDuration(QVBoxLayout* blockBox) {
    auto* duration = new QGroupBox(QStringLiteral("Dauer der internen Sperre / Spielpause"), Sperren);
    auto* durationRow = new QHBoxLayout(duration);
    Dsperre = named(new QCheckBox(QStringLiteral("unbestimmt                  bis"), duration), "Dsperre");
    // The start state is an indefinite duration: the box is checked and the end date is disabled;
    // the box's caption ends in "bis", so the date reads as the end of the block.
    Dsperre->setChecked(true);
    DDatum = named(new QDateEdit(duration), "DDatum");
    DDatum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DDatum->setCalendarPopup(true);
    DDatum->setEnabled(false);
    durationRow->addWidget(Dsperre);
    durationRow->addWidget(DDatum);
    durationRow->addStretch(1);
    blockBox->addWidget(duration);
}

void MainWindowUi::buildBlockReason(QVBoxLayout* blockBox) {
    auto* reason = new QGroupBox(QStringLiteral("Grund der internen Sperre"), Sperren);
    auto* reasonRow = new QHBoxLayout(reason);
    Sperrgrund = named(new QLineEdit(reason), "Sperrgrund");
    reasonRow->addWidget(Sperrgrund, 1);
    sperrgrundCount = named(new QLabel(reason), "sperrgrundCount");
    // The tooltip names the maximum from blockentry::kReasonMaxLength.
    sperrgrundCount->setToolTip(
        QStringLiteral("Benutzte Zeichen von höchstens %1").arg(blockentry::kReasonMaxLength));
    sperrgrundCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for "65/65", so the box does not move while typing.
    sperrgrundCount->setMinimumWidth(
        sperrgrundCount->fontMetrics().horizontalAdvance(QStringLiteral("65/65 ")));
    reasonRow->addWidget(sperrgrundCount);
    // Counts the characters of Sperrgrund as QString size; typing "Betrug" shows 6, a slash and
    // the maximum.
    const auto showCount = [this] {
        sperrgrundCount->setText(
            QStringLiteral("%1/%2").arg(Sperrgrund->text().size()).arg(blockentry::kReasonMaxLength));
    };
    // sperrgrundCount is the connection's context, so the connection ends when the label is
    // deleted.
    QObject::connect(Sperrgrund, &QLineEdit::textChanged, sperrgrundCount, showCount);
    // Called once by hand so the label already shows zero of the maximum before any typing.
    showCount();
    blockBox->addWidget(reason);
}

void MainWindowUi::buildBlockActions(QVBoxLayout* blockBox) {
    auto* note = new QLabel(QStringLiteral("Eine evtl. vorhandene Sperre in der Landes-Sperrdatei wird nicht "
                                           "aufgehoben. Aufhebung gilt nur für Firemeninterne-Sperrungen."),
                            Sperren);
    note->setWordWrap(true);
    blockBox->addWidget(note);

    auto* actions = new QHBoxLayout;
    // The member is blockCommand2 but its object name is "Command2"; a lookup by object name must
    // use the latter.
    blockCommand2 = makeButton(Sperren, "Command2", QStringLiteral("Sperre eintragen"));
    // Command7 has no caption and a fixed width of 48; Label68 stands right of it in the row.
    Command7 = makeButton(Sperren, "Command7", QString());
    Command7->setFixedWidth(48);
    Label68 = named(new QLabel(QStringLiteral("Sperre in OASIS eintragen"), Sperren), "Label68");
    // PictureBox shows the close symbol; the stretch before it puts it at the right end of the
    // row.
    Picture6 = new PictureBox(PictureBox::Symbol::Close, Sperren);
    Picture6->setObjectName(QStringLiteral("Picture6"));
    actions->addWidget(blockCommand2);
    actions->addSpacing(16);
    actions->addWidget(Command7);
    actions->addWidget(Label68);
    actions->addStretch(1);
    actions->addWidget(Picture6);
    blockBox->addLayout(actions);
    // The final stretch keeps the panel's content at the top when the panel is taller than it.
    blockBox->addStretch(1);
}

// ---- Right column: record editor and admission -----------------------------

void MainWindowUi::buildRightColumn(QWidget* body, QGridLayout* grid) {
    auto* right = new QWidget(body);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    buildRecordForm(right, rightColumn);
    buildDecision(right, rightColumn);
    buildEditButtons(right, rightColumn);
    rightColumn->addStretch(1);
    grid->addWidget(right, 0, 2);
}

void MainWindowUi::buildRecordForm(QWidget* right, QVBoxLayout* rightColumn) {
    recordGroup = new QGroupBox(QStringLiteral("Spielerdaten"), right);
    auto* form = new QGridLayout(recordGroup);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(2);
    // All sixteen fields are made, named datarecord_0 to datarecord_15; only eleven of them are
    // placed in the form below.
    for (int i = 0; i < 16; ++i) {
        datarecord[size_t(i)] = new QLineEdit(recordGroup);
        datarecord[size_t(i)]->setObjectName(QStringLiteral("datarecord_%1").arg(i));
    }
    // Field number, row and column (of four) and column span, label above the box.
    struct Place {
        int field, row, column, span;
    };
    // In the order Enter and Tab move through: nickname, family name, first names,
    // birth date, birthplace, birth name, town, street, house number, postcode, phone.
    const std::array<Place, 11> places{{{4, 0, 0, 2},
                                        {1, 0, 2, 2},
                                        {2, 2, 0, 2},
                                        {5, 2, 2, 2},
                                        {6, 4, 0, 2},
                                        {3, 4, 2, 2},
                                        {8, 6, 0, 2},
                                        {9, 6, 2, 2},
                                        {11, 8, 0, 1},
                                        {7, 8, 1, 1},
                                        {10, 10, 0, 4}}};
    // Each place takes two grid rows, the caption at p.row and the box at p.row + 1; for {10, 10,
    // 0, 4} the phone caption is in row 10 and its box in row 11, across all four columns.
    for (const Place& p : places) {
        QLabel* label = captionLabel(recordGroup, recordFieldCaption(p.field));
        label->setObjectName(QStringLiteral("datarecordLabel_%1").arg(p.field));
        label->setBuddy(datarecord[size_t(p.field)]);
        // Only the eleven placed fields get an entry in datarecordLabel.
        datarecordLabel[size_t(p.field)] = label;
        form->addWidget(label, p.row, p.column, 1, p.span);
        form->addWidget(datarecord[size_t(p.field)], p.row + 1, p.column, 1, p.span);
    }
    // Fields 0, 12, 13, 14 and 15 are children of recordGroup but belong to no layout; hiding them
    // keeps them from being drawn at the group's top left corner.
    for (int hidden : {0, 12, 13, 14, 15})
        datarecord[size_t(hidden)]->hide();
    datarecord[5]->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));

    // The caption is the same as field 12's; the visible control for the document is the Dokument
    // combo box, while field 12 stays hidden.
    form->addWidget(captionLabel(recordGroup, QStringLiteral("Ausweisdokument")), 12, 0, 1, 2);
    Dokument = named(new QComboBox(recordGroup), "Dokument");
    form->addWidget(Dokument, 13, 0, 1, 2);
    regseitt = named(new QLabel(QStringLiteral("registriert seit:"), recordGroup), "regseitt");
    regseit = named(new QLabel(recordGroup), "regseit");
    regseit->setFont(scaledFont(regseit->font(), 1.0, true));
    auto* registered = new QHBoxLayout;
    registered->addWidget(regseitt);
    registered->addWidget(regseit);
    registered->addStretch(1);
    form->addLayout(registered, 13, 2, 1, 2);
    // Only the caption is hidden here; regseit starts with no text, so the row shows nothing.
    regseitt->hide();
    form->setRowMinimumHeight(14, 6);
    // Four equal columns make span 1 a quarter and span 2 a half of the form's width.
    for (int c = 0; c < 4; ++c)
        form->setColumnStretch(c, 1);
    rightColumn->addWidget(recordGroup);
}

// Admission decision: both texts share one place.
void MainWindowUi::buildDecision(QWidget* right, QVBoxLayout* rightColumn) {
    auto* decision = new QGridLayout;
    TextOK = named(new QLabel(right), "TextOK");
    TextNO = named(new QLabel(right), "TextNO");
    for (QLabel* text : {TextOK, TextNO}) {
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setFont(scaledFont(text->font(), 1.45, true));
        text->setMargin(8);
        text->setAutoFillBackground(true);
        // Both admission texts go into cell (0,0) of the decision grid and start hidden.
        decision->addWidget(text, 0, 0);
        text->hide();
    }
    // TextOK is white on green and TextNO white on red.
    TextOK->setStyleSheet(QStringLiteral("color: white; background: #1e8c3a; border-radius: 4px;"));
    TextNO->setStyleSheet(QStringLiteral("color: white; background: #c0272d; border-radius: 4px;"));
    sperreAbgelaufen = named(new QLabel(right), "sperreAbgelaufen");
    datenStand = named(new QLabel(right), "datenStand");
    for (QLabel* note : {sperreAbgelaufen, datenStand}) {
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        note->setFont(scaledFont(note->font(), 1.1, true));
        note->hide();
    }
    sperreAbgelaufen->setStyleSheet(QStringLiteral("color: #7a4b00; background: #fff3cd; padding: 4px;"));
    datenStand->setStyleSheet(QStringLiteral("color: #7a1f1f; background: #fde2e2; padding: 4px;"));
    // The two notes sit below the admission text in rows 1 and 2 of the same grid, each starting
    // hidden.
    decision->addWidget(sperreAbgelaufen, 1, 0);
    decision->addWidget(datenStand, 2, 0);
    rightColumn->addLayout(decision);
}

void MainWindowUi::buildEditButtons(QWidget* right, QVBoxLayout* rightColumn) {
    auto* editButtons = new QGridLayout;
    SaveDatensatzN = makeButton(right, "SaveDatensatzN", QStringLiteral("S&peichern"));
    SaveDatensatzN->setToolTip(QStringLiteral("Neuen Gast speichern (Alt+P)"));
    changedata = makeButton(right, "changedata", QStringLiteral("Ä&ndern"));
    changedata->setToolTip(QStringLiteral("Gast ändern (Alt+N)"));
    deleteDatensatz = makeButton(right, "deleteDatensatz", QStringLiteral("&Löschen"));
    deleteDatensatz->setToolTip(QStringLiteral("Gast löschen (Alt+L)"));
    sperr_butt = makeButton(right, "sperr_butt", QStringLiteral("Sperr&en"));
    sperr_butt->setToolTip(QStringLiteral("Sperre eintragen oder aufheben (Alt+E)"));
    Command15 = makeButton(right, "Command15", QStringLiteral("Prü&fung"));
    Command15->setToolTip(QStringLiteral("OASIS Abfrage (Alt+F)"));
    CheckIt = makeButton(right, "CheckIt", QStringLiteral("Abfrage starten"));
    chip_save_1 = makeButton(right, "chip_save_1", QStringLiteral("Chipkarte löschen"));
    guestJournal = makeButton(right, "guestJournal", QStringLiteral("Verlauf"));
    guestJournal->setToolTip(QStringLiteral("Änderungsprotokoll dieses Gastes"));
    Auskunft = makeButton(right, "Auskunft", QStringLiteral("Auskunft erstellen"));
    Auskunft->setToolTip(QStringLiteral("Alles, was über diesen Gast gespeichert ist, als Bericht"));
    // "Speichern" and "Ändern" share one place and are never shown together.
    editButtons->addWidget(SaveDatensatzN, 0, 0);
    // changedata takes the cell of SaveDatensatzN, so which of the two shows decides what that
    // place does.
    editButtons->addWidget(changedata, 0, 0);
    editButtons->addWidget(deleteDatensatz, 0, 1);
    editButtons->addWidget(sperr_butt, 0, 2);
    editButtons->addWidget(Command15, 0, 3);
    editButtons->addWidget(chip_save_1, 0, 4);
    editButtons->addWidget(CheckIt, 0, 5);
    editButtons->addWidget(guestJournal, 1, 0);
    // Auskunft spans columns 1 and 2 of the second row, under deleteDatensatz and sperr_butt.
    editButtons->addWidget(Auskunft, 1, 1, 1, 2);
    for (int c = 0; c < 6; ++c)
        editButtons->setColumnStretch(c, 1);
    // All nine buttons start hidden; the window shows those that fit the form's guest.
    for (QPushButton* b : {SaveDatensatzN, changedata, deleteDatensatz, sperr_butt, Command15, CheckIt,
                           chip_save_1, guestJournal, Auskunft})
        b->hide();
    rightColumn->addLayout(editButtons);
}

// ---- Settings panels, laid over the search and editor area ------------------

void MainWindowUi::buildSettingsPanels(QWidget* body, QGridLayout* grid) {
    headOfficePanel = new HeadOfficePanel(body);
    // setuppic2 and headOfficePanel point to the same panel, and pwdm to GpicP alias fields the
    // panel itself creates.
    setuppic2 = headOfficePanel;
    pwdm = headOfficePanel->pwdm;
    pwds = headOfficePanel->pwds;
    pwdd = headOfficePanel->pwdd;
    OASISseite = headOfficePanel->OASISseite;
    OASISB = headOfficePanel->OASISB;
    OASISBN = headOfficePanel->OASISBN;
    OASISP = headOfficePanel->OASISP;
    GpicP = headOfficePanel->GpicP;
    setuppic2->hide();
    // The panel spans columns 1 and 2, laid over both the search area and the record editor; it is
    // built after them and so is drawn above them.
    grid->addWidget(setuppic2, 0, 1, 1, 2);

    branchPanel = new BranchSettingsPanel(body);
    // setuppic aliases branchPanel, and List2, list2Model and flizenz are that panel's own fields.
    setuppic = branchPanel;
    List2 = branchPanel->List2;
    list2Model = branchPanel->list2Model;
    flizenz = branchPanel->flizenz;
    setuppic->hide();
    grid->addWidget(setuppic, 0, 1, 1, 2);

    // Extra width is shared among the left, middle and right columns in the proportion 3 to 5 to
    // 6.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 5);
    grid->setColumnStretch(2, 6);
    // The branch column never narrows below 240 pixels.
    grid->setColumnMinimumWidth(0, 240);
}

// ---- Status line ---------------------------------------------------------------

void MainWindowUi::buildStatusLine(QWidget* window, QVBoxLayout* outer) {
    meldung = named(new QLabel(window), "meldung");
    meldung->setFrameShape(QFrame::StyledPanel);
    meldung->setMinimumHeight(28);
    meldung->setContentsMargins(8, 0, 8, 0);
    meldung->setFont(scaledFont(meldung->font(), 1.05, true));
    // The status line starts out through showStatus with an empty text.
    showStatus(meldung, QString());
    branchProgress = named(new QProgressBar(window), "branchProgress");
    // %v and %m are the value and the maximum, so 3 of 12 branches shows "Filiale 3 von 12".
    branchProgress->setFormat(QStringLiteral("Filiale %v von %m"));
    branchProgress->setTextVisible(true);
    branchProgress->setFixedWidth(260);
    branchProgress->hide();
    serverStatus = named(new QLabel(window), "serverStatus");
    serverStatus->setFrameShape(QFrame::StyledPanel);
    serverStatus->setContentsMargins(8, 0, 8, 0);
    serverStatus->setFont(scaledFont(serverStatus->font(), 1.05, true));
    // White on red, hidden until the window reports the server's state.
    serverStatus->setStyleSheet(QStringLiteral("background: #c0272d; color: white;"));
    serverStatus->hide();
    // The access level granted at the start, for the whole run.
    zugang = named(new QLabel(window), "zugang");
    zugang->setFrameShape(QFrame::StyledPanel);
    zugang->setContentsMargins(8, 0, 8, 0);
    zugang->hide();
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(0);
    // meldung takes all width the three indicators to its right leave free; serverStatus,
    // branchProgress and zugang follow in that order.
    statusRow->addWidget(meldung, 1);
    statusRow->addWidget(serverStatus);
    statusRow->addWidget(branchProgress);
    statusRow->addWidget(zugang);
    // The status row is added after the scroll area, so it stays at the bottom of the window and
    // outside the scrolling body.
    outer->addLayout(statusRow);
}

} // namespace korvalo
