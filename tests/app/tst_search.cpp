// Finding guests in the main window: the search field with its button and Enter, the
// three outcomes, choosing a result, fresh server data before a search, the guest
// picture, and the search over all branches - with real clicks, against the
// reference data server.

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/main_window_ui.h"
#include "app/start_window.h"
#include "blocks/guest_search.h"
#include "testkit/console_harness.h"
#include "testkit/user_input.h"
#include "widgets/folder_list.h"
#include "widgets/title_strip.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTest>

using namespace korvalo;
using namespace korvalo::test;

namespace {

const QString kBranchA = u"AB12C"_s;
const QString kBranchB = u"ZW22B"_s;
const QString kBranchC = u"CC33D"_s;
const QString kEntryA = u"12345---Neustadt---AB12C---01.02.2020"_s;
const QString kEntryB = u"22222---Zweitort---ZW22B---01.01.2021"_s;
const QString kEntryC = u"33333---Drittstadt---CC33D---01.01.2022"_s;

QString open(const QString& registered = u"01.02.2024"_s) {
    return registered + u";AB12C;0"_s;
}

// The guests of branch A. Müller Anna was registered on the day Müller Hans was
// born; Schmidt's block reason holds the only "Spielraum"; Yaşar is stored with the
// token of ş; the two Leer guests have no town.
QList<GuestRecord> branchAGuests() {
    GuestRecord schmidt = guest(u"IDXA003"_s, u"Schmidt"_s, u"Karl"_s, u"03.03.1960"_s, u"Leipzig"_s,
                                u"01.02.2024;AB12C;2;-"_s);
    schmidt[FieldBlockReason] = u"Randale123im123Spielraum"_s;
    return {guest(u"IDXA001"_s, u"Müller"_s, u"Hans"_s, u"01.06.1980"_s, u"Halle"_s, open()),
            guest(u"IDXA002"_s, u"Müller"_s, u"Anna"_s, u"02.02.1975"_s, u"Halle"_s, open(u"01.06.1980"_s)),
            schmidt,
            guest(u"IDXA004"_s, u"Yaşar"_s, u"Ayşe"_s, u"04.04.1990"_s, u"Köln"_s, open()),
            guest(u"IDXA005"_s, u"Leer"_s, u"Anton"_s, u"05.05.1985"_s, u"xy"_s, open()),
            guest(u"IDXA006"_s, u"Leer"_s, u"Berta"_s, u"06.06.1986"_s, u"xy"_s, open())};
}

// Types text key by key as a keyboard does, also letters beyond Latin-1 (ş).
void typeKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

bool shownIn(const QWidget* window, const QWidget* w) {
    return w->isVisibleTo(window);
}

void writeJpeg(const QString& path, QSize size, Qt::GlobalColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "JPG"));
}

} // namespace

class TestSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<ConsoleHarness> h;
    std::unique_ptr<MainWindow> main;

    void openConsole(const QStringList& branches = {kEntryA}) {
        h->setBranchList(branches);
        main = buildMainWindow(*h->context);
        QVERIFY(main->Form_Load(StartWindow::versionLine()));
        main->resize(1366, 768);
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    void openBranchA() {
        h->setGuests(kBranchA, branchAGuests());
        openConsole();
        main->chooseBranch(0);
        QCOMPARE(main->spielerdata().size(), 6);
    }
    const MainWindowUi& ui() const { return main->ui(); }
    QString meldung() const { return ui().meldung->text(); }
    QStringList results() const { return ui().ergebnisseModel->entries(); }

    // Clicks into the search field (which clears the prompt) and types text over
    // whatever it holds.
    void type(const QString& text) {
        userClick(ui().suchfeld);
        ui().suchfeld->selectAll();
        typeKeys(ui().suchfeld, text);
    }
    void clickSearch(std::source_location at = std::source_location::current()) {
        userClick(ui().suchen, at);
    }
    void pressEnter() { QTest::keyClick(ui().suchfeld, Qt::Key_Return); }
    void clickResult(int row, std::source_location at = std::source_location::current()) {
        userClickRow(ui().Ergebnisse, row, at);
    }
    QString loadedIndex() const { return ui().datarecord[FieldIndex]->text(); }

private Q_SLOTS:
    void init() { h = std::make_unique<ConsoleHarness>(); }
    void cleanup() {
        main.reset();
        h.reset();
    }

    // Several matches list them and leave the words in the field for one more;
    // one match is loaded and checked; no match empties the form for a new guest.
    void outcomes() {
        openBranchA();
        type(u"müller"_s);
        ui().datarecord[FieldFamilyName]->setText(u"Alt"_s);
        clickSearch();
        QCOMPARE(meldung(), u"Es wurden 2 gespeicherte Spieler gefunden. Geben Sie weitere Kriterien ein."_s);
        QCOMPARE(ui().suchfeld->text(), u"müller "_s);
        QVERIFY(ui().suchfeld->hasFocus());
        QCOMPARE(ui().suchfeld->cursorPosition(), 7);
        QVERIFY(!ui().suchfeld->hasSelectedText());
        QCOMPARE(main->suchenergebnis().size(), 2);
        QCOMPARE(results().size(), 2);
        QVERIFY(results().at(0).startsWith(u"Müller Anna 02.02.1975 Halle"_s + QString(40, u' ')));
        QVERIFY(shownIn(main.get(), ui().Ergebnisse));
        QVERIFY(ui().datarecord[FieldFamilyName]->text().isEmpty());
        QVERIFY(!shownIn(main.get(), ui().CheckIt));

        // The caret is at the end: the next word is simply typed on.
        typeKeys(ui().suchfeld, u"hans"_s);
        pressEnter();
        QCOMPARE(loadedIndex(), u"IDXA001"_s);
        QCOMPARE(ui().datarecord[FieldFamilyName]->text(), u"Müller"_s);
        QCOMPARE(ui().datarecord[FieldTown]->text(), u"Halle"_s);
        QCOMPARE(ui().suchfeld->text(), kSearchPrompt);
        QCOMPARE(ui().Dokument->currentIndex(), 1);
        QCOMPARE(ui().regseit->text(), u"01.02.2024"_s);
        QVERIFY(shownIn(main.get(), ui().regseitt));
        QVERIFY(!main->state().openGuestKey().isEmpty());
        QVERIFY(shownIn(main.get(), ui().TextOK));
        QVERIFY(!shownIn(main.get(), ui().TextNO));
        for (QWidget* w :
             {static_cast<QWidget*>(ui().changedata), static_cast<QWidget*>(ui().deleteDatensatz),
              static_cast<QWidget*>(ui().sperr_butt)})
            QVERIFY(shownIn(main.get(), w));
        QVERIFY(!shownIn(main.get(), ui().Ergebnisse));
        QVERIFY(!shownIn(main.get(), ui().Command15)); // no OASIS address
        QVERIFY(!shownIn(main.get(), ui().chip_save_1));
        QCOMPARE(meldung(), QString()); // the check ends with an empty status line

        type(u"niemand"_s);
        clickSearch();
        QCOMPARE(meldung(), u"Kein Datensatz gefunden !"_s);
        QVERIFY(ui().datarecord[FieldIndex]->text().isEmpty());
        // The words stay, selected in the search field.
        QCOMPARE(ui().suchfeld->text(), u"niemand"_s);
        QCOMPARE(ui().suchfeld->selectedText(), u"niemand"_s);
        QVERIFY(!shownIn(main.get(), ui().TextOK));
        QVERIFY(!shownIn(main.get(), ui().Ergebnisse));
        QVERIFY(ui().suchfeld->hasFocus());
    }

    // Which lines a search text finds, and what the field holds after a listing.
    void words_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("fieldAfter"); // for several matches

        const QStringList mueller{u"IDXA001"_s, u"IDXA002"_s};
        QTest::newRow("case and umlauts") << u"MÜLLER hans"_s << QStringList{u"IDXA001"_s} << QString();
        QTest::newRow("umlaut typed without its dots")
            << u"muller hans"_s << QStringList{u"IDXA001"_s} << QString();
        QTest::newRow("umlaut spelled out") << u"mueller"_s << mueller << u"mueller "_s;
        QTest::newRow("town in capitals") << u"KÖLN"_s << QStringList{u"IDXA004"_s} << QString();
        QTest::newRow("birth date and registration date") << u"01.06.1980"_s << mueller << u"01.06.1980 "_s;
        QTest::newRow("word only in the reason") << u"spielraum"_s << QStringList{u"IDXA003"_s} << QString();
        QTest::newRow("reason as stored") << u"randale123im"_s << QStringList{u"IDXA003"_s} << QString();
        QTest::newRow("two blanks between words")
            << u"müller  hans"_s << QStringList{u"IDXA001"_s} << QString();
        QTest::newRow("twelve trailing blanks")
            << u"hans"_s + QString(12, u' ') << QStringList{u"IDXA001"_s} << QString();
        QTest::newRow("thirteen trailing blanks, listed")
            << u"müller"_s + QString(13, u' ') << mueller << u"müller"_s + QString(3, u' ');
        QTest::newRow("town of two") << u"halle"_s << mueller << u"halle "_s;
        QTest::newRow("none") << u"müller karl"_s << QStringList{} << QString();
    }
    void words() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QFETCH(QString, fieldAfter);
        openBranchA();
        type(text);
        clickSearch();

        QStringList indexes;
        for (const DecodedGuest& guest : main->suchenergebnis())
            indexes << guest.index().toString();
        QCOMPARE(indexes, found);
        if (found.size() == 1)
            QCOMPARE(loadedIndex(), found.first());
        if (found.size() > 1)
            QCOMPARE(ui().suchfeld->text(), fieldAfter);
    }

    // ş is stored as its token; the button and Enter both escape the typed text.
    void tokenLetterByButtonAndEnter() {
        openBranchA();
        QVERIFY(
            std::any_of(main->spielerdata().cbegin(), main->spielerdata().cend(), [](const DecodedGuest& g) {
                return g.line().startsWith(u"IDXA004---Yass2ar---Ayss2e---"_s);
            }));

        type(u"yaşar"_s);
        clickSearch();
        QCOMPARE(loadedIndex(), u"IDXA004"_s);
        QCOMPARE(ui().datarecord[FieldFamilyName]->text(), u"Yaşar"_s);
        QCOMPARE(ui().datarecord[FieldFirstNames]->text(), u"Ayşe"_s);

        type(u"ayşe köln"_s);
        pressEnter();
        QCOMPARE(main->suchenergebnis().size(), 1);
        QCOMPARE(loadedIndex(), u"IDXA004"_s);
    }

    // The list shows display texts; the entry holds the index. A chosen entry loads
    // exactly its guest, also one without a town (two blanks before the index) and
    // one that is not the first entry.
    void chooseResult() {
        openBranchA();
        QCOMPARE(results().size(), 6);
        auto* delegate = qobject_cast<QStyledItemDelegate*>(ui().Ergebnisse->itemDelegate());
        QVERIFY(delegate);
        const QString firstEntry = results().first();
        QVERIFY(firstEntry.endsWith(QString(40, u' ') + u"IDXA005"_s));
        QCOMPARE(delegate->displayText(firstEntry, QLocale()), u"Leer Anton 05.05.1985 "_s);

        type(u"leer"_s);
        clickSearch();
        QCOMPARE(results().size(), 2);
        clickResult(1);
        QCOMPARE(loadedIndex(), u"IDXA006"_s);
        QCOMPARE(ui().datarecord[FieldFirstNames]->text(), u"Berta"_s);
        QCOMPARE(ui().datarecord[FieldTown]->text(), QString());
        QVERIFY(shownIn(main.get(), ui().suchfeld));

        type(u"leer"_s);
        clickSearch();
        clickResult(0);
        QCOMPARE(loadedIndex(), u"IDXA005"_s);

        // From the full list of the branch, by keyboard.
        main->chooseBranch(0);
        ui().Ergebnisse->setFocus();
        ui().Ergebnisse->setCurrentIndex(ui().ergebnisseModel->index(3));
        QTest::keyClick(ui().Ergebnisse, Qt::Key_Return);
        QCOMPARE(loadedIndex(), u"IDXA001"_s);
    }

    // The lists answer the mouse where the user sees them: a click on a branch loads
    // it, the wheel and the scroll bar move the guest list, a click or a double
    // click on a guest or a search result opens it.
    void listsByMouse() {
        QList<GuestRecord> guests = branchAGuests();
        for (int i = 0; i < 150; ++i)
            guests << guest(u"IDXB%1"_s.arg(i, 3, 10, QLatin1Char('0')),
                            u"Gast%1"_s.arg(i, 3, 10, QLatin1Char('0')), u"Otto"_s, u"01.01.1970"_s,
                            u"Halle"_s, open());
        h->setGuests(kBranchA, guests);
        openConsole();

        QVERIFY(userClickRow(ui().lics, 0));
        QCOMPARE(main->spielerdata().size(), 156);
        QListView* list = ui().Ergebnisse;
        QVERIFY(list->isVisible());
        QScrollBar* bar = list->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), 0);

        QVERIFY(userWheelAt(list->viewport(), list->viewport()->rect().center(), -2));
        const int wheeled = bar->value();
        QVERIFY2(wheeled > 0, "the wheel did not scroll the guest list");
        // Below the handle of the scroll bar: one page further down.
        QVERIFY(userClickAt(bar, QPoint(bar->width() / 2, bar->height() - bar->width() - 4)));
        QVERIFY(bar->value() > wheeled);

        const QModelIndex shownFirst = list->indexAt(QPoint(4, 4));
        QVERIFY(shownFirst.row() > 0);
        const QString entry = results().at(shownFirst.row() + 1);
        QVERIFY(userClickRow(list, shownFirst.row() + 1));
        QVERIFY(entry.endsWith(loadedIndex()));

        type(u"müller"_s);
        clickSearch();
        QCOMPARE(results().size(), 2);
        QVERIFY(userDoubleClickRow(list, 1));
        QCOMPARE(loadedIndex(), u"IDXA001"_s);
    }

    // From 1280x720 up the window shows everything without scrolling; below, down to
    // 1024x600, the area between the title strip and the status line scrolls, and
    // each control can be scrolled to and clicked. The admission verdict, a long
    // block reason included, always gets the height its wrapped lines need.
    void windowSizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("scrolls"); // 1 yes, 0 no, -1 as the content needs
        QTest::newRow("800x480") << QSize(800, 480) << 1;
        QTest::newRow("1024x600") << QSize(1024, 600) << -1;
        QTest::newRow("1280x720") << QSize(1280, 720) << 0;
        QTest::newRow("1366x768") << QSize(1366, 768) << 0;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 0;
    }
    void windowSizes() {
        QFETCH(QSize, size);
        QFETCH(int, scrolls);
        QList<GuestRecord> guests = branchAGuests();
        guests[2][FieldBlockReason] =
            u"Randale123im123Spielraum123und123Bedrohung123des123Personals123am123Tresen"_s;
        h->setGuests(kBranchA, guests);
        openConsole();
        main->chooseBranch(0);
        type(u"schmidt"_s);
        clickSearch();
        QCOMPARE(loadedIndex(), u"IDXA003"_s);
        QVERIFY(ui().TextNO->isVisible());

        main->resize(size);
        QTRY_COMPARE(main->size(), size);
        QTRY_COMPARE(ui().bodyScroll->viewport()->height(),
                     size.height() - ui().titleStrip->height() - ui().meldung->height() -
                         (ui().bodyScroll->horizontalScrollBar()->isVisible()
                              ? ui().bodyScroll->horizontalScrollBar()->height()
                              : 0));
        QVERIFY(ui().meldung->isVisible());
        const auto barShown = [this] {
            return ui().bodyScroll->horizontalScrollBar()->isVisible() ||
                   ui().bodyScroll->verticalScrollBar()->isVisible();
        };
        if (scrolls == 1)
            QTRY_VERIFY(barShown());
        if (scrolls == 0) {
            QTest::qWait(20);
            QVERIFY(!barShown());
        }

        QLabel* verdict = ui().TextNO;
        ui().bodyScroll->ensureWidgetVisible(verdict, 0, 0);
        QVERIFY(verdict->height() >= verdict->heightForWidth(verdict->width()));
        const QRect inViewport(verdict->mapTo(ui().bodyScroll->viewport(), QPoint(0, 0)), verdict->size());
        QVERIFY(ui().bodyScroll->viewport()->rect().contains(inViewport));

        for (QWidget* control : std::initializer_list<QWidget*>{ui().sperr_butt, ui().lics, ui().suchen}) {
            ui().bodyScroll->ensureWidgetVisible(control);
            QVERIFY(reachable(control, control->rect().center()));
        }
    }

    // Every search asks for the server's time stamp; newer data replaces the guest
    // list before the words are looked for, and the editor can merge what it holds.
    void freshDataBeforeSearch() {
        openBranchA();
        QStringList signals_;
        connect(main.get(), &MainWindow::aboutToRequestBranch, this,
                [&](const QString& key) { signals_ << u"request "_s + key; });
        connect(main.get(), &MainWindow::guestListLoaded, this,
                [&](const QString& key) { signals_ << u"loaded "_s + key; });

        type(u"neumann"_s);
        clickSearch();
        QCOMPARE(meldung(), u"Kein Datensatz gefunden !"_s);
        QCOMPARE(signals_, QStringList{u"request AB12C"_s});

        QList<GuestRecord> guests = branchAGuests();
        guests << guest(u"IDXA007"_s, u"Neumann"_s, u"Nina"_s, u"07.07.1977"_s, u"Halle"_s,
                        u"01.02.2024;AB12C;3;-"_s);
        h->setGuests(kBranchA, guests);
        h->setServerStamp(kBranchA, kNow.addSecs(1));
        h->clock.set(kNow.addSecs(60));
        signals_.clear();
        type(u"neumann"_s);
        clickSearch();
        QCOMPARE(signals_, QStringList({u"request AB12C"_s, u"loaded AB12C"_s}));
        QCOMPARE(main->spielerdata().size(), 7);
        QCOMPARE(loadedIndex(), u"IDXA007"_s);
        QVERIFY(shownIn(main.get(), ui().TextNO));
        // The block list printed from this branch knows the new block.
        QVERIFY(ui().sperrlistModel->stringList().contains(u"Neumann Nina 07.07.1977 Halle"_s));

        // A guest the editor adds to the list is found at once.
        main->state().guestsForEdit().append(
            DecodedGuest(GuestRecord{u"IDXA008"_s, u"Zander"_s, u"Zora"_s, u"Zander"_s, u"xy"_s,
                                     u"08.08.1988"_s, u"Berlin"_s, u"12345"_s, u"Halle"_s, u"Weg"_s, u"xy"_s,
                                     u"1"_s, u"Reisepass"_s, u"xy"_s, u"xy"_s, u"01.02.2024;AB12C;0"_s}));
        main->guestListChanged();
        type(u"zander"_s);
        clickSearch();
        QCOMPARE(loadedIndex(), u"IDXA008"_s);
        QCOMPARE(ui().Dokument->currentIndex(), 2);
        QCOMPARE(ui().datarecord[FieldNickname]->text(), QString());
    }

    // The picture of the guest fills the picture area; the ID scan is preferred and
    // takes the narrower middle part. A guest without picture shows none, not the
    // picture of the guest before.
    void guestPicture() {
        const QString pictures = h->home.path() + u"/bilder"_s;
        QVERIFY(QDir().mkpath(pictures));
        writeJpeg(pictures + u"/IDXA001.jpg"_s, QSize(300, 400), Qt::red);
        writeJpeg(pictures + u"/IDXA002.jpg"_s, QSize(300, 400), Qt::red);
        writeJpeg(pictures + u"/IDXA002VIZ.jpg"_s, QSize(500, 320), Qt::blue);
        QVERIFY(QDir().mkpath(h->folders().root()));
        ProfileStore::Write_Profile(h->folders().svrIni(), u"start"_s, u"GpicP"_s, pictures);
        h->setGuests(kBranchA, branchAGuests());
        openConsole();
        QCOMPARE(ui().GpicP->path(), pictures);
        main->chooseBranch(0);

        type(u"müller hans"_s);
        clickSearch();
        QVERIFY(shownIn(main.get(), ui().GBild));
        const QRect area = ui().GBild->contentsRect();
        QCOMPARE(ui().GBild->pixmap().size(), area.size());

        type(u"müller anna"_s);
        clickSearch();
        QVERIFY(shownIn(main.get(), ui().GBild));
        QCOMPARE(ui().GBild->pixmap().size(), idScanArea(area).size());
        QCOMPARE(ui().GBild->pixmap().toImage().pixelColor(5, 5).blue() > 200, true);

        // Straight from one guest to the next, without the form reset of a click
        // into the field (as the search over all branches does it).
        ui().suchfeld->setText(u"schmidt"_s);
        clickSearch();
        QCOMPARE(loadedIndex(), u"IDXA003"_s);
        QVERIFY(!shownIn(main.get(), ui().GBild));

        // Several matches: the list, not the picture.
        type(u"müller hans"_s);
        clickSearch();
        type(u"müller"_s);
        clickSearch();
        QVERIFY(!shownIn(main.get(), ui().GBild));
        QVERIFY(shownIn(main.get(), ui().Ergebnisse));
    }

    // Branch after branch: a branch whose matches are all too short to be listed is
    // no hit; "weiter suchen" goes on after the hit; the last branch ends the
    // continuation; the progress shows the branch being searched.
    void allBranches() {
        h->setGuests(kBranchA, {guest(u"A1"_s, u"Anders"_s, u"Bernd"_s, u"01.01.1970"_s, u"Halle"_s, open()),
                                guest(u"A2"_s, u"Oz"_s, u"Al"_s, u"xy"_s, u"xy"_s, open()),
                                guest(u"A3"_s, u"Oz"_s, u"Al"_s, u"xy"_s, u"xy"_s, open())});
        h->setGuests(kBranchB, {guest(u"B1"_s, u"Ozan"_s, u"Mehmet"_s, u"01.01.1980"_s, u"Halle"_s, open()),
                                guest(u"B2"_s, u"Becker"_s, u"Bea"_s, u"02.01.1980"_s, u"Halle"_s, open())});
        h->setGuests(kBranchC, {guest(u"C1"_s, u"Ozan"_s, u"Kemal"_s, u"02.02.1982"_s, u"Halle"_s, open()),
                                guest(u"C2"_s, u"Ozan"_s, u"Deniz"_s, u"03.03.1983"_s, u"Halle"_s, open())});
        openConsole({kEntryC, kEntryA, kEntryB});
        main->chooseBranch(0);

        QStringList progress;
        connect(main.get(), &MainWindow::aboutToRequestBranch, this, [&] {
            const QString shown =
                ui().branchProgress->isVisibleTo(main.get()) ? ui().branchProgress->text() : u"-"_s;
            if (progress.isEmpty() || progress.last() != shown)
                progress << shown;
        });

        userClick(ui().suchfeld); // the prompt goes, nextsearch comes
        QVERIFY(shownIn(main.get(), ui().nextsearch));
        QCOMPARE(ui().nextsearch->text().remove(u'&'), u"In allen Filialen suchen"_s);
        typeKeys(ui().suchfeld, u"oz"_s);
        userClick(ui().nextsearch);

        QCOMPARE(progress, QStringList({u"Filiale 1 von 3"_s, u"Filiale 2 von 3"_s}));
        QVERIFY(!shownIn(main.get(), ui().branchProgress));
        QVERIFY(!main->searchingAllBranches());
        QCOMPARE(main->currentBranchKey(), kBranchB);
        QVERIFY(ui().lics->selectionModel()->isRowSelected(1));
        QCOMPARE(loadedIndex(), u"B1"_s);
        QVERIFY(shownIn(main.get(), ui().weitersuchen));
        QVERIFY(shownIn(main.get(), ui().nextsearch));
        QVERIFY(shownIn(main.get(), ui().suchfeld));
        QCOMPARE(main->nextSearchBranch(), 1);
        QCOMPARE(main->nextSearchText(), u"oz"_s);

        progress.clear();
        userClick(ui().weitersuchen);
        QCOMPARE(progress, QStringList{u"Filiale 3 von 3"_s});
        QCOMPARE(main->currentBranchKey(), kBranchC);
        QCOMPARE(results().size(), 2);
        QVERIFY(shownIn(main.get(), ui().Ergebnisse));
        QVERIFY(!shownIn(main.get(), ui().weitersuchen));
        QCOMPARE(main->nextSearchBranch(), 0);
        QCOMPARE(ui().suchfeld->text(), u"oz "_s);

        // Nowhere: every branch is visited and the last one stays loaded.
        main->chooseBranch(0);
        userClick(ui().suchfeld);
        typeKeys(ui().suchfeld, u"niemand"_s);
        progress.clear();
        const qsizetype logBefore = h->server.settledLog().size();
        userClick(ui().nextsearch);
        QCOMPARE(progress, QStringList({u"Filiale 1 von 3"_s, u"Filiale 2 von 3"_s, u"Filiale 3 von 3"_s}));
        // Each branch's time stamp is asked for once: choosing it checks it, its search
        // right after does not ask again.
        const QByteArray asked = h->server.settledLog().mid(logBefore);
        for (const QString& key : {kBranchA, kBranchB, kBranchC})
            QTRY_COMPARE(
                h->server.log().mid(logBefore).count((u"/timestamp/"_s + key + u".ini"_s).toLatin1()), 1);
        QCOMPARE(main->currentBranchKey(), kBranchC);
        QCOMPARE(meldung(), u"Kein Datensatz gefunden !"_s);
        QVERIFY(!shownIn(main.get(), ui().weitersuchen));
        QCOMPARE(main->nextSearchBranch(), 0);
        QCOMPARE(ui().suchfeld->text(), u"niemand"_s);
        QVERIFY(shownIn(main.get(), ui().suchfeld));
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
