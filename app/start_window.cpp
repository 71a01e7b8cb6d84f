/*
 * The start window of the console: it claims the single instance, empties the temp folder, makes
 * sure an account exists, checks for an update and then offers either a download or a login.
 * Form_Load must run after construction, and showUpdateState decides which of the initially hidden
 * controls appear. Logging in builds the main window and the ID console once and hides this
 * window. The download path fetches an update runner, starts it with environment variables naming
 * the data folder, instance and program folder, and ends the program with kExitForUpdate.
 */
#include "app/start_window.h"

#include "app/account_setup_dialog.h"
#include "app/console_root.h"
#include "app/main_window.h"
#include "idconsole/id_console_window.h"
#include "io/profile_store.h"
#include "oasis/oasis_map_fetch.h"
#include "platform/programs.h"
#include "platform/user_name.h"
#include "platform/virtual_store.h"
#include "records/record_editor.h"
#include "updater/install.h"
#include "widgets/dialogs.h"
#include "widgets/title_strip.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace korvalo {

// Status label, version label, download button and "Login ohne Download" start hidden, so only the
// login button shows until showUpdateState has run.
StartWindow::StartWindow(const ConsoleContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_context(context),
      m_instance(context.instanceName) {
    setObjectName(QStringLiteral("start"));
    setWindowTitle(QString::fromUtf16(platform::kConsoleCaption));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xe4, 0xea, 0xf2));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_titleStrip = new TitleStrip(this, false);
    m_titleStrip->versinfo()->setText(versionLine());
    column->addWidget(m_titleStrip);
    // Clicking the title strip's rx picture ends the whole program, not just this window.
    connect(m_titleStrip->rx(), &PictureBox::clicked, this, [] { Dialogs::endProgram(); });
    column->addStretch(1);

    m_picture1 = new QFrame(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->setFixedWidth(440);
    m_picture1->setFrameShape(QFrame::StyledPanel);
    m_picture1->setAutoFillBackground(true);
    QPalette card = m_picture1->palette();
    card.setColor(QPalette::Window, Qt::white);
    m_picture1->setPalette(card);
    auto* panel = new QVBoxLayout(m_picture1);
    panel->setContentsMargins(28, 24, 28, 24);
    panel->setSpacing(10);

    auto* product = new QLabel(QStringLiteral("KORVALO"), m_picture1);
    QFont big = product->font();
    big.setPointSizeF(big.pointSizeF() * 2.6);
    big.setBold(true);
    product->setFont(big);
    product->setStyleSheet(QStringLiteral("color: #1f3a5f;"));
    panel->addWidget(product, 0, Qt::AlignHCenter);
    auto* subtitle = new QLabel(QStringLiteral("Spielerschutz - Main System"), m_picture1);
    QFont sub = subtitle->font();
    sub.setPointSizeF(sub.pointSizeF() * 1.2);
    subtitle->setFont(sub);
    panel->addWidget(subtitle, 0, Qt::AlignHCenter);
    panel->addSpacing(12);

    m_lookup = new QLabel(m_picture1);
    m_lookup->setObjectName(QStringLiteral("lookup"));
    m_lookup->setAlignment(Qt::AlignCenter);
    QFont lookupFont = m_lookup->font();
    lookupFont.setBold(true);
    m_lookup->setFont(lookupFont);
    m_lookup->hide();
    panel->addWidget(m_lookup);
    m_vers = new QLabel(m_picture1);
    m_vers->setObjectName(QStringLiteral("vers"));
    m_vers->setAlignment(Qt::AlignCenter);
    m_vers->hide();
    panel->addWidget(m_vers);

    m_command1 = new QPushButton(QStringLiteral("     Login"), m_picture1);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setMinimumHeight(36);
    m_command1->setDefault(true);
    connect(m_command1, &QPushButton::clicked, this, &StartWindow::Command1_Click);
    panel->addWidget(m_command1);
    m_updown = new QPushButton(QStringLiteral("Download"), m_picture1);
    m_updown->setObjectName(QStringLiteral("updown"));
    // The offered update is the first choice, as large as the login button.
    m_updown->setMinimumHeight(36);
    m_updown->hide();
    connect(m_updown, &QPushButton::clicked, this, &StartWindow::updown_Click);
    panel->addWidget(m_updown);
    m_command2 = new QPushButton(QStringLiteral(" Login ohne Download"), m_picture1);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setMinimumHeight(30);
    m_command2->hide();
    connect(m_command2, &QPushButton::clicked, this, &StartWindow::Command2_Click);
    panel->addWidget(m_command2);

    // Bvers and Username are never added to the layout; they only hold text, and the version tag
    // in Bvers is what Check_update and Download_Update are given.
    m_bvers = new QLabel(QString::fromUtf16(kVersionTag), m_picture1);
    m_bvers->setObjectName(QStringLiteral("Bvers"));
    m_bvers->hide();
    m_username = new QLabel(m_picture1);
    m_username->setObjectName(QStringLiteral("Username"));
    m_username->hide();

    column->addWidget(m_picture1, 0, Qt::AlignHCenter);
    column->addStretch(2);
}

