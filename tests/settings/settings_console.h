#pragma once

// A console whose settings panels are worked through their controls, against the
// reference data server. The window is shown and active; every request passes a
// watched server, so a test can lose a reply after the server acted.

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/main_window_ui.h"
#include "app/start_window.h"
#include "oasis/oasis_login_chooser.h"
#include "settings/branch_settings_editor.h"
#include "settings/branch_settings_panel.h"
#include "settings/head_office_panel.h"
#include "testkit/console_harness.h"
#include "testkit/user_input.h"
#include "tests/support/watched_server.h"
#include "widgets/title_strip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace korvalo::test {

inline const QString kBranchA = QStringLiteral("12345---Neustadt---AB12C---01.02.2020");
inline const QString kBranchB = QStringLiteral("22222---Zweitort---ZW22B---01.01.2021");

class SettingsConsole {
public:
    SettingsConsole() : watched(h.http) {
        h.setBranchList({kBranchA, kBranchB});
        auto context = std::make_unique<ConsoleContext>(h.clock, h.keys, watched, h.context->folders,
                                                        h.context->account);
        context->instanceName = h.context->instanceName;
        context->tempSettleMs = 0;
        h.context = std::move(context);
    }

    // The load sequence; the window shown and active.
    bool start() {
        main = buildMainWindow(*h.context);
        if (!main->Form_Load(StartWindow::versionLine()))
            return false;
        main->show();
        main->activateWindow();
        return QTest::qWaitForWindowActive(main.get());
    }
    // The console ends; a new start reads everything anew.
    bool restart() {
        main.reset();
        return start();
    }

    const MainWindowUi& ui() const { return main->ui(); }
    HeadOfficePanel& office() const { return *ui().headOfficePanel; }
    BranchSettingsPanel& branch() const { return *ui().branchPanel; }
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(main.get()); }

    // A click where a user's pointer lands; fails the test when something covers it.
    static void click(QWidget* widget, std::source_location at = std::source_location::current()) {
        userClickAt(widget, defaultPoint(widget), Qt::LeftButton, {}, at);
    }
    // Types text key by key, letters beyond ASCII included.
    static void typeKeys(QWidget* widget, const QString& text) {
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80) {
                QTest::keyClick(widget, char(ch.unicode()));
                continue;
            }
            const Qt::Key key = ch.unicode() < 0x100 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Press, widget, key, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, key, QString(ch), Qt::NoModifier);
        }
    }
    // Empties a box and types text into it.
    static void type(QLineEdit* box, const QString& text) {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        typeKeys(box, text);
    }
    // Chooses label in a picker as the operator does: opens its list and clicks the entry.
    static void choose(QComboBox* picker, const QString& label,
                       std::source_location at = std::source_location::current()) {
        const int row = picker->findText(label);
        QVERIFY2(row >= 0, qPrintable(label));
        click(picker, at);
        QAbstractItemView* list = picker->view();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        userClickRow(list, row, at);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(picker->currentText(), label);
    }

    // Boxes shown since the last call, "title: text".
    QStringList takeMessages() {
        QStringList m = h.messages;
        h.messages.clear();
        return m;
    }
    QByteArray serverFile(const QString& name) const { return h.server.readFile(h.serverAccountFile(name)); }
    void setServerFile(const QString& name, const QByteArray& bytes) {
        h.server.writeFile(h.serverAccountFile(name), bytes);
    }

    ConsoleHarness h;
    WatchedServer watched;
    std::unique_ptr<MainWindow> main;
};

} // namespace korvalo::test
