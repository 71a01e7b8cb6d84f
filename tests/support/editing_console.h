#pragma once

// A console with the record editor, the block panel and the character picker attached,
// against the reference data server. The window is shown and active, so focus moves
// and key presses behave as on the desk.

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/main_window_ui.h"
#include "app/start_window.h"
#include "records/editor_rules.h"
#include "records/record_editor.h"
#include "testkit/console_harness.h"
#include "testkit/user_input.h"
#include "tests/support/watched_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace korvalo::test {

inline const QString kBranch = QStringLiteral("AB12C");
inline const QString kBranchEntry = QStringLiteral("12345---Neustadt---AB12C---01.02.2020");

class EditingConsole {
public:
    // One branch (AB12C) with the given guests on the server.
    explicit EditingConsole(const QList<GuestRecord>& guests = {}) : watched(h.http) {
        h.setBranchList({kBranchEntry});
        if (!guests.isEmpty())
            h.setGuests(kBranch, guests);
        h.setServerStamp(kBranch, kNow.addDays(-1));
        // Every request of the console passes the watched server.
        auto context = std::make_unique<ConsoleContext>(h.clock, h.keys, watched, h.context->folders,
                                                        h.context->account);
        context->instanceName = h.context->instanceName;
        context->tempSettleMs = 0;
        h.context = std::move(context);
    }

    // The load sequence, the editing attached, the window shown and active, and the
    // branch chosen.
    bool start(bool chooseBranch = true) {
        main = buildMainWindow(*h.context);
        if (!main->Form_Load(StartWindow::versionLine()))
            return false;
        editor = &attachEditing(*main);
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main.get()))
            return false;
        if (chooseBranch)
            main->chooseBranch(0);
        return true;
    }
    // The console ends; what it kept locally stays.
    void stop() {
        editor = nullptr;
        main.reset();
    }

    const MainWindowUi& ui() const { return main->ui(); }
    QLineEdit* field(int index) const { return ui().datarecord[size_t(index)]; }
    QString meldung() const { return ui().meldung->text(); }
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(main.get()); }
    QWidget* focused() const { return QApplication::focusWidget(); }

    // Types text key by key, letters beyond ASCII included.
    static void typeKeys(QWidget* widget, const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(widget, char(c.unicode()));
                continue;
            }
            const Qt::Key key = c.unicode() < 0x100 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
        }
    }
    // Clicks into a record field and types.
    void typeInto(int index, const QString& text) {
        field(index)->setFocus(Qt::MouseFocusReason);
        field(index)->end(false);
        typeKeys(field(index), text);
    }
    // Tab out of the field that has the focus.
    void pressTab() {
        if (QWidget* widget = focused())
            QTest::keyClick(widget, Qt::Key_Tab);
    }
    // Loads a guest as the operator does: search text and Enter.
    void openGuest(const QString& searchText) {
        ui().suchfeld->setText(searchText);
        QTest::keyClick(ui().suchfeld, Qt::Key_Return);
    }
    // A click where a user's pointer lands (see user_input.h); fails the test when
    // something covers the place.
    void click(QWidget* widget, std::source_location at = std::source_location::current()) {
        userClickAt(widget, defaultPoint(widget), Qt::LeftButton, {}, at);
    }

    // Answers the next message boxes; records every box as "title: text".
    void answerQuestions(bool yes) {
        Dialogs::setMessageHandler([this, yes](const Dialogs::Message& box) {
            boxes << box.title + u": "_s + box.text;
            icons << box.icon;
            return box.kind == Dialogs::Kind::Question ? yes : true;
        });
    }

    // The branch's guest records on the server, decoded.
    QList<GuestRecord> serverGuests() const {
        QList<GuestRecord> guests;
        for (const QString& line : serverLines()) {
            const std::optional<DecodedGuest> guest =
                Decode_RecordLine(QStringView(line), accountKeyDigit(kAccountId));
            guests << (guest ? guest->record() : GuestRecord{});
        }
        return guests;
    }
    QStringList serverLines() const {
        const QByteArray file = h.server.readFile(h.serverAccountFile(u"data/"_s + kBranch + u".ini"_s));
        return QString::fromLatin1(file).split(u"\r\n"_s, Qt::SkipEmptyParts);
    }
    QByteArray serverStamp() const {
        return h.server.readFile(h.serverAccountFile(u"timestamp/"_s + kBranch + u".ini"_s));
    }

    ConsoleHarness h;
    WatchedServer watched;
    std::unique_ptr<MainWindow> main;
    RecordEditor* editor = nullptr;
    QStringList boxes;
    QList<Dialogs::Icon> icons; // the picture of each box in boxes
};

} // namespace korvalo::test