StartWindow::~StartWindow() = default;

QString StartWindow::versionLine() {
    return QStringLiteral("Version 4.2.1 - KORVALO Spielerschutz Main System");
}

// Returns false when another console already holds the instance or when account setup is
// cancelled; in both cases endProgram has already been called.
bool StartWindow::Form_Load() {
    if (!m_instance.claim()) {
        // The running console comes to the front instead.
        m_foundRunning = platform::raiseRunningConsole(m_instance.name());
        Dialogs::endProgram();
        return false;
    }
    m_instance.setRaiseHandler([this] { bringToFront(); });

    const QString temp = m_context.folders.tempFolder();
    // Checked before removal, so the settle pause only happens when there was something to delete.
    const bool deleting = !platform::filesIn(temp).isEmpty();
    m_file1 = platform::removeFilesIn(temp);
    // The pause gives the system time to let go of what was deleted; with nothing
    // deleted there is nothing to wait for.
    if (deleting && m_context.tempSettleMs > 0)
        QThread::msleep(static_cast<unsigned long>(m_context.tempSettleMs));
    // m_file1 ends up as the files that survived removal; updown_Click later tries to delete these
    // again through Clear_temp.
    m_file1 = platform::filesIn(temp);

    makePrivateFolder(m_context.folders.root());
    placeFullScreenWidth(this);

    const QString user = platform::getUserName();
    m_username->setText(user);
    if (m_context.usersRoot.isEmpty())
        platform::Clear_VirtualStore(user);
    else
        platform::Clear_VirtualStore(m_context.usersRoot, user);

    if (!ensureAccount())
        return false;

    // A package-managed install skips the server check entirely; only the Current and
    // PackageManaged states go on to load the OASIS map, while Offered and Failed do not.
    if (updatesFromPackageManager(programFolder()))
        m_update = {UpdateCheckResult::State::PackageManaged, QString()};
    else
        m_update = Check_update(m_context.server, m_context.account, m_bvers->text());
    showUpdateState();
    if (m_update.state == UpdateCheckResult::State::Current ||
        m_update.state == UpdateCheckResult::State::PackageManaged)
        Load_OasisMap(m_context.server, m_context.account, m_context.folders);
    return true;
}

// A complete stored account passes at once; otherwise the setup dialog must be accepted and must
// yield a complete account, which is then saved under the local folders and kept in the context.
bool StartWindow::ensureAccount() {
    if (m_context.account.isComplete())
        return true;
    AccountSetupDialog form(m_context.account, this);
    if (Dialogs::runModal(form) != QDialog::Accepted || !form.account().isComplete()) {
        Dialogs::endProgram();
        return false;
    }
    m_context.account = form.account();
    m_context.account.save(m_context.folders);
    return true;
}

// Current returns early, leaving the status and version labels hidden; the other states fall
// through to show the status label. Failed changes only the text, so the login button stays as it
// was.
void StartWindow::showUpdateState() {
    m_vers->setText(m_update.vers);
    switch (m_update.state) {
    case UpdateCheckResult::State::Current:
        m_lookup->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));
        m_lookup->setText(QStringLiteral("Kein Update gefunden "));
        m_lookup->hide();
        m_vers->hide();
        m_command1->show();
        return;
    case UpdateCheckResult::State::PackageManaged:
        m_lookup->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));
        m_lookup->setText(QStringLiteral("Updates kommen über die Paketverwaltung."));
        m_vers->hide();
        m_command1->show();
        break;
    // Offered swaps the login button for the download button and the login-without-download
    // button, and shows the offered version.
    case UpdateCheckResult::State::Offered:
        m_lookup->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
        m_lookup->setText(QStringLiteral("<<< Update vorhanden >>>"));
        m_updown->show();
        m_command1->hide();
        m_command2->show();
        m_vers->show();
        break;
    case UpdateCheckResult::State::Failed:
        m_lookup->setText(QStringLiteral("Fehler bei der Updateprüfung !"));
        break;
    }
    m_lookup->show();
    m_picture1->show();
}

