/*
 * Drives the update runner's full-screen window. Form_Load is called once after construction. It
 * fills the primary screen and waits for the console to end. It ends the program with code 1 after
 * a notice if the console keeps running, if staging holds fewer than two files, or if the program
 * folder lacks the launcher. Otherwise it installs the staged files and starts Timer1. Each tick
 * counts up in the hidden Label1, adds a dot to the moment label and shows the window. After the
 * sixth tick it starts the launcher maximised and ends the program with code 0.
 */
#include "updater/runner_window.h"

#include "platform/programs.h"
#include "updater/install.h"
#include "updater/update_package.h"
#include "widgets/dialogs.h"
#include "widgets/widget_helpers.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace korvalo::update {

namespace {

const QString kNotice = QStringLiteral("KORVALO Update Hinweis");

QLabel* textLabel(const QString& text, const QString& name, qreal scale, bool bold, QWidget* parent) {
    QLabel* label = makeLabel(parent, name, text);
    label->setFont(scaledFont(label->font(), scale, bold));
    return label;
}

} // namespace

RunnerWindow::RunnerWindow(RunnerSettings settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_settings(std::move(settings)) {
    setObjectName(QStringLiteral("svr_up"));
    setWindowTitle(QStringLiteral("KORVALO Restart"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xe4, 0xea, 0xf2));
    pal.setColor(QPalette::WindowText, QColor(0x1f, 0x3a, 0x5f));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_logo = textLabel(QStringLiteral("KORVALO"), QStringLiteral("logo"), 4.0, true, block);
    column->addWidget(m_logo);
    auto* subtitle =
        textLabel(QStringLiteral("Spielerschutz"), QStringLiteral("subtitle"), 1.6, false, block);
    column->addWidget(subtitle);
    column->addSpacing(28);
    // Under the logo, at its left edge.
    m_moment = textLabel(QStringLiteral("Moment bitte."), QStringLiteral("moment"), 1.6, true, block);
    column->addWidget(m_moment);
    m_running = textLabel(QStringLiteral("MAIN - System Update läuft."), QStringLiteral("running"), 1.2,
                          false, block);
    column->addWidget(m_running);
    outer->addWidget(block, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    // "Moment bitte..." grows by a dot a tick; the column keeps room for all six.
    block->setMinimumWidth(
        qMax(m_logo->sizeHint().width(),
             QFontMetrics(m_moment->font()).horizontalAdvance(QStringLiteral("Moment bitte.......")) + 4));

    // Label1 is never shown; it holds the tick count as text, which Timer1_Timer parses and
    // increments.
    m_label1 = new QLabel(QStringLiteral("0"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->hide();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer1, &QTimer::timeout, this, &RunnerWindow::Timer1_Timer);
}

// Polls until the console's instance is gone or consoleWaitMs has elapsed, and returns true only
// when the deadline passed with the console still running. With the defaults of 15000 and 250 ms,
// that is about 60 polls at most.
bool RunnerWindow::consoleStillRuns() const {
    QElapsedTimer waited;
    waited.start();
    while (platform::consoleRunning(m_settings.consoleInstance)) {
        if (waited.elapsed() >= m_settings.consoleWaitMs)
            return true;
        // qMax keeps the sleep at 1 ms or more, so a zero or negative consolePollMs cannot make a
        // busy loop.
        QThread::msleep(static_cast<unsigned long>(qMax(1, m_settings.consolePollMs)));
    }
    return false;
}

bool RunnerWindow::Form_Load() {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    platform::excludeFromVirtualisation();

    if (consoleStillRuns()) {
        Dialogs::information(this, QStringLiteral("Hinweis"),
                             QStringLiteral("Bitte beenden Sie zuerst die KORVALO Software !"));
        Dialogs::endProgram(1);
        return false;
    }
    const QStringList names = stagedFileNames(m_settings.staging);
    // Only the count is checked here, not which names are staged.
    if (names.size() < 2) {
        Dialogs::information(this, kNotice, QStringLiteral("Installationsdateien nicht gefunden."));
        Dialogs::endProgram(1);
        return false;
    }
    // This relies on programs ending in a slash, as programFolder returns it.
    if (!QFileInfo(m_settings.programs + launcherFileName()).isFile()) {
        Dialogs::information(this, kNotice, QStringLiteral("Bitte installieren Sie zuerst die Vollversion."));
        Dialogs::endProgram(1);
        return false;
    }
    // Only the copied names are kept; failed names and whether setup started are not used by the
    // window.
    m_installed = Install_files(names, m_settings.staging, m_settings.programs, m_settings.pauseMs).copied;
    m_timer1->start(m_settings.tickMs);
    return true;
}

void RunnerWindow::Timer1_Timer() {
    // Label1 starts at "0", so the first tick gives 1, and the sixth (6 > 5) starts the launcher;
    // with tickMs at 500, that is about three seconds after Form_Load.
    const int ticks = m_label1->text().toInt() + 1;
    m_label1->setText(QString::number(ticks));
    m_moment->setText(m_moment->text() + u'.');
    // The window first appears on the first tick, after installation has already finished in
    // Form_Load.
    if (!isVisible())
        showFullScreen();
    if (ticks > 5) {
        m_timer1->stop();
        platform::startProgram(m_settings.programs + launcherFileName(), platform::ShowWindow::Maximised);
        Dialogs::endProgram(0);
    }
}

} // namespace korvalo::update
