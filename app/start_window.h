#pragma once

#include "platform/single_instance.h"
#include "state/console_context.h"
#include "updater/update_check.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QFrame;

namespace korvalo {

class MainWindow;
class IdConsoleWindow;
class TitleStrip;

// The start window `start`: prepares the local folders, checks for updates, fetches
// the OASIS field map and logs in to the main window or the ID console.
class StartWindow : public QWidget {
    Q_OBJECT
public:
    explicit StartWindow(const ConsoleContext& context, QWidget* parent = nullptr);
    ~StartWindow() override;

    // The load sequence. False when the program ends during it (second instance,
    // account form cancelled).
    bool Form_Load();

    // "Login" and " Login ohne Download".
    void Command1_Click();
    void Command2_Click();
    // "Download": fetches, checks and stages the offered update, starts the update
    // runner and ends the console.
    void updown_Click();
    // Deletes again the files file1() lists after the start-up clean-up.
    void Clear_temp();
    void setUpdateOptions(UpdateOptions options) { m_updateOptions = std::move(options); }

    // Version line handed to the main window.
    static QString versionLine();

    const ConsoleContext& context() const { return m_context; }
    MainWindow* mainWindow() const { return m_main.get(); }
    IdConsoleWindow* idConsole() const { return m_idConsole.get(); }
    UpdateCheckResult updateResult() const { return m_update; }
    // Files still in the temp folder after the start-up clean-up.
    const QStringList& file1() const { return m_file1; }
    // True when the load found a console running and handed over to it.
    bool foundRunningConsole() const { return m_foundRunning; }
    // A later start asked for this console: its shown window comes to the front.
    void bringToFront();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool ensureAccount();
    // Where updates are installed: UpdateOptions, account.ini, else the folder the
    // console runs from.
    QString programFolder() const;
    void showUpdateState();

    ConsoleContext m_context;
    platform::SingleInstance m_instance;
    UpdateCheckResult m_update;
    UpdateOptions m_updateOptions;
    QStringList m_file1;
    bool m_foundRunning = false;

    TitleStrip* m_titleStrip;
    QFrame* m_picture1;
    QPushButton* m_command1;
    QPushButton* m_command2;
    QPushButton* m_updown;
    QLabel* m_lookup;
    QLabel* m_vers;
    QLabel* m_bvers;
    QLabel* m_username;

    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<IdConsoleWindow> m_idConsole;
};

} // namespace korvalo