// Removes the files that were left in temp after Form_Load, then optionally waits so the removal
// can settle before the download writes there.
void StartWindow::Clear_temp() {
    for (const QString& file : std::as_const(m_file1))
        QFile::remove(file);
    if (m_updateOptions.clearTempWaitMs > 0)
        QThread::msleep(static_cast<unsigned long>(m_updateOptions.clearTempWaitMs));
}

void StartWindow::updown_Click() {
    m_lookup->setText(QStringLiteral("Download läuft.."));
    m_updown->hide();
    // repaint draws the new text now, since the download below blocks the event loop.
    repaint();
    if (!m_file1.isEmpty())
        Clear_temp();

    const LocalFolders& folders = m_context.folders;
    const DownloadResult download =
        Download_Update(m_context.server, m_context.account, m_update.vers, folders.tempFolder(),
                        update::accountUpdateKey(folders), m_bvers->text());
    // On failure the download button stays hidden, so the login-without-download button is the
    // remaining way on; an empty reason shows no dialog.
    if (!download.ok) {
        m_lookup->setText(QStringLiteral("Download ERROR"));
        if (!download.reason.isEmpty())
            Dialogs::error(this, QStringLiteral("Fehler"), download.reason);
        return;
    }
    if (m_updateOptions.downloadSettleMs > 0)
        QThread::msleep(static_cast<unsigned long>(m_updateOptions.downloadSettleMs));
    m_lookup->setText(QStringLiteral("Download OK"));
    repaint();

    // The runner finds the same data folder, awaits the end of this console and
    // installs into the folder it runs from.
    const QString programs = programFolder();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVALO_HOME"), QDir::toNativeSeparators(folders.root()));
    environment.insert(QStringLiteral("KORVALO_INSTANCE"), m_context.instanceName);
    environment.insert(QStringLiteral("KORVALO_PROGRAMS"), QDir::toNativeSeparators(programs));
    // If the runner cannot be started the console stays open with an error; only a started runner
    // leads to the program ending with kExitForUpdate.
    if (!platform::startProgram(download.runner, platform::ShowWindow::Normal, environment)) {
        m_lookup->setText(QStringLiteral("Download ERROR"));
        Dialogs::error(this, QStringLiteral("Fehler"),
                       QStringLiteral("Das Update-Programm %1 konnte nicht gestartet werden.")
                           .arg(QDir::toNativeSeparators(download.runner)));
        return;
    }
    Dialogs::endProgram(kExitForUpdate);
}

// A program folder set in the update options wins; otherwise it is derived from the local folders
// and the executable's directory.
QString StartWindow::programFolder() const {
    return m_updateOptions.programFolder.isEmpty()
               ? update::programFolder(m_context.folders, QCoreApplication::applicationDirPath())
               : m_updateOptions.programFolder;
}

void StartWindow::Command2_Click() {
    m_command2->hide();
    Command1_Click();
}

// m_main guards against building the windows twice. The main window is loaded and given editing
// before the ID console is built from it.
void StartWindow::Command1_Click() {
    if (m_main)
        return;
    m_main = buildMainWindow(m_context);
    if (!m_main->Form_Load(versionLine()))
        return;
    attachEditing(*m_main);
    m_main->hide();
    m_idConsole = buildIdConsole(m_context, *m_main);
    const QString bid = ProfileStore::Read_Profile(m_context.folders.svrIni(), QStringLiteral("start"),
                                                   QStringLiteral("BID"), QStringLiteral("0"));
    // Profile value BID "1" opens the ID console first; any other value, including the default
    // "0", opens the main window. Both windows exist either way.
    if (bid == u"1")
        m_idConsole->show();
    else
        m_main->show();
    hide();
}

// Tries the main window, then the ID console, then this window, and restores, raises and activates
// the first one that is visible; if none is visible nothing happens.
void StartWindow::bringToFront() {
    for (QWidget* window : {static_cast<QWidget*>(m_main.get()), static_cast<QWidget*>(m_idConsole.get()),
                            static_cast<QWidget*>(this)}) {
        if (!window || !window->isVisible())
            continue;
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
        return;
    }
}

// Closing the start window ends the whole program, including the main window and ID console.
void StartWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    Dialogs::endProgram();
}

} // namespace korvalo
