// Choosing a branch in lics: download or refresh of its guests, the lists and the
// status sentences of the guest view, against the reference data server.

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/start_window.h"
#include "testkit/console_harness.h"
#include "testkit/user_input.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>

using namespace korvalo;
using namespace korvalo::test;

namespace {

const QString kBranchA = u"AB12C"_s;
const QString kBranchB = u"ZW22B"_s;
const QString kEntryA = u"12345---Neustadt%20Halle%202---AB12C---01.02.2020"_s;
const QString kEntryB = u"22222---Zweitort---ZW22B---01.01.2021"_s;

QString status(const QString& kind, const QString& end = QString()) {
    return u"01.02.2024;AB12C;"_s + kind + (end.isEmpty() ? QString() : u";"_s + end);
}

// Family names without digits: a small letter and a digit may form a storage token.
QString familyName(int i) {
    return u"Muster"_s + QChar(u'A' + i / 26 % 26) + QChar(u'A' + i % 26);
}

QList<GuestRecord> numberedGuests(int count, int blocked) {
    QList<GuestRecord> guests;
    for (int i = 0; i < count; ++i)
        guests << guest(u"IDX%1"_s.arg(i, 4, 10, QLatin1Char('0')), familyName(i), u"Erika"_s,
                        u"01.01.1970"_s, u"Halle"_s, i < blocked ? status(u"2"_s, u"-"_s) : status(u"0"_s));
    return guests;
}

bool shownIn(const QWidget* window, const QWidget* w) {
    return w->isVisibleTo(window);
}

} // namespace

class TestBranchLoading : public QObject {
    Q_OBJECT

    std::unique_ptr<ConsoleHarness> h;
    std::unique_ptr<MainWindow> main;

