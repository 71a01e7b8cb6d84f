/*
 * Shows a frameless console window for the branches with ID check: a heading, a note and one
 * button back to the main window. The button writes BID=0 under [start] in the svr ini file, shows
 * the main window if one was given, and hides this window. Closing the window ends the whole
 * program.
 */
#include "idconsole/id_console.h"

#include "widgets/dialogs.h"
#include "app/main_window.h"
#include "app/start_window.h"
#include "widgets/title_strip.h"
#include "core/profilestore.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvalo {

IdConsoleWindow::IdConsoleWindow(const ConsoleContext& context, MainWindow* mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_context(context), m_mainWindow(mainWindow) {
    setObjectName(QStringLiteral("svr_Main_ID"));
    setWindowTitle(QString::fromUtf16(platform::kConsoleCaption));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* strip = new TitleStrip(this);
    strip->versinfo()->setText(StartWindow::versionLine());
    column->addWidget(strip);
    connect(strip->rx(), &PictureBox::clicked, this, [] { Dialogs::endProgram(); });
    connect(strip->down(), &PictureBox::clicked, this, &QWidget::showMinimized);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 24, 24, 24);
    auto* text = new QLabel(QStringLiteral("ID - Konsole"), this);
    QFont big = text->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    text->setFont(big);
    body->addWidget(text);
    body->addWidget(new QLabel(
        QStringLiteral("Die Filialen mit Ausweisprüfung werden hier in einer späteren Version verwaltet."),
        this));
    m_command4 = new QPushButton(QStringLiteral("KORVALO"), this);
    m_command4->setObjectName(QStringLiteral("Command4"));
    m_command4->setToolTip(QStringLiteral("Zum Hauptfenster wechseln"));
    connect(m_command4, &QPushButton::clicked, this, &IdConsoleWindow::Command4_Click);
    body->addWidget(m_command4, 0, Qt::AlignLeft);
    body->addStretch(1);
    column->addLayout(body, 1);

    placeFullScreenWidth(this);
}

// The setting is written even when m_mainWindow is null. The window is hidden, not closed, because
// closeEvent ends the program.
void IdConsoleWindow::Command4_Click() {
    ProfileStore::Write_Profile(m_context.folders.svrIni(), QStringLiteral("start"), QStringLiteral("BID"),
                                QStringLiteral("0"));
    if (m_mainWindow)
        m_mainWindow->show();
    hide();
}

// Any close, from the window manager or from close(), ends the program rather than just this
// window.
void IdConsoleWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    Dialogs::endProgram();
}

} // namespace korvalo
