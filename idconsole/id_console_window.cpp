/*
 * Builds the console for branches with ID check in three columns: the branch list, the settings
 * panel of the chosen branch, and the OASIS portal buttons. At construction the branch list is
 * fetched from the data server into a local file, then read from that file into two string models.
 * Choosing a row runs List2_Click, which downloads that branch's settings through m_settings and
 * shows them in the panel. savefiliale_Click turns the panel back into setting writes, stores them
 * locally and uploads them. m_loadFailed, set by every download, is what stops a failed load from
 * being saved.
 */
#include "idconsole/id_console_window.h"

#include "core/cp1252.h"
#include "core/reply_rules.h"
#include "core/server_address.h"
#include "idconsole/id_settings.h"
#include "io/data_server.h"
#include "io/profile_store.h"
#include "oasis/portal_opener.h"
#include "records/branch_registry.h"
#include "records/codec.h"
#include "state/console_state.h"
#include "widgets/dialogs.h"
#include "widgets/password_box.h"
#include "widgets/title_strip.h"
#include "widgets/widget_helpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace korvalo {

namespace {

// The list keeps each branch's full line (postcode---name---key---since) and shows
// postcode and name.
class BranchLineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the shown text changes; the model keeps the full line. A line that parseBranchEntry
    // rejects is shown raw; otherwise the caption is followed by three spaces and the key in
    // parentheses.
    QString displayText(const QVariant& value, const QLocale&) const override {
        const QString line = value.toString();
        const std::optional<BranchEntry> entry = parseBranchEntry(line);
        return entry ? branchCaption(*entry) + QStringLiteral("   (") + entry->key + u')' : line;
    }
};

// A missing or unreadable file gives an empty array, which leaves both lists empty.
QByteArray readBytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