    // A shown main window after its load sequence, over the two branches A and B.
    void openConsole() {
        h->setBranchList({kEntryB, kEntryA, u"0123456789"_s});
        main = buildMainWindow(*h->context);
        QVERIFY(main->Form_Load(StartWindow::versionLine()));
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    QString meldung() const { return main->ui().meldung->text(); }
    QStringList results() const { return main->ui().ergebnisseModel->entries(); }
    QStringList blocked() const { return main->ui().sperrlistModel->stringList(); }

private Q_SLOTS:
    void init() { h = std::make_unique<ConsoleHarness>(); }
    void cleanup() {
        main.reset();
        h.reset();
    }

    // A branch never loaded here is downloaded without asking for its time stamp;
    // the view is reset first and then filled.
    void firstChoiceDownloads() {
        h->setGuests(kBranchA, numberedGuests(250, 3));
        h->setServerStamp(kBranchA, kNow.addDays(1)); // not asked for
        openConsole();
        QCOMPARE(main->ui().licsModel->stringList(),
                 QStringList({u"12345---Neustadt Halle 2---AB12C---01.02.2020"_s, kEntryB}));

        // Left-overs of a guest shown before must go.
        main->ui().datarecord[1]->setText(u"Alt"_s);
        main->ui().TextOK->show();
        main->ui().changedata->show();
        main->ui().CheckIt->show();
        const QByteArray logBefore = h->server.log();

        userClickRow(main->ui().lics, 0);

        QCOMPARE(main->currentBranchKey(), kBranchA);
        QCOMPARE(main->ui().Licname->text(), u"12345   Neustadt Halle 2"_s);
        QVERIFY(!h->server.log().mid(logBefore.size()).contains("timestamp/"));
        QCOMPARE(h->downloadTime(kBranchA), u"10.06.2026 14:30:05"_s);
        QVERIFY(QFileInfo::exists(h->folders().branchCache(kBranchA)));
        main->guestData().waitForWorkingCopy();
        QCOMPARE(ConsoleHarness::readLocal(h->folders().clientdataIni()),
                 ConsoleHarness::readLocal(h->folders().branchCache(kBranchA)));

        QCOMPARE(main->spielerdata().size(), 250);
        QCOMPARE(main->List1Count(), 250);
        QCOMPARE(results().size(), 250);
        QCOMPARE(results().first(), u"MusterAA Erika 01.01.1970 Halle"_s + QString(40, u' ') + u"IDX0000"_s);
        QCOMPARE(blocked(),
                 QStringList({u"MusterAA Erika 01.01.1970 Halle"_s, u"MusterAB Erika 01.01.1970 Halle"_s,
                              u"MusterAC Erika 01.01.1970 Halle"_s}));
        QCOMPARE(meldung(),
                 u"Es befinden sich 250 Spieler in der Datenbank. Davon sind 3 intern gesperrt."_s);

        const MainWindowUi& ui = main->ui();
        QVERIFY(shownIn(main.get(), ui.Ergebnisse));
        QVERIFY(shownIn(main.get(), ui.Sperrliste));
        QVERIFY(!shownIn(main.get(), ui.Print2));
        QVERIFY(!shownIn(main.get(), ui.sperrlist));
        QVERIFY(shownIn(main.get(), ui.logs));
        QVERIFY(!shownIn(main.get(), ui.CheckIt));
        QVERIFY(!shownIn(main.get(), ui.TextOK));
        QVERIFY(!shownIn(main.get(), ui.changedata));
        QVERIFY(ui.datarecord[1]->text().isEmpty());
        QVERIFY(ui.suchen->isEnabled());
        QVERIFY(ui.suchfeld->isEnabled());
        QCOMPARE(ui.suchfeld->text(), u"Bitte Suchtext eingeben."_s);
        QCOMPARE(ui.Ergebnisse->model()->index(0, 0).data().toString(), results().first());
    }

    // The guest list empties only a field that is just "xy" (nothing typed); "xy"
    // inside a name stays ("Roxy", not "Ro").
    void xyOnlyAsAWholeField() {
        h->setGuests(kBranchA,
                     {guest(u"IDX1"_s, u"Begović"_s, u"Roxy"_s, u"01.01.1970"_s, u"xy"_s, status(u"0"_s)),
                      guest(u"IDX2"_s, u"Foxley"_s, u"Max"_s, u"xy"_s, u"Saxyn"_s, status(u"0"_s))});
        openConsole();
        userClickRow(main->ui().lics, 0);
        QCOMPARE(main->currentBranchKey(), kBranchA);
        QCOMPARE(results(), (QStringList{u"Begović Roxy 01.01.1970 "_s + QString(40, u' ') + u"IDX1"_s,
                                         u"Foxley Max  Saxyn"_s + QString(40, u' ') + u"IDX2"_s}));
        QCOMPARE(main->ui().Ergebnisse->model()->index(0, 0).data().toString(), results().first());
    }

    // The cached branch is downloaded again only when the server's time stamp is
    // later than the download time, to the second.
    void timestampRule_data() {
        QTest::addColumn<int>("offsetSeconds");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("one second earlier") << -1 << false;
        QTest::newRow("same second") << 0 << false;
        QTest::newRow("one second later") << 1 << true;
        QTest::newRow("a day later") << 86400 << true;
    }
    void timestampRule() {
        QFETCH(int, offsetSeconds);
        QFETCH(bool, reloads);
        h->setGuests(kBranchA, numberedGuests(5, 0));
        openConsole();
        main->chooseBranch(0);
        QCOMPARE(main->spielerdata().size(), 5);

        h->setGuests(kBranchA, numberedGuests(7, 1));
        h->setServerStamp(kBranchA, kNow.addSecs(offsetSeconds));
        h->clock.set(kNow.addSecs(3600));
        // Chosen again in code while it is the current row: the full handler runs.
        main->chooseBranch(0);

        QCOMPARE(main->spielerdata().size(), reloads ? 7 : 5);
        QCOMPARE(h->downloadTime(kBranchA), reloads ? u"10.06.2026 15:30:05"_s : u"10.06.2026 14:30:05"_s);
        QCOMPARE(meldung(),
                 reloads ? u"Es befinden sich 7 Spieler in der Datenbank. Davon sind 1 intern gesperrt."_s
                         : u"Es befinden sich 5 Spieler in der Datenbank. Davon sind 0 intern gesperrt."_s);
    }

    // User clicks: another row loads that branch, a click on the selected row loads it
    // again, the arrow keys move to the next branch.
    void userChoice() {
        h->setGuests(kBranchA, numberedGuests(4, 0));
        h->setGuests(kBranchB, numberedGuests(2, 0));
        openConsole();
        QListView* lics = main->ui().lics;
        userClickRow(lics, 1);
        QCOMPARE(main->currentBranchKey(), kBranchB);
        QCOMPARE(main->spielerdata().size(), 2);

        h->setGuests(kBranchB, numberedGuests(6, 0));
        h->setServerStamp(kBranchB, kNow.addSecs(1));
        userClickRow(lics, 1);
        QCOMPARE(main->spielerdata().size(), 6);

        lics->setFocus();
        QTest::keyClick(lics, Qt::Key_Up);
        QCOMPARE(main->currentBranchKey(), kBranchA);
        QCOMPARE(main->spielerdata().size(), 4);
    }

    // A request that does not complete leaves the cache, the working copy and the
    // download times as they were: the guests stay listed.
    void serverGone() {
        h->setGuests(kBranchA, numberedGuests(12, 2));
        h->setServerStamp(kBranchA, kNow.addDays(1));
        openConsole();
        main->chooseBranch(0);
        QCOMPARE(main->spielerdata().size(), 12);
        const QByteArray svrIni = ConsoleHarness::readLocal(h->folders().svrIni());
        const QByteArray cache = ConsoleHarness::readLocal(h->folders().branchCache(kBranchA));

        h->server.stop();
        h->clock.set(kNow.addDays(2));
        main->chooseBranch(0);
        QCOMPARE(main->spielerdata().size(), 12);
        QCOMPARE(results().size(), 12);
        QCOMPARE(meldung(), u"Es befinden sich 12 Spieler in der Datenbank. Davon sind 2 intern gesperrt."_s);

        // A branch without cache shows no guests and gets no cache file either.
        main->chooseBranch(1);
        QCOMPARE(main->currentBranchKey(), kBranchB);
        QVERIFY(main->spielerdata().isEmpty());
        QVERIFY(!QFileInfo::exists(h->folders().branchCache(kBranchB)));
        QVERIFY(!main->ui().suchen->isEnabled());

        QCOMPARE(ConsoleHarness::readLocal(h->folders().svrIni()), svrIni);
        QCOMPARE(ConsoleHarness::readLocal(h->folders().branchCache(kBranchA)), cache);
    }

    // Identical lines count once; a guest whose display text has 10 characters or
    // fewer is a guest but gets no result or block list entry; a play pause that
    // ended yesterday no longer counts, one that ends today does.
    void listRules() {
        QList<GuestRecord> guests{
            guest(u"A1"_s, u"Doppelt"_s, u"Dora"_s, u"02.02.1980"_s, u"Halle"_s, status(u"0"_s)),
            guest(u"A2"_s, u"Li"_s, u"Bo"_s, u"xy"_s, u"xy"_s, status(u"2"_s, u"-"_s)),
            guest(u"A3"_s, u"Gestern"_s, u"Paul"_s, u"03.03.1970"_s, u"Halle"_s,
                  status(u"5"_s, u"09.06.2026"_s)),
            guest(u"A4"_s, u"Heute"_s, u"Petra"_s, u"04.04.1970"_s, u"Halle"_s,
                  status(u"5"_s, u"10.06.2026"_s)),
            guest(u"A5"_s, u"Frei"_s, u"Fritz"_s, u"05.05.1970"_s, u"Halle"_s, status(u"0"_s, u"-"_s)),
        };
        h->setGuests(kBranchA, guests);
        const QByteArray file = h->server.readFile(h->serverAccountFile(u"data/AB12C.ini"_s));
        h->setGuestFile(kBranchA, file + file.left(file.indexOf('\n') + 1)); // first line twice
        openConsole();
        main->chooseBranch(0);

        QCOMPARE(main->spielerdata().size(), 5);
        QCOMPARE(main->List1Count(), 5);
        QVERIFY(std::any_of(main->spielerdata().cbegin(), main->spielerdata().cend(),
                            [](const DecodedGuest& g) { return g.line().startsWith(u"A2---Li---Bo---"_s); }));
        QCOMPARE(results().size(), 4);
        QVERIFY(!results().join(u'|').contains(u"Li Bo"_s));
        QCOMPARE(blocked(), QStringList({u"Heute Petra 04.04.1970 Halle"_s}));
        QCOMPARE(meldung(), u"Es befinden sich 5 Spieler in der Datenbank. Davon sind 1 intern gesperrt."_s);
    }

    void branchWithoutGuests() {
        h->setGuestFile(kBranchA, QByteArray());
        openConsole();
        main->chooseBranch(0);
        QVERIFY(main->spielerdata().isEmpty());
        QVERIFY(!main->ui().suchen->isEnabled());
        QVERIFY(main->ui().suchfeld->isEnabled());
        QVERIFY(!shownIn(main.get(), main->ui().Ergebnisse));
        QVERIFY(!shownIn(main.get(), main->ui().logs));
        QCOMPARE(meldung(), u"Es befinden sich 0 Spieler in der Datenbank. "_s);
    }

    // An entry without a key keeps the current branch; with no branch chosen yet
    // nothing is asked of the server.
    void entryWithoutKey() {
        h->setGuests(kBranchA, numberedGuests(3, 1));
        h->setBranchList({kEntryA, u"99999 ohne Schlüssel"_s});
        main = buildMainWindow(*h->context);
        QVERIFY(main->Form_Load(StartWindow::versionLine()));
        QCOMPARE(main->ui().licsModel->rowCount(), 2);

        const QByteArray logBefore = h->server.log();
        main->chooseBranch(1);
        QCOMPARE(main->currentBranchKey(), QString()); // no branch key chosen
        QVERIFY(main->spielerdata().isEmpty());
        QCOMPARE(h->server.log(), logBefore);

        main->chooseBranch(0);
        main->chooseBranch(1);
        QCOMPARE(main->currentBranchKey(), kBranchA);
        QCOMPARE(main->ui().Licname->text(), u"12345   Neustadt Halle 2"_s);
        QCOMPARE(main->spielerdata().size(), 3);
        QCOMPARE(meldung(), u"Es befinden sich 3 Spieler in der Datenbank. Davon sind 1 intern gesperrt."_s);
    }

    // While the block panel is open another branch cannot be chosen.
    void blockPanelOpen() {
        h->setGuests(kBranchA, numberedGuests(3, 0));
        h->setGuests(kBranchB, numberedGuests(8, 0));
        openConsole();
        main->chooseBranch(0);
        main->ui().Sperren->show();
        userClickRow(main->ui().lics, 1);
        QCOMPARE(main->currentBranchKey(), kBranchA);
        QCOMPARE(main->spielerdata().size(), 3);
        QCOMPARE(results().size(), 3);
        QVERIFY(!QFileInfo::exists(h->folders().branchCache(kBranchB)));
    }
};

QTEST_MAIN(TestBranchLoading)
#include "tst_branch_loading.moc"
