// The message center against the reference data server: the listing and the shown
// message, browsing, deleting, sending to MAIN, to a branch and to all branches, the
// poll and its pop-up, the identifier search, the printout and an unreachable server.

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/start_window.h"
#include "messages/message_center_window.h"
#include "records/codec.h"
#include "state/console_state.h"
#include "testkit/console_harness.h"
#include "testkit/user_input.h"
#include "tests/messages/clock_poll_timer.h"
#include "tests/support/watched_server.h"
#include "widgets/printer.h"
#include "widgets/title_strip.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringListModel>
#include <QTest>
#include <QTextBlock>

using namespace korvalo;
using namespace korvalo::test;

namespace {

const QString kRuler(74, u'-');
const QString kNeuStadt = u"12345---Neu Stadt Mitte---AB12C---01.02.2020"_s;
const QString kZweitort = u"22222---Zweitort---ZW22B---01.01.2021"_s;
// Names of messages sent at kNow (10.06.2026 14:30).
const QString kSentToMain = u"2026_6_10_14:30_MAIN_0_"_s;
const QString kSentToNeuStadt = u"2026_6_10_14:30_12345---Neu-Stadt-Mitte_AB12C"_s;
const QString kSentToZweitort = u"2026_6_10_14:30_22222---Zweitort_ZW22B"_s;

QString mainName(int day) {
    return u"2024_9_%1_8:0_MAIN_0_"_s.arg(day);
}
QString branchName(int day) {
    return u"2024_9_%1_8:0_12345---Neu-Stadt-Mitte_AB12C"_s.arg(day);
}

// Keys as the operator types them; "\n" is Return.
void type(QWidget* box, const QString& text) {
    for (const QChar c : text) {
        if (c == u'\n') {
            QTest::keyClick(box, Qt::Key_Return);
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QApplication::sendEvent(box, &release);
    }
}

// The main window on the reference server, its message center attached with a poll
// timer on the test's clock, printouts into PDF files.
struct MessageConsole {
    explicit MessageConsole(const QStringList& branches = {kNeuStadt, kZweitort},
                            const QString& accountId = kAccountId) {
        h.setBranchList(branches);
        context = std::make_unique<ConsoleContext>(h.clock, h.keys, watched, h.folders(),
                                                   AccountConfig{h.server.base(), accountId, kFolder});
        context->instanceName = h.context->instanceName;
        main = buildMainWindow(*context);
        loaded = main->Form_Load(StartWindow::versionLine());
        main->Timer1_Timer();
        main->show();
        auto poll = std::make_unique<ClockPollTimer>(h.clock, 1000);
        timer = poll.get();
        center = &attachMessageCenter(*main, std::move(poll));
        center->setPrinter(std::make_unique<SystemPrinter>(h.folders(), h.clock, u"Nachricht"_s,
                                                           SystemPrinter::Target::FileOnly));
    }

    QString messFolder() const { return h.server.path(h.serverAccountFile(u"mess"_s)); }
    void put(const QString& name, const QByteArray& body) {
        h.server.writeFile(h.serverAccountFile(u"mess/"_s + name + u".ini"_s), body);
    }
    QByteArray body(const QString& name) const {
        return h.server.readFile(h.serverAccountFile(u"mess/"_s + name + u".ini"_s));
    }
    void remove(const QString& name) { QFile::remove(messFolder() + u'/' + name + u".ini"_s); }
    // The names of the message files the server holds.
    QStringList stored() const {
        QStringList names = QDir(messFolder()).entryList({u"*.ini"_s}, QDir::Files, QDir::Name);
        for (QString& n : names)
            n.chop(4);
        return names;
    }
    QString caption() const { return main->ui().MessCenter->text(); }

    ConsoleHarness h;
    WatchedServer watched{h.http};
    std::unique_ptr<ConsoleContext> context;
    std::unique_ptr<MainWindow> main;
    bool loaded = false;
    ClockPollTimer* timer = nullptr;
    MessageCenterWindow* center = nullptr;
};

// "U" or "-" for the up arrow, "D" or "-" for the down arrow of a group.
QString arrowsShown(const MessageCenterWindow& m, bool headOffice) {
    const auto shown = [&](int i) { return (headOffice ? m.lookmain(i) : m.lookfilial(i))->isVisibleTo(&m); };
    return QString(shown(1) ? u'U' : u'-') + QString(shown(2) ? u'D' : u'-');
}

// The shown message's text between the header and the closing ruler.
QString shownBody(const MessageCenterWindow& m) {
    QStringList lines = m.Text1()->toPlainText().split(u'\n');
    if (lines.size() < 5)
        return u"<no message shown>"_s;
    return lines.mid(3, lines.size() - 5).join(u'\n');
}

} // namespace

class TestMessageCenter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first opening lists the messages and shows the newest head-office message
    // in the window itself, without a modal window first.
    void listingAndShownMessage() {
        MessageConsole c;
        QVERIFY(c.loaded);
        c.put(u"2024_8_5_9:7_MAIN_0_"_s, "Hallo_Welt%20heute");
        c.put(branchName(6), "Bitte%20melden");
        c.put(u"12345678"_s, "kurz"); // 8 characters: no message
        // "MAIN" in a branch's label is no message to the head office.
        const QString frankfurt = u"2024_9_7_18:0_60311---FRANKFURT-AM-MAIN_FR311"_s;
        c.put(frankfurt, "Hallo%20Zentrale");
        QCOMPARE(c.caption(), u"Message - Center"_s);

        QVERIFY(userClick(c.main->ui().MessCenter));
        MessageCenterWindow& m = *c.center;
        QVERIFY(m.isVisible());
        QCOMPARE(c.h.modalCount, 0);
        QVERIFY(!m.timer1().isEnabled());
        QCOMPARE(m.List1(), QStringList{u"2024_8_5_9:7_MAIN_0_"_s});
        QCOMPARE(m.List2(), (QStringList{branchName(6), frankfurt}));
        QCOMPARE(m.meldung()->text(), u"Sie haben 1 ungelesene Nachrichten.\n2 Nachrichten wurden von den "
                                      u"Filialen noch nicht gelesen."_s);
        QCOMPARE(c.caption(), u"Message Center\n1 Nachrichten"_s);
        QCOMPARE(m.Text1()->toPlainText(), kRuler + u"\n5.8.2024 - 09:07  an  MAIN\n"_s + kRuler +
                                               u"\nHallo\nWelt heute\n"_s + kRuler + u'\n');
        // The note says what is shown; Licname keeps the recipient (no branch chosen: none).
        QCOMPARE(m.notiz()->text(), u"Neueste Nachricht wird angezeigt."_s);
        QCOMPARE(m.Licname()->text(), QString());
        QVERIFY(m.messread()->isVisible());
        QCOMPARE(m.messnr(0)->text(), u"Es wird Nachricht Nr. 1 angezeigt."_s);
        QVERIFY(m.messnr(0)->isVisible());
        QVERIFY(!m.messnr(1)->isVisible());

        QCOMPARE(m.Combo1()->count(), 4);
        QCOMPARE(m.Combo1()->itemText(0), u" - ALLE Filialen - "_s);
        QCOMPARE(m.Combo1()->itemText(1), u" - MAIN - "_s);
        // Branches as the operator knows them; the row of the branch list behind each.
        QCOMPARE(m.Combo1()->itemText(2), u"12345 Neu Stadt Mitte"_s);
        QCOMPARE(m.Combo1()->itemText(3), u"22222 Zweitort"_s);
        QCOMPARE(m.Combo1()->itemData(2).toString(), kNeuStadt);
        QCOMPARE(m.Combo1()->itemData(3).toString(), kZweitort);
        QCOMPARE(m.Combo1()->currentIndex(), -1);
        QCOMPARE(m.Combo1()->placeholderText(), u"Empfänger wählen..."_s);

        // A branch no longer in the list: its label as sent, with blanks.
        QVERIFY(userClick(m.lookfilial(0)));
        QCOMPARE(m.Text1()->toPlainText().split(u'\n').at(1),
                 u"7.9.2024 - 18:00  an  60311 FRANKFURT AM MAIN"_s);
        // The branch's message: its header names the branch as listed; it cannot be
        // deleted here. (The group moved up when the other group's number hid.)
        QTest::qWait(50);
        QVERIFY(userClick(m.lookfilial(1)));
        QCOMPARE(m.Text1()->toPlainText().split(u'\n').at(1),
                 u"6.9.2024 - 08:00  an  12345 Neu Stadt Mitte"_s);
        QCOMPARE(shownBody(m), u"Bitte melden"_s);
        QVERIFY(!m.messread()->isVisible());
        QVERIFY(!m.messnr(0)->isVisible());
        QVERIFY(m.messnr(1)->isVisible());

        // Closing hides the window, which polls from then on; the button shows it again.
        QVERIFY(userClick(m.setend()));
        QVERIFY(!m.isVisible());
        QVERIFY(m.timer1().isEnabled());
        QCOMPARE(m.timer1().interval(), 1000);
        QVERIFY(userClick(c.main->ui().MessCenter));
        QVERIFY(m.isVisible());
        QVERIFY(!m.timer1().isEnabled());
        QCOMPARE(c.watched.count("readmess.cgi"), 1); // loaded once
    }