IdConsoleWindow::IdConsoleWindow(const ConsoleContext& context, const ConsoleState& state,
                                 IdConsoleActions actions, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_context(context), m_state(state),
      m_actions(std::move(actions)), m_settings(context.server, context.account, context.folders) {
    setObjectName(QStringLiteral("svr_Main_ID"));
    setWindowTitle(QString::fromUtf16(platform::kConsoleCaption));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* strip = new TitleStrip(this);
    versinfo = strip->versinfo();
    versinfo->setText(m_state.versionLine());
    // The version text is set now and replaced each time ConsoleState emits versionLineChanged.
    connect(&m_state, &ConsoleState::versionLineChanged, versinfo, &QLabel::setText);
    column->addWidget(strip);
    connect(strip->rx(), &PictureBox::clicked, this, [] { Dialogs::endProgram(); });
    connect(strip->down(), &PictureBox::clicked, this, &QWidget::showMinimized);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(24, 16, 24, 24);
    body->setSpacing(24);

    // Left: the branches of the ID variant.
    auto* left = new QVBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Filialen mit Ausweisprüfung"), this);
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    heading->setFont(big);
    left->addWidget(heading);
    list2Model = new QStringListModel(this);
    List2 = named(new QListView(this), "List2");
    List2->setModel(list2Model);
    List2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List2->setSelectionMode(QAbstractItemView::SingleSelection);
    List2->setMinimumWidth(380);
    List2->setItemDelegate(new BranchLineDelegate(List2));
    List2->setAlternatingRowColors(true);
    QFont listFont = List2->font();
    listFont.setPointSizeF(listFont.pointSizeF() * 1.1);
    List2->setFont(listFont);
    left->addWidget(List2, 1);
    // lics gets the same entries as List2 but is hidden and never added to a layout.
    licsModel = new QStringListModel(this);
    auto* lics = named(new QListView(this), "lics");
    lics->setModel(licsModel);
    lics->hide();
    Command4 = named(new QPushButton(QStringLiteral("KORVALO"), this), "Command4");
    Command4->setToolTip(QStringLiteral("Zum Hauptfenster wechseln"));
    left->addWidget(Command4, 0, Qt::AlignLeft);
    body->addLayout(left, 2);

    // Middle: the settings panel of the chosen branch.
    setuppic = named(new QGroupBox(QStringLiteral("Filial Einstellungen"), this), "setuppic");
    auto* panel = new QVBoxLayout(setuppic);
    // The panel starts with the no-branch text and stays hidden until List2_Click shows it for a
    // chosen row.
    fdetails = named(new QLabel(branchtext::noBranch(), setuppic), "fdetails");
    QFont bold = fdetails->font();
    bold.setBold(true);
    fdetails->setFont(bold);
    panel->addWidget(fdetails);
    meldungs = named(new QLabel(setuppic), "meldungs");
    meldungs->setWordWrap(true);
    meldungs->setStyleSheet(QStringLiteral("color: #a01010;"));
    panel->addWidget(meldungs);
    Logfile = named(new QCheckBox(QStringLiteral("Logfile"), setuppic), "Logfile");
    panel->addWidget(Logfile);

    auto* oasis = new QGroupBox(QStringLiteral("Zugangsdaten Benutzer OASIS Abfrage - Filiale"), setuppic);
    auto* grid = new QGridLayout(oasis);
    OASISUser = named(new QLineEdit(oasis), "OASISUser");
    OASISUserNr = named(new QLineEdit(oasis), "OASISUserNr");
    OASISUserNr->setMaximumWidth(70);
    OASISUserNr->setToolTip(QStringLiteral("Benutzernummer"));
    OASISpwd = named(new QLineEdit(oasis), "OASISpwd");
    setPasswordMasking(OASISpwd);
    Command5 = named(new QPushButton(QStringLiteral("abc"), oasis), "Command5");
    Command5->setToolTip(QStringLiteral("Passwort zeigen oder verbergen"));
    OASISSite = named(new QLineEdit(oasis), "OASISSite");
    OASISSite->setToolTip(QStringLiteral("Adresse des OASIS-Portals"));
    Command3 = named(new QPushButton(QStringLiteral(">"), oasis), "Command3");
    Command3->setToolTip(QStringLiteral("Adresse des OASIS-Portals eintragen"));
    for (QPushButton* small : {Command5, Command3})
        small->setFixedWidth(48);
    grid->addWidget(new QLabel(QStringLiteral("Benutzername"), oasis), 0, 0);
    grid->addWidget(OASISUser, 0, 1);
    grid->addWidget(OASISUserNr, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Passwort"), oasis), 1, 0);
    grid->addWidget(OASISpwd, 1, 1);
    grid->addWidget(Command5, 1, 2, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Adresse"), oasis), 2, 0);
    grid->addWidget(OASISSite, 2, 1);
    grid->addWidget(Command3, 2, 2, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    panel->addWidget(oasis);

    WinStart = named(new QCheckBox(QStringLiteral("mit Windows starten"), setuppic), "WinStart");
    FullS = named(new QCheckBox(QStringLiteral("Vollbildmodus"), setuppic), "FullS");
    OASISsofort = named(new QCheckBox(QStringLiteral("Nach Ausweis sofort prüfen"), setuppic), "OASISsofort");
    for (QCheckBox* box : {WinStart, FullS, OASISsofort})
        panel->addWidget(box);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(new QLabel(QStringLiteral("Passwort für Einstellmenü:"), setuppic));
    pwdn1 = named(new QLineEdit(setuppic), "pwdn1");
    setPasswordMasking(pwdn1);
    Command12 = named(new QPushButton(QStringLiteral("abc"), setuppic), "Command12");
    Command12->setFixedWidth(48);
    Command12->setToolTip(QStringLiteral("Passwort zeigen oder verbergen"));
    passwordRow->addWidget(pwdn1, 1);
    passwordRow->addWidget(Command12);
    panel->addLayout(passwordRow);
    savefiliale = named(new QPushButton(QStringLiteral("speichern"), setuppic), "savefiliale");
    panel->addWidget(savefiliale, 0, Qt::AlignRight);
    panel->addStretch(1);
    setuppic->setMaximumWidth(640);
    setuppic->hide();
    auto* middle = new QVBoxLayout;
    middle->addWidget(setuppic);
    middle->addStretch(1);
    body->addLayout(middle, 3);

    // Right: the OASIS portal.
    auto* direct = new QGroupBox(QStringLiteral("OASIS direkt"), this);
    auto* directBox = new QVBoxLayout(direct);
    Command6 = named(new QPushButton(QStringLiteral("OASIS Web LOGIN"), direct), "Command6");
    Command14 = named(new QPushButton(QStringLiteral(" Sperren verwalten"), direct), "Command14");
    for (QPushButton* b : {Command6, Command14}) {
        b->setMinimumHeight(40);
        directBox->addWidget(b);
    }
    auto* right = new QVBoxLayout;
    right->addWidget(direct);
    right->addStretch(1);
    body->addLayout(right, 1);
    column->addLayout(body, 1);

    // Connected only after setModel, because setModel gives the view a new selection model, and a
    // connection to an earlier one would never fire. selectionChanged fires only when the
    // selection really changes.
    connect(List2->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!selected.isEmpty())
                    List2_Click();
            });
    connect(List2, &QListView::clicked, this, [this](const QModelIndex& index) {
        // A click on the branch already chosen loads it again (after an outage).
        if (index.isValid() && index.row() == m_rowSelectedBeforePress)
            List2_Click();
    });
    // The viewport filter records which row was selected before each press. The clicked handler
    // can then tell a click on the row already chosen, where no selectionChanged fires, from one
    // that already ran List2_Click through the selection.
    List2->viewport()->installEventFilter(this);
    connect(savefiliale, &QPushButton::clicked, this, &IdConsoleWindow::savefiliale_Click);
    connect(Command3, &QPushButton::clicked, this, &IdConsoleWindow::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &IdConsoleWindow::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &IdConsoleWindow::Command5_Click);
    connect(Command12, &QPushButton::clicked, this, &IdConsoleWindow::Command12_Click);
    connect(Command6, &QPushButton::clicked, this, &IdConsoleWindow::Command6_Click);
    connect(Command14, &QPushButton::clicked, this, &IdConsoleWindow::Command14_Click);

    placeFullScreenWidth(this);
    // The list is fetched before it is read, so the lists show the fresh reply; without one, the
    // file from the last successful fetch is read.
    Load_BranchListID();
    Read_FilesLics();
}

// The filter sees the press before the viewport handles it, so the selection is still the old one;
// -1 stands for nothing selected and matches no valid row.
bool IdConsoleWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List2->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QModelIndexList selected = List2->selectionModel()->selectedRows();
        m_rowSelectedBeforePress = selected.isEmpty() ? -1 : selected.first().row();
    }
    return QWidget::eventFilter(watched, event);
}

