#pragma once

#include "app/console_context.h"

#include <QWidget>

class QPushButton;

namespace korvalo {

class MainWindow;

// svr_Main_ID, the console of the branches with ID check. For now it offers the way
// back to the main window only.
class IdConsoleWindow : public QWidget {
    Q_OBJECT
public:
    IdConsoleWindow(const ConsoleContext& context, MainWindow* mainWindow, QWidget* parent = nullptr);

    // "KORVALO": back to the main window, which the next start then opens.
    void Command4_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ConsoleContext m_context;
    MainWindow* m_mainWindow;
    QPushButton* m_command4;
};

} // namespace korvalo