    void arrows_data() {
        QTest::addColumn<bool>("headOffice");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("shownArrows");
        QTest::newRow("MAIN, one entry")
            << true << 1 << QList<int>{0, 1} << QList<int>{0, 0} << QStringList{u"U-"_s, u"--"_s};
        QTest::newRow("MAIN, three entries")
            << true << 3 << QList<int>{0, 1, 1, 2, 2} << QList<int>{2, 1, 0, 1, 2}
            << QStringList{u"U-"_s, u"UD"_s, u"-D"_s, u"UD"_s, u"U-"_s};
        QTest::newRow("branches, one entry")
            << false << 1 << QList<int>{0, 1} << QList<int>{0, 0} << QStringList{u"U-"_s, u"--"_s};
        QTest::newRow("branches, three entries")
            << false << 3 << QList<int>{0, 1, 1, 2} << QList<int>{2, 1, 0, 1}
            << QStringList{u"U-"_s, u"UD"_s, u"-D"_s, u"UD"_s};
        QTest::newRow("up with nothing chosen")
            << false << 3 << QList<int>{1} << QList<int>{0} << QStringList{u"-D"_s};
        QTest::newRow("down with nothing chosen")
            << false << 3 << QList<int>{2} << QList<int>{2} << QStringList{u"U-"_s};
    }
    void arrows() {
        QFETCH(bool, headOffice);
        QFETCH(int, count);
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, shownArrows);
        MessageConsole c;
        for (int day = 1; day <= count; ++day)
            c.put(headOffice ? mainName(day) : branchName(day), u"Nachricht%20%1"_s.arg(day).toLatin1());
        QVERIFY(userClick(c.main->ui().MessCenter));
        MessageCenterWindow& m = *c.center;
        for (qsizetype i = 0; i < clicks.size(); ++i) {
            QVERIFY(userClick(headOffice ? m.lookmain(clicks.at(i)) : m.lookfilial(clicks.at(i))));
            const int at = selected.at(i);
            QCOMPARE(headOffice ? m.List1Index() : m.List2Index(), at);
            QCOMPARE(shownBody(m), u"Nachricht %1"_s.arg(at + 1));
            QCOMPARE(m.messnr(headOffice ? 0 : 1)->text(),
                     u"Es wird Nachricht Nr. %1 angezeigt."_s.arg(at + 1));
            QCOMPARE(arrowsShown(m, headOffice), shownArrows.at(i));
            QCOMPARE(m.messread()->isVisible(), headOffice);
            for (int b = 0; b < 3; ++b)
                QVERIFY((headOffice ? m.lookmain(b) : m.lookfilial(b))->isEnabled());
        }
    }

    // The newest is the latest by date ("2024_10_..." after "2024_9_..."); a read
    // head-office message is deleted on the server after the question, which has
    // "Nein" as its default, and the status line says so.
    void deleting() {
        const QString older = u"2024_9_30_23:59_MAIN_0_"_s;
        const QString newer = u"2024_10_1_8:0_MAIN_0_"_s;
        MessageConsole c;
        c.put(older, "alt");
        c.put(newer, "neu");
        QVERIFY(userClick(c.main->ui().MessCenter));
        MessageCenterWindow& m = *c.center;
        QCOMPARE(shownBody(m), u"neu"_s);
        QCOMPARE(c.caption(), u"Message Center\n2 Nachrichten"_s);

        // Asked first, "Nein" the default: "Nein" keeps the message.
        QList<Dialogs::Message> asked;
        bool yes = false;
        Dialogs::setMessageHandler([&](const Dialogs::Message& box) {
            asked << box;
            return yes;
        });
        QVERIFY(userClick(m.messread()));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, u"Diese Nachricht wirklich löschen?"_s);
        QVERIFY(asked[0].kind == Dialogs::Kind::Question);
        QVERIFY(asked[0].defaultButton == Dialogs::Default::No);
        QCOMPARE(c.stored(), (QStringList{newer, older}));
        QCOMPARE(shownBody(m), u"neu"_s);

        yes = true;
        QVERIFY(userClick(m.messread()));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(c.stored(), QStringList{older});
        QCOMPARE(m.List1(), QStringList{older});
        QCOMPARE(c.caption(), u"Message Center\n1 Nachrichten"_s);
        QVERIFY(m.meldung()->text().startsWith(u"Sie haben 1 ungelesene Nachrichten."_s));
        QVERIFY2(m.meldung()->text().endsWith(u" Die Nachricht wurde gelöscht."_s),
                 qPrintable(m.meldung()->text()));
        QCOMPARE(m.Text1()->toPlainText(), QString());
        QVERIFY(!m.messnr(0)->isVisible());
        QVERIFY(!m.messnr(1)->isVisible());
        QVERIFY(!m.messread()->isVisible());
        for (int b = 0; b < 3; ++b) {
            QVERIFY(m.lookmain(b)->isVisible());
            QVERIFY(m.lookfilial(b)->isVisible());
        }
        QCOMPARE(c.h.modalCount, 0); // the window was shown already

        // The older one, read and deleted: none left.
        QVERIFY(userClick(m.lookmain(0)));
        QCOMPARE(shownBody(m), u"alt"_s);
        QVERIFY(userClick(m.messread()));
        QCOMPARE(c.stored(), QStringList());
        QCOMPARE(c.caption(), u"Message Center\n0 Nachrichten"_s);
    }

    // A delete whose reply is lost has still happened; one the server never saw leaves
    // the message, which can be deleted once the server is back.
    void deleteWritePaths_data() {
        QTest::addColumn<bool>("replyLost");
        QTest::newRow("reply lost after deleting") << true;
        QTest::newRow("server down, then restarted") << false;
    }
    void deleteWritePaths() {
        QFETCH(bool, replyLost);
        MessageConsole c;
        c.put(mainName(1), "alt");
        c.put(mainName(2), "neu");
        QVERIFY(userClick(c.main->ui().MessCenter));
        MessageCenterWindow& m = *c.center;
        if (replyLost)
            c.watched.replyLost = "delmess.cgi";
        else
            QCOMPARE(c.h.server.stop(), 0);
        QVERIFY(userClick(m.messread()));
        if (replyLost) {
            QCOMPARE(c.stored(), QStringList{mainName(1)});
            QVERIFY(m.meldung()->text().endsWith(u" Die Nachricht wurde gelöscht."_s));
            QCOMPARE(c.caption(), u"Message Center\n1 Nachrichten"_s);
            return;
        }
        QCOMPARE(c.stored(), (QStringList{mainName(1), mainName(2)}));
        QCOMPARE(m.meldung()->text(),
                 u"Die Nachricht wurde nicht gelöscht. "_s + messageServerUnreachableText());
        QCOMPARE(c.caption(), u"Message Center\n2 Nachrichten"_s);

        QVERIFY2(c.h.server.start(), qPrintable(c.h.server.errorString()));
        QVERIFY(userClick(m.setend()));
        c.timer->advanceSeconds(11);
        QCOMPARE(c.h.modalCount, 0); // the same two as before the outage
        QVERIFY(userClick(c.main->ui().MessCenter));
        QVERIFY(userClick(m.lookmain(0)));
        QCOMPARE(shownBody(m), u"neu"_s);
        QVERIFY(userClick(m.messread()));
        QCOMPARE(c.stored(), QStringList{mainName(1)});
    }

    // What is typed goes out as the branches read it; a message to MAIN comes back
    // into the head office's own list.
    void sending_data() {
        QTest::addColumn<int>("choice"); // Combo1 entry; -1: none, the main window's branch
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shownBack"); // for MAIN
        QTest::newRow("umlauts and slash to MAIN") << 1 << u"Grüße / Gruß"_s << kSentToMain
                                                   << QByteArray("Gruesse%20%20Gruss") << u"Gruesse  Gruss"_s;
        QTest::newRow("typed _ and line break")
            << 1 << u"Hallo_Welt\nheute"_s << kSentToMain << QByteArray("Hallo_Welt_\nheute")
            << u"Hallo\nWelt\nheute"_s;
        QTest::newRow("branch with blanks in its label")
            << 2 << u"Hallo"_s << kSentToNeuStadt << QByteArray("Hallo") << QString();
        QTest::newRow("no choice: the main window's branch")
            << -1 << u"Hallo"_s << kSentToZweitort << QByteArray("Hallo") << QString();
    }
    void sending() {
        QFETCH(int, choice);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QByteArray, body);
        QFETCH(QString, shownBack);
        MessageConsole c;
        c.main->chooseBranch(1); // Zweitort
        QVERIFY(userClick(c.main->ui().MessCenter));
        MessageCenterWindow& m = *c.center;
        QCOMPARE(m.Licname()->text(), u"22222 Zweitort"_s);
        if (choice >= 0) {
            m.Combo1()->setCurrentIndex(choice);
            m.Combo1_Click(choice);
        }
        if (choice == 1)
            QCOMPARE(m.Licname()->text(), u"Message für MAIN-System"_s);
        if (choice == 2) {
            QCOMPARE(m.Licname()->text(), u"12345 Neu Stadt Mitte"_s);
            QCOMPARE(m.recipient().key, u"AB12C"_s);
        }
        type(m.Text1(), typed);
        QVERIFY(userClick(m.sendmess()));
        QCOMPARE(c.h.messages, QStringList{u"Hinweis: Nachricht erfolgreich versendet."_s});
        QCOMPARE(c.stored(), QStringList{name});
        QCOMPARE(c.body(name), body);
        // Emptied after the send, so a second click cannot send it again.
        QCOMPARE(m.Text1()->toPlainText(), QString());

        if (!shownBack.isEmpty()) {
            // The next poll finds it among the head office's messages and pops up with it.
            QVERIFY(userClick(m.setend()));
            c.timer->advanceSeconds(11);
            QCOMPARE(c.h.modalCount, 1);
            QCOMPARE(shownBody(m), shownBack);
        }
    }

    void sendingNeedsRecipientAndText_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::newRow("no recipient")
            << -1 << u"Hallo"_s << u"Hinweis: Bitte zuerst Filiale wählen oder  - Alle - "_s;
        QTest::newRow("no text") << 1 << QString() << u"Hinweis: Bitte schreiben Sie noch eine Nachricht:"_s;
        QTest::newRow("no text to all")
            << 0 << QString() << u"Hinweis: Bitte schreiben Sie noch eine Nachricht:"_s;
        QTest::newRow("longer than the server takes")
            << 1 << QString(8000, u'a')
            << u"Hinweis: Die Nachricht ist zu lang für den Server. Bitte kürzen Sie den Text."_s;
    }
    void sendingNeedsRecipientAndText() {
        QFETCH(int, choice);
        QFETCH(QString, typed);
        QFETCH(QString, box);
        MessageConsole c; // no branch chosen in the main window
        QVERIFY(userClick(c.main->ui().MessCenter));
        MessageCenterWindow& m = *c.center;
        if (choice >= 0) {
            m.Combo1()->setCurrentIndex(choice);
            m.Combo1_Click(choice);
        }
        if (typed.size() > 200)
            m.Text1()->insertPlainText(typed); // a long text comes pasted
        else
            type(m.Text1(), typed);
        QVERIFY(userClick(m.sendmess()));
        QCOMPARE(c.h.messages, QStringList{box});
        QCOMPARE(c.watched.count("addmess.cgi"), 0);
    }

    // Every branch gets the message; the server refuses the name of one of them.
    void sendToAllBranches() {
        const QString refused = u"33333---Halle..Nord---HN333---01.01.2022"_s;
        MessageConsole c({kZweitort, refused, kNeuStadt});
        QVERIFY(userClick(c.main->ui().MessCenter));
        MessageCenterWindow& m = *c.center;
        m.Combo1()->setCurrentIndex(0);
        m.Combo1_Click(0);
        QCOMPARE(m.Licname()->text(), u"Message für alle Filialen"_s);
        type(m.Text1(), u"Schulung am Montag"_s);
        QVERIFY(userClick(m.sendmess()));

        QCOMPARE(c.h.messages.size(), 1);
        const QString summary = c.h.messages.first();
        QVERIFY2(summary.startsWith(
                     u": Es wurden 2 Nachrichten erfolgreich versendet. 1 Fehler\n\n33333 Halle..Nord: "
                     u"Der Server meldet: "_s),
                 qPrintable(summary));
        QCOMPARE(c.watched.count("addmess.cgi"), 3);
        QCOMPARE(c.stored(), (QStringList{kSentToNeuStadt, kSentToZweitort}));
        QCOMPARE(c.body(kSentToZweitort), QByteArray("Schulung%20am%20Montag"));
        // The last branch stays chosen.
        QCOMPARE(m.Combo1()->currentIndex(), 4);
        QCOMPARE(m.Licname()->text(), u"33333 Halle..Nord"_s);
        QCOMPARE(m.recipient().key, u"HN333"_s);
        QVERIFY(!m.sendProgress()->isVisible());
        QCOMPARE(m.Text1()->toPlainText(), u"Schulung am Montag"_s); // kept for the one that failed
    }

    // A refusal stores nothing; a lost reply or a server that is down and back never
    // stores a message twice when the operator sends it again.
    void sendWritePaths_data() {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QStringList>("storedAfterFirst");
        QTest::addColumn<QString>("secondBox");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("why"); // the reason the failed send gives
        const QString failed =
            u"Fehler: Fehler beim Versenden !!!\nDer Server meldet: ERROR invalid message name"_s;
        const QString sent = u"Hinweis: Nachricht erfolgreich versendet."_s;
        const QString unreachable = u"Fehler: Fehler beim Versenden !!!\nServer nicht erreichbar"_s;
        QTest::newRow("server refuses") << u"refuse"_s << QStringList() << failed << 2 << failed;
        QTest::newRow("reply lost after storing")
            << u"lose reply"_s << QStringList{kSentToMain} << sent << 1 << unreachable;
        QTest::newRow("server down, then restarted")
            << u"restart"_s << QStringList() << sent << 2 << unreachable;
    }
    void sendWritePaths() {
        QFETCH(QString, trouble);
        QFETCH(QStringList, storedAfterFirst);
        QFETCH(QString, secondBox);
        QFETCH(int, requests);
        QFETCH(QString, why);
        const QString badName = u"33333---Halle..Nord---HN333---01.01.2022"_s;
        MessageConsole c({kNeuStadt, badName});
        QVERIFY(userClick(c.main->ui().MessCenter));
        MessageCenterWindow& m = *c.center;
        const int choice = trouble == u"refuse" ? 3 : 1;
        m.Combo1()->setCurrentIndex(choice);
        m.Combo1_Click(choice);
        type(m.Text1(), u"Bitte zurückrufen"_s);
        if (trouble == u"lose reply")
            c.watched.replyLost = "addmess.cgi";
        if (trouble == u"restart")
            QCOMPARE(c.h.server.stop(), 0);

        QVERIFY(userClick(m.sendmess()));
        QCOMPARE(c.h.messages.size(), 1);
        QVERIFY2(c.h.messages.first().startsWith(why), qPrintable(c.h.messages.first()));
        QCOMPARE(c.stored(), storedAfterFirst);
        QCOMPARE(m.Text1()->toPlainText(), u"Bitte zurückrufen"_s); // kept for sending again

        if (trouble == u"restart")
            QVERIFY2(c.h.server.start(), qPrintable(c.h.server.errorString()));
        c.h.clock.set(kNow.addSecs(120)); // sent again two minutes later
        c.h.messages.clear();
        QVERIFY(userClick(m.sendmess()));
        QCOMPARE(c.h.messages, QStringList{secondBox});
        QCOMPARE(c.watched.count("addmess.cgi"), requests);
        if (trouble == u"refuse") {
            QCOMPARE(c.stored(), QStringList());
        } else {
            QCOMPARE(c.stored().size(), 1);
            QCOMPARE(c.body(c.stored().first()), QByteArray("Bitte%20zurueckrufen"));
        }
    }

    // While closed the window checks every 11 seconds and pops up modal when the number
    // of unread head-office messages changed; an open pop-up only shows the newest.
    void pollAndPopUp() {
        MessageConsole c;
        c.put(mainName(1), "Nachricht%201");
        QVERIFY(userClick(c.main->ui().MessCenter));
        MessageCenterWindow& m = *c.center;
        c.timer->advanceSeconds(30);
        QCOMPARE(c.watched.count("readmess.cgi"), 1); // no polling while opened by the button
        QVERIFY(userClick(m.setend()));

        c.timer->advanceSeconds(11);
        QCOMPARE(c.watched.count("readmess.cgi"), 2);
        QCOMPARE(c.h.modalCount, 0); // unchanged: no pop-up

        c.put(mainName(2), "Nachricht%202");
        c.timer->advanceSeconds(10);
        QCOMPARE(c.watched.count("readmess.cgi"), 2);
        QCOMPARE(m.nextlook()->text(), u"10"_s);
        bool replaced = false;
        c.h.answer = [&](QDialog& dialog) {
            dialog.show();
            // A further change while it is shown: the newest in the same window.
            c.put(mainName(3), "Nachricht%203");
            c.timer->advanceSeconds(11);
            replaced = shownBody(m) == u"Nachricht 3"_s;
            dialog.hide();
            return 0;
        };
        c.timer->advanceSeconds(1);
        QCOMPARE(c.h.modalCount, 1);
        QVERIFY(replaced);
        QCOMPARE(c.caption(), u"Message Center\n3 Nachrichten"_s);
        QCOMPARE(m.notiz()->text(), u"Neueste Nachricht wird angezeigt."_s);
        QCOMPARE(m.Licname()->text(), QString()); // no branch chosen: no recipient yet

        c.h.answer = nullptr;
        c.timer->advanceSeconds(11);
        QCOMPARE(c.h.modalCount, 1);
        c.remove(mainName(3));
        c.timer->advanceSeconds(11);
        QCOMPARE(c.h.modalCount, 2); // fewer, and still some
        QCOMPARE(shownBody(m), u"Nachricht 2"_s);
        c.remove(mainName(2));
        c.remove(mainName(1));
        c.timer->advanceSeconds(11);
        QCOMPARE(c.h.modalCount, 2); // none left: the caption only
        QCOMPARE(c.caption(), u"Message Center\n0 Nachrichten"_s);
    }

    // A poll while the window is popped up lists the messages anew; "Nachricht löschen"
    // still deletes the message that is shown.
    void deleteWhilePoppedUp() {
        MessageConsole c;
        c.put(mainName(1), "Nachricht%201");
        QVERIFY(userClick(c.main->ui().MessCenter));
        MessageCenterWindow& m = *c.center;
        QVERIFY(userClick(m.setend()));
        c.put(mainName(2), "Nachricht%202");
        bool deleted = false;
        c.h.answer = [&](QDialog& dialog) {
            dialog.show();
            const bool shown = shownBody(m) == u"Nachricht 2"_s;
            c.timer->advanceSeconds(11); // the next poll, the same two messages
            const bool listedAnew = m.List1Index() == -1;
            userClick(m.messread());
            deleted = shown && listedAnew && c.stored() == QStringList{mainName(1)};
            dialog.hide();
            return 0;
        };
        c.timer->advanceSeconds(11);
        QCOMPARE(c.h.modalCount, 1);
        QVERIFY(deleted);
        QCOMPARE(c.caption(), u"Message Center\n1 Nachrichten"_s);
        QCOMPARE(m.Text1()->toPlainText(), QString());
    }

    // Without a choice in Combo1 the message goes to the branch chosen in the main
    // window when it is sent, and Licname shows it beforehand, also after a pop-up.
    void defaultRecipientFollowsMainWindow() {
        MessageConsole c;
        c.main->chooseBranch(1);             // Zweitort
        c.put(mainName(1), "Nachricht%201"); // shown at the first opening
        QVERIFY(userClick(c.main->ui().MessCenter));
        MessageCenterWindow& m = *c.center;
        QCOMPARE(m.Licname()->text(), u"22222 Zweitort"_s);
        QCOMPARE(m.recipient().key, u"ZW22B"_s);
        QVERIFY(userClick(m.setend()));

        // Another branch in the main window: the next opening shows and uses it.
        c.main->chooseBranch(0);
        QVERIFY(userClick(c.main->ui().MessCenter));
        QCOMPARE(m.Licname()->text(), u"12345 Neu Stadt Mitte"_s);
        type(m.Text1(), u"Hallo"_s);
        QVERIFY(userClick(m.sendmess()));
        QCOMPARE(c.h.messages, QStringList{u"Hinweis: Nachricht erfolgreich versendet."_s});
        QCOMPARE(c.stored(), (QStringList{mainName(1), kSentToNeuStadt}));

        // Chosen while the window is open: shown at once.
        c.main->chooseBranch(1);
        QCOMPARE(m.Licname()->text(), u"22222 Zweitort"_s);
        c.h.clock.set(kNow.addSecs(60));
        c.h.messages.clear();
        type(m.Text1(), u"Hallo"_s);
        QVERIFY(userClick(m.sendmess()));
        QCOMPARE(c.h.messages, QStringList{u"Hinweis: Nachricht erfolgreich versendet."_s});
        QVERIFY(c.stored().contains(u"2026_6_10_14:31_22222---Zweitort_ZW22B"_s));
    }

    // Not reachable: the window says so instead of counting 0, and the button keeps
    // its number, so the return of the server pops nothing up.
    void serverUnreachable() {
        MessageConsole c;
        c.put(mainName(1), "x");
        QVERIFY(userClick(c.main->ui().MessCenter));
        MessageCenterWindow& m = *c.center;
        QVERIFY(userClick(m.setend()));
        QCOMPARE(c.h.server.stop(), 0);
        c.timer->advanceSeconds(11);
        QCOMPARE(m.meldung()->text(), messageServerUnreachableText());
        QCOMPARE(c.caption(), u"Message Center\n1 Nachrichten"_s);
        QCOMPARE(c.h.modalCount, 0);

        QVERIFY2(c.h.server.start(), qPrintable(c.h.server.errorString()));
        c.timer->advanceSeconds(11);
        QVERIFY(m.meldung()->text().startsWith(u"Sie haben 1 ungelesene Nachrichten."_s));
        QCOMPARE(c.h.modalCount, 0);
    }

    // A listing the server refuses (an account it does not know) counts nothing either.
    void listingRefused() {
        MessageConsole c({kNeuStadt}, u"K0000"_s);
        c.put(mainName(1), "x");
        QVERIFY(userClick(c.main->ui().MessCenter));
        QCOMPARE(c.center->meldung()->text(), u"Der Server hat die Abfrage der Nachrichten abgelehnt."_s);
        QCOMPARE(c.caption(), u"Message - Center"_s);
        QCOMPARE(c.center->List1(), QStringList());
    }

    // A double click on a guest identifier in a message searches all branches for it.
    void doubleClickSearches_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("found"); // empty: no search
        QTest::newRow("24 characters") << u"MXMRMXMR19800101BNNTHSTR"_s << u"MXMRMXMR19800101BNNTHSTR"_s;
        QTest::newRow("25 characters") << u"MXMRMXMR19800101BNNTHSTRX"_s << QString();
        QTest::newRow("26 with Oe for Ö") << u"MOeMOeMXMR19800101BNNTHSTR"_s << u"MÖMÖMXMR19800101BNNTHSTR"_s;
    }
    void doubleClickSearches() {
        QFETCH(QString, word);
        QFETCH(QString, found);
        MessageConsole c;
        c.h.setGuests(u"ZW22B"_s, {guest(u"MXMRMXMR19800101BNNTHSTR"_s, u"Maier"_s, u"Max"_s, u"01.01.1980"_s,
                                         u"Zweitort"_s, u"01.02.2024;ZW22B;0"_s),
                                   guest(u"MÖMÖMXMR19800101BNNTHSTR"_s, u"Möller"_s, u"Max"_s,
                                         u"01.01.1980"_s, u"Zweitort"_s, u"01.02.2024;ZW22B;0"_s)});
        c.put(mainName(1), (u"Gast%20"_s + word + u"%20gesperrt"_s).toLatin1());
        QVERIFY(userClick(c.main->ui().MessCenter));
        MessageCenterWindow& m = *c.center;

        QTextCursor cursor(m.Text1()->document());
        cursor.setPosition(int(m.Text1()->toPlainText().indexOf(word)) + 3);
        QVERIFY(userDoubleClickAt(m.Text1()->viewport(), m.Text1()->cursorRect(cursor).center()));
        QCOMPARE(m.Text1()->textCursor().selectedText(), word);
        QCOMPARE(c.main->ui().datarecord[FieldIndex]->text(), found);
        if (found.isEmpty()) {
            QCOMPARE(c.main->lastSearchOutcome(), SearchOutcome::NotRun);
            QCOMPARE(c.main->ui().suchfeld->text(), u"Bitte Suchtext eingeben."_s);
        } else {
            QCOMPARE(c.main->lastSearchOutcome(), SearchOutcome::Single);
            QCOMPARE(c.main->ui().Licname->text(), u"22222   Zweitort"_s);
        }
    }

    // Built with the console's state, the services and two actions alone, without a
    // main window: the picker lists the state's branch rows, the recipient follows the
    // state's branch when a branch request is announced, the button's caption and the
    // identifier search go through the actions.
    void builtFromItsInput() {
        ConsoleHarness h;
        h.server.writeFile(h.serverAccountFile(u"mess/"_s + mainName(1) + u".ini"_s),
                           "Gast%20MXMRMXMR19800101BNNTHSTR%20gesperrt");
        ConsoleState state;
        state.setBranchRows({kNeuStadt, kZweitort});
        state.setBranch({u"ZW22B"_s, u"22222   Zweitort"_s});
        QStringList captions;
        QStringList searched;
        MessageCenterActions actions{[&](const QString& words) { searched << words; },
                                     [&](const QString& caption) { captions << caption; }};
        MessageCenterWindow m({state, *h.context, actions}, std::make_unique<ClockPollTimer>(h.clock, 1000),
                              nullptr);
        m.openFromButton();

        QCOMPARE(m.Combo1()->count(), 4);
        QCOMPARE(m.Combo1()->itemData(3).toString(), kZweitort);
        QCOMPARE(m.Licname()->text(), u"22222 Zweitort"_s);
        QCOMPARE(m.recipient().key, u"ZW22B"_s);
        QCOMPARE(captions, QStringList{u"Message Center\n1 Nachrichten"_s});
        // The newest head-office message is shown.
        QCOMPARE(m.Text1()->toPlainText().split(u'\n').at(1), u"1.9.2024 - 08:00  an  MAIN"_s);

        // Another branch in the state shows when a request for it is announced.
        state.setBranch({u"AB12C"_s, u"12345   Neu Stadt Mitte"_s});
        QCOMPARE(m.recipient().key, u"ZW22B"_s);
        m.followChosenBranch();
        QCOMPARE(m.Licname()->text(), u"12345 Neu Stadt Mitte"_s);
        QCOMPARE(m.recipient().key, u"AB12C"_s);

        const QString word = u"MXMRMXMR19800101BNNTHSTR"_s;
        QTextCursor cursor(m.Text1()->document());
        cursor.setPosition(int(m.Text1()->toPlainText().indexOf(word)) + 3);
        QVERIFY(userDoubleClickAt(m.Text1()->viewport(), m.Text1()->cursorRect(cursor).center()));
        QCOMPARE(searched, QStringList{word});
    }

    // The printout read back from its PDF: every line, also without a line break, and
    // a long text over several pages.
    void printout_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pages");
        QStringList many;
        for (int i = 1; i <= 70; ++i)
            many << u"Zeile %1"_s.arg(i);
        QTest::newRow("no line break") << u"Nur eine Zeile ohne Umbruch"_s << 1;
        QTest::newRow("70 lines") << many.join(u'\n') << 2;
    }
    void printout() {
        QFETCH(QString, text);
        QFETCH(int, pages);
        MessageConsole c;
        QVERIFY(userClick(c.main->ui().MessCenter));
        MessageCenterWindow& m = *c.center;
        m.Text1()->setPlainText(text);
        QVERIFY(userClick(m.druck()));
        const QStringList files = QDir(c.h.folders().printFolder()).entryList({u"*.pdf"_s}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString pdf = c.h.folders().printFolder() + files.first();
        QVERIFY(m.printNote()->text().contains(QDir::toNativeSeparators(pdf)));

        QProcess info;
        info.start(u"pdfinfo"_s, {pdf});
        QVERIFY(info.waitForFinished(30000));
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(u"Pages:\\s+%1\\n"_s.arg(pages))));
        QStringList printed;
        for (int page = 1; page <= pages; ++page) {
            QProcess toText;
            toText.start(u"pdftotext"_s, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page),
                                          u"-layout"_s, pdf, u"-"_s});
            QVERIFY(toText.waitForFinished(30000));
            for (const QString& line : QString::fromUtf8(toText.readAllStandardOutput()).split(u'\n')) {
                if (!line.trimmed().isEmpty())
                    printed << line.trimmed();
            }
        }
        QCOMPARE(printed,
                 QStringList{u"Message Center - Nachricht:"_s} + text.split(u'\n') + QStringList{u"Ende:"_s});
    }
};

QTEST_MAIN(TestMessageCenter)
#include "tst_message_center.moc"