void IdConsoleWindow::Load_BranchListID() {
    const QString file = m_context.folders.flicsBidIni();
    const Reply reply = m_context.server.Get_Text(
        ServerAddress(m_context.account.base).script(u"showflicsID.cgi", m_context.account.id));
    // Only a list replaces the last one: without an answer the lists show what was known.
    if (!reply::isData(reply))
        return;
    // The old file is removed before Save_Reply writes the new reply in its place.
    QFile::remove(file);
    Save_Reply(reply.text, file);
}

void IdConsoleWindow::Read_FilesLics() {
    // The file is decoded from Windows-1252 before branchListEntries splits it, and both models
    // receive the same entries.
    const QStringList entries = branchListEntries(fromCp1252(readBytes(m_context.folders.flicsBidIni())));
    list2Model->setStringList(entries);
    licsModel->setStringList(entries);
}

QString IdConsoleWindow::chosenKey() const {
    const QModelIndexList chosen = List2->selectionModel()->selectedRows();
    if (chosen.isEmpty())
        return {};
    // EditRole gives the stored line, not the delegate's text. The key is the third "---" field,
    // so "p---n---k---s" gives "k". value(2) yields an empty string for a line with fewer than
    // three fields, which savefiliale_Click treats as no branch chosen.
    return chosen.first().data(Qt::EditRole).toString().split(QStringLiteral("---")).value(2);
}

void IdConsoleWindow::List2_Click() {
    const QModelIndexList chosen = List2->selectionModel()->selectedRows();
    if (chosen.isEmpty())
        return;
    const QStringList fields = chosen.first().data(Qt::EditRole).toString().split(QStringLiteral("---"));
    // Shows the first three fields joined by three spaces; a shorter line shows what it has.
    fdetails->setText(fields.mid(0, 3).join(QStringLiteral("   ")));
    meldungs->setText(branchtext::loading());
    // repaint paints the loading text at once, because the download then runs inside this same
    // call before the event loop can paint.
    meldungs->repaint();
    setuppic->show();
    Read_FilialIniID();
    // The message is cleared after a load that did not fail; the NoFile and Empty cases report
    // through their own dialogs instead.
    meldungs->setText(m_loadFailed ? branchtext::notLoaded() : QString());
}

void IdConsoleWindow::Read_FilialIniID() {
    const BranchSettingsService::Download loaded = m_settings.download(chosenKey());
    // Without a completed answer this branch's settings are unknown: the panel still
    // holds another branch's values, which must not be saved as this branch's.
    m_loadFailed = loaded == BranchSettingsService::Download::Failed;
    // Without a file, or with an empty one, the panel keeps the values it showed;
    // saving then creates the chosen branch's file from them.
    switch (loaded) {
    case BranchSettingsService::Download::Loaded:
        Show_FilialIniID();
        break;
    case BranchSettingsService::Download::NoFile:
        Dialogs::information(this, branchtext::hint(), branchtext::noConfiguration());
        break;
    case BranchSettingsService::Download::Empty:
        Dialogs::error(this, branchtext::errorTitle(), branchtext::emptyConfiguration());
        break;
    case BranchSettingsService::Download::Failed:
        break;
    }
}

void IdConsoleWindow::Show_FilialIniID() {
    const QString file = m_settings.localFile();
    // Every value comes from the "clients" section of the downloaded local file, with the fallback
    // given when a key is missing.
    auto read = [&file](const char* key, const char* fallback) {
        return ProfileStore::Read_Profile(file, QStringLiteral("clients"), QString::fromLatin1(key),
                                          QString::fromLatin1(fallback));
    };
    // An empty stored value stays empty rather than being decoded, so an unset password shows as
    // an empty box. The Setting codes select how each value is decoded.
    auto decoded = [](int code, const QString& value) {
        return value.isEmpty() ? QString() : Decode_Setting(code, value);
    };
    Logfile->setChecked(isCheckedValue(read("LOG", "0")));
    OASISUser->setText(decoded(SettingBranchOasisUser, read("OASISUser", "")));
    OASISpwd->setText(decoded(SettingBranchOasisPassword, read("OASISpwd", "")));
    // A missing user number shows as "001".
    OASISUserNr->setText(read("OASISUserNr", "001"));
    OASISSite->setText(read("OASISSite", ""));
    WinStart->setChecked(isCheckedValue(read("win", "0")));
    FullS->setChecked(isCheckedValue(read("FullS", "0")));
    OASISsofort->setChecked(isCheckedValue(read("OASISs", "0")));
    pwdn1->setText(decoded(SettingBranchMenuPassword, read("pass", "")));
}

void IdConsoleWindow::savefiliale_Click() {
    const QString key = chosenKey();
    // Both guards run before any widget is read, so nothing is stored or uploaded without a chosen
    // key or after a failed load.
    if (key.isEmpty()) {
        Dialogs::information(this, branchtext::hint(), branchtext::chooseBranch());
        return;
    }
    if (m_loadFailed) {
        Dialogs::information(this, branchtext::hint(), branchtext::notSavedUnloaded());
        return;
    }
    IdPanelValues v;
    v.logFile = Logfile->isChecked();
    v.oasisUser = OASISUser->text();
    v.oasisPassword = OASISpwd->text();
    v.oasisUserNr = OASISUserNr->text();
    v.oasisSite = OASISSite->text();
    v.oasisAtOnce = OASISsofort->isChecked();
    v.fullScreen = FullS->isChecked();
    v.startWithWindows = WinStart->isChecked();
    v.menuPassword = pwdn1->text();
    // idSettingWrites turns the panel values into writes using m_context.keys. refusal returns a
    // message when the writes may not be stored, and in that case nothing is written locally or
    // uploaded.
    const QList<SettingWrite> writes = idSettingWrites(v, m_context.keys);
    if (const std::optional<QString> refusal = BranchSettingsService::refusal(writes)) {
        Dialogs::information(this, branchtext::hint(), *refusal);
        return;
    }
    // The log key goes out spelled "log", whatever the downloaded file called it.
    m_settings.storeLocally(writes, u"log");
    // The local file is already written before the upload, so it keeps the new values even when
    // the upload does not report Done; any other outcome shows the upload error.
    if (m_settings.upload(key) == reply::WriteOutcome::Done)
        Dialogs::information(this, branchtext::hint(), branchtext::uploaded());
    else
        Dialogs::error(this, branchtext::errorTitle(), branchtext::uploadFailed());
}

void IdConsoleWindow::Command3_Click() {
    const QString address = ProfileStore::Read_Profile(
        m_context.folders.accountIni(), QStringLiteral("oasis"), QStringLiteral("portal"), QString());
    // A blank address leaves OASISSite unchanged and tells where the address is set; otherwise the
    // trimmed address is put in the box.
    if (address.trimmed().isEmpty()) {
        Dialogs::information(this, branchtext::hint(),
                             QStringLiteral("Die Adresse des OASIS-Portals ist nicht eingerichtet "
                                            "(account.ini, Abschnitt [oasis], Schlüssel portal)."));
        return;
    }
    OASISSite->setText(address.trimmed());
}

void IdConsoleWindow::Command4_Click() {
    // BID=0 is written before the main window is shown, even when showMainWindow is unset. The
    // window is then hidden, not closed, because closing ends the program.
    ProfileStore::Write_Profile(m_context.folders.svrIni(), QStringLiteral("start"), QStringLiteral("BID"),
                                QStringLiteral("0"));
    if (m_actions.showMainWindow)
        m_actions.showMainWindow();
    hide();
}

// Each toggle button acts only on its own password box.
void IdConsoleWindow::Command5_Click() {
    togglePasswordMasking({OASISpwd}, Command5);
}

void IdConsoleWindow::Command12_Click() {
    togglePasswordMasking({pwdn1}, Command12);
}

void IdConsoleWindow::Command6_Click() {
    openPortalWindow(false);
}

void IdConsoleWindow::Command14_Click() {
    openPortalWindow(true);
}

// Command6 opens the portal with manageBlocks false, and Command14 with it true; both pass the
// context's folders and the OASIS access held by ConsoleState.
void IdConsoleWindow::openPortalWindow(bool manageBlocks) {
    openPortal(this, m_context.folders, PortalRequest{m_state.oasisAccess(), manageBlocks});
}

// Closing this window ends the whole program, unlike Command4_Click, which only hides it.
void IdConsoleWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    Dialogs::endProgram();
}

} // namespace korvalo
