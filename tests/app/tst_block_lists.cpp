// The admission check of a loaded guest, the block list of a branch (which blocks
// still count), opening a guest from it, and the printouts of one branch and of all
// branches read back from the PDF - with real clicks, against the reference data
// server.

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/start_window.h"
#include "app/status_texts.h"
#include "testkit/console_harness.h"
#include "testkit/user_input.h"
#include "widgets/print_file_box.h"
#include "widgets/printer.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringListModel>
#include <QTest>

using namespace korvalo;
using namespace korvalo::test;

namespace {

// The branch key that kEntryA carries in its third field; statusOf also writes it into every
// status, so all guests built with statusOf belong to this branch.
const QString kBranchA = u"AB12C"_s;
const QString kBranchB = u"ZW22B"_s;
// Branch list entries as openConsole hands them to the harness: number, place, key and a date
// joined by "---". The branch printout's header shows number and place of the chosen entry, e.g.
// "12345   Neustadt".
const QString kEntryA = u"12345---Neustadt---AB12C---01.02.2020"_s;
const QString kEntryB = u"22222---Zweitort---ZW22B---01.01.2021"_s;
// A line of 141 dashes, expected between title, branch line, header and entries and before "Ende";
// pdfPages folds only blanks, so the dashes must come back whole.
const QString kRuler(141, u'-');
// The first expected line of both the branch printout and the all-branches printout.
const QString kTitle = u"KORVALO - Spielerschutz - Sperrliste - vom 10.06.2026"_s;
// Column headings, expected after the second ruler of every printout.
const QString kHeader = u"Nachname Vorname Geburtstag Geburtsort"_s;

// Builds a status field: a fixed date and kBranchA in front, then rest as kind and end, e.g. "2;-"
// for a house ban without end. Rows that test a broken field write the two front parts alone
// instead of calling this.
QString statusOf(const QString& rest) {
    return u"01.02.2024;AB12C;"_s + rest;
}

// Family names without digits: a small letter and a digit may form a storage token.
QString familyName(int i) {
    // Two capitals from i: i=0 gives "MusterAA", i=27 gives "MusterBB"; the pattern wraps after
    // 676, so i=676 is "MusterAA" again and longer lists hold repeated names.
    return u"Muster"_s + QChar(u'A' + i / 26 % 26) + QChar(u'A' + i % 26);
}

// count guests with index IDX0000, IDX0001, ... (i=7 gives "IDX0007"), each with kind 2 and no
// end, so every one of them is on the block list.
QList<GuestRecord> blockedGuests(int count) {
    QList<GuestRecord> guests;
    for (int i = 0; i < count; ++i)
        guests << guest(u"IDX%1"_s.arg(i, 4, 10, QLatin1Char('0')), familyName(i), u"Erika"_s,
                        u"01.01.1970"_s, u"Halle"_s, statusOf(u"2;-"_s));
    return guests;
}

// Types text key by key as a keyboard does, also letters beyond Latin-1 (ş).
void typeKeys(QWidget* widget, const QString& text) {
    // Each character goes out as press and release with Qt::Key_unknown and the character as the
    // event text, so the widget takes the text rather than a key code; this also carries
    // characters no key code stands for.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A printed block-list entry: the list's entry, then kind and end of the block in a
// column of their own.
QString printed(const QString& entry, const QString& note = u"Generelles Hausverbot, unbefristet"_s) {
    return entry + u'\t' + note;
}

// The lines of a PDF page without its page number, which must read "Seite n von m".
QStringList withoutPageNumber(QStringList page, int n, int m) {
    // On a missing or wrong footer the page is replaced by one line naming the problem, so the
    // caller's comparison of counts or lines fails and shows it; value() yields an empty string
    // for an empty page instead of reading out of range.
    if (page.isEmpty() || page.last() != u"Seite %1 von %2"_s.arg(n).arg(m))
        return {u"no page number on page %1: "_s.arg(n) + page.value(page.size() - 1)};
    page.removeLast();
    return page;
}

// The print preview answered with its print button (the file name of a PDF already
// set); any other dialog (the box naming the file) is closed.
int printFromPreview(QDialog& dialog) {
    // Given to h->answer, so it is called for each dialog the harness intercepts and its return
    // value stands for the dialog's result code. For the preview it prints through the preview
    // widget to the printer set up on it, then reports Accepted.
    auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
    if (!preview)
        return QDialog::Rejected;
    preview->findChild<QPrintPreviewWidget*>()->print();
    return QDialog::Accepted;
}

// isVisibleTo asks whether w would be shown together with window, so a widget hidden itself or by
// a hidden parent counts as not shown.
bool shownIn(const QWidget* window, const QWidget* w) {
    return w->isVisibleTo(window);
}

// The printed lines of each page of a PDF, blanks folded.
QList<QStringList> pdfPages(const QString& file) {
    // "-layout" keeps the printed columns on one line and "-" writes the text to standard output.
    // A timeout or non-zero exit gives an empty list, which makes the callers' page checks fail.
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // pdftotext ends each page with a form feed; dropping the last one keeps split from adding an
    // empty page, e.g. "a\fb\f" becomes "a\fb" and then two pages.
    if (text.endsWith(u'\f'))
        text.chop(1);
    QList<QStringList> pages;
    for (const QString& page : text.split(u'\f')) {
        QStringList lines;
        for (const QString& line : page.split(u'\n')) {
            // Blank lines are left out and each run of spaces becomes one, so gaps the layout puts
            // between columns compare as a single space.
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
        }
        pages << lines;
    }
    return pages;
}

// Folds the expected lines the way pdfPages folds the printed ones, e.g. the tab that printed puts
// between entry and note becomes one space.
QStringList simplified(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines)
        out << line.simplified();
    return out;
}

} // namespace

// init gives each test function (and each data row) a fresh harness; openConsole builds the main
// window on the harness context, and cleanup destroys the window before the harness it was built
// on.
class TestBlockLists : public QObject {
    Q_OBJECT

    std::unique_ptr<ConsoleHarness> h;
    // Null until openConsole; built from h's context, so cleanup resets it first.
    std::unique_ptr<MainWindow> main;

    // Order matters: the branch list is set before the window is built, the printer is replaced
    // before anything prints, and the window is shown at a fixed size and waited for, since the
    // user clicks check which widget lies on screen at each point.
    void openConsole(const QStringList& branches = {kEntryA}) {
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        h->setBranchList(branches);
        main = buildMainWindow(*h->context);
        QVERIFY(main->Form_Load(StartWindow::versionLine()));
        // Printouts go to a PDF in the print folder, whatever printers this machine has.
        main->setPrinter(std::make_unique<SystemPrinter>(h->folders(), h->clock, u"Sperrliste"_s,
                                                         SystemPrinter::Target::FileOnly));
        // Timer1_Timer runs once here by direct call, before the window is shown.
        main->Timer1_Timer();
        // A fixed size keeps the layout, and with it the points clicked, the same on every
        // machine.
        main->resize(1366, 768);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    const MainWindowUi& ui() const { return main->ui(); }
    QString meldung() const { return ui().meldung->text(); }
    QStringList blockList() const { return ui().sperrlistModel->stringList(); }
    // at is passed through so a failed reachability check is reported at the test's line; the
    // result is ignored because the failure is already recorded.
    void click(QWidget* w, std::source_location at = std::source_location::current()) {
        userClickAt(w, defaultPoint(w), Qt::LeftButton, {}, at);
    }
    void clickRow(QListView* list, int row, std::source_location at = std::source_location::current()) {
        userClickRow(list, row, at);
    }

    // The PDF the last printout went to, as the status line names it.
    QString printedFile() const {
        // The status message for an empty file name serves as the prefix; what follows it is the
        // path. Any other status line, e.g. after an aborted print, gives an empty string, so the
        // QFileInfo::exists checks fail.
        const QString prefix = status::printedToFile(QString());
        if (!meldung().startsWith(prefix))
            return QString();
        return QDir::fromNativeSeparators(meldung().mid(prefix.size()));
    }

private Q_SLOTS:
    void init() { h = std::make_unique<ConsoleHarness>(); }
    void cleanup() {
        main.reset();
        h.reset();
    }

    // The check of every kind through the real window: the caption, the block
    // panel's defaults and the reason box.
    void admission_data() {
        QTest::addColumn<QString>("statusField");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("admitted");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("indefinite"); // Dsperre afterwards
        QTest::addColumn<QDate>("pickerDate");
        QTest::addColumn<QString>("reasonBox");

        // Captions compared in several rows: the house ban caption, and the generic one for a
        // status whose kind cannot be read.
        const QString houseBan = u"Der Gast hat Hausverbot - Einlass nicht gestatten !"_s;
        const QString generic = u"Der Spieler ist gesperrt ! Er darf nicht am Spiel teilnehmen."_s;
        const QDate inAYear(2027, 6, 10);
        // Across the rows each "123" in a stored reason comes back as a space in caption and
        // reason box, e.g. "Alt123Grund" shows as "Alt Grund".
        QTest::newRow("no block")
            << statusOf(u"0"_s) << QString() << true
            << u"Der Spieler ist nicht in der Sperr-Datenbank gefunden worden und darf am Spiel teilnehmen."_s
            << true << inAYear << QString();
        // Kind 0 keeps the admitting caption, yet an old reason still fills the reason box.
        QTest::newRow("no block, old reason")
            << statusOf(u"0;-"_s) << u"Alt123Grund"_s << true
            << u"Der Spieler ist nicht in der Sperr-Datenbank gefunden worden und darf am Spiel teilnehmen."_s
            << true << inAYear << u"Alt Grund"_s;
        QTest::newRow("house ban of the branch")
            << statusOf(u"1;-"_s) << QString() << false << houseBan << true << inAYear << QString();
        QTest::newRow("house ban with reason")
            << statusOf(u"2;-"_s) << u"Randale123im123Spielraum"_s << false
            << houseBan + u" - Grund: Randale im Spielraum"_s << true << inAYear << u"Randale im Spielraum"_s;
        // A block whose end date is the current day still refuses entry and sets the picker to
        // that date.
        QTest::newRow("self exclusion until today")
            << statusOf(u"3;10.06.2026"_s) << QString() << false
            << u"Der Gast hat sich sperren lassen - Einlass nicht gestatten ! Sperre bis 10.06.2026"_s
            << false << QDate(2026, 6, 10) << QString();
        QTest::newRow("third party with end and reason")
            << statusOf(u"4;31.12.2026"_s) << u"Auf123Wunsch123der123Familie"_s << false
            << u"Der Gast wurde Fremd gesperrt - Einlass nicht gestatten ! Sperre bis 31.12.2026 - Grund: "
               u"Auf "
               u"Wunsch der Familie"_s
            << false << QDate(2026, 12, 31) << u"Auf Wunsch der Familie"_s;
        // The caption still refuses a play pause whose end is past; the block list test shows such
        // a block leaves the list.
        QTest::newRow("play pause that has ended") << statusOf(u"5;01.01.2020"_s) << u"Pause"_s << false
                                                   << u"Der Gast hat eine Spielpause ausgesprochen - Einlass "
                                                      u"nicht gestatten ! Sperre bis 01.01.2020 - "
                                                      u"Grund: Pause"_s
                                                   << false << QDate(2020, 1, 1) << u"Pause"_s;
        // A reason of two letters is neither added to the caption nor put into the box.
        QTest::newRow("reason of two letters")
            << statusOf(u"2;-"_s) << u"ab"_s << false << houseBan << true << inAYear << QString();
        // A status of two parts and an unknown kind both get the generic caption; a kind that is
        // no number keeps its end in the caption and the picker.
        QTest::newRow("two parts only")
            << u"01.02.2024;AB12C"_s << QString() << false << generic << true << inAYear << QString();
        QTest::newRow("unknown kind")
            << statusOf(u"7;-"_s) << QString() << false << generic << true << inAYear << QString();
        QTest::newRow("kind is no number")
            << statusOf(u"x;31.12.2026"_s) << QString() << false << generic + u" Sperre bis 31.12.2026"_s
            << false << QDate(2026, 12, 31) << QString();
    }
    // A blocked guest is loaded first by typing its name, then the guest of the row, so the checks
    // below also prove nothing of the earlier block stays on screen.
    void admission() {
        QFETCH(QString, statusField);
        QFETCH(QString, reason);
        QFETCH(bool, admitted);
        QFETCH(QString, caption);
        QFETCH(bool, indefinite);
        QFETCH(QDate, pickerDate);
        QFETCH(QString, reasonBox);

        // The row's reason overwrites whatever guest() puts into the reason field.
        GuestRecord g = guest(u"GAST01"_s, u"Probe"_s, u"Paula"_s, u"01.01.1970"_s, u"Halle"_s, statusField);
        g[FieldBlockReason] = reason;
        h->setGuests(kBranchA, {g, guest(u"GAST02"_s, u"Vorher"_s, u"Vera"_s, u"02.02.1970"_s, u"Halle"_s,
                                         statusOf(u"2;-"_s))});
        openConsole();
        main->chooseBranch(0);
        // A blocked guest before: nothing of its block may stay.
        userClick(ui().suchfeld);
        typeKeys(ui().suchfeld, u"vorher"_s);
        click(ui().suchen);
        // TextNO shown proves the earlier block was displayed before GAST01 is searched.
        QVERIFY(shownIn(main.get(), ui().TextNO));

        userClick(ui().suchfeld);
        typeKeys(ui().suchfeld, u"probe paula"_s);
        click(ui().suchen);
        // "probe paula" matches GAST01 alone, so it loads directly without a result list.
        QCOMPARE(ui().datarecord[FieldIndex]->text(), u"GAST01"_s);

        QCOMPARE(shownIn(main.get(), ui().TextOK), admitted);
        QCOMPARE(shownIn(main.get(), ui().TextNO), !admitted);
        QCOMPARE((admitted ? ui().TextOK : ui().TextNO)->text(), caption);
        QCOMPARE(ui().Dsperre->isChecked(), indefinite);
        QCOMPARE(ui().DDatum->date(), pickerDate);
        QCOMPARE(ui().Sperrgrund->text(), reasonBox);
        QVERIFY(!shownIn(main.get(), ui().CheckIt));
        QCOMPARE(meldung(), QString());
    }

    // Which blocks the list of a branch holds today and tomorrow; showing it and
    // opening a guest from it.
    void blockListOfBranch() {
        // Eight guests, five expected on the list today: left out are B2 (play pause ended the day
        // before), B7 (kind 0) and B8 (birthday and place "xy"); listed are B5 with a short-form
        // end date and B6, whose status has only two parts.
        h->setGuests(
            kBranchA,
            {guest(u"B1"_s, u"Hausverbot"_s, u"Harry"_s, u"01.01.1970"_s, u"Halle"_s, statusOf(u"2;-"_s)),
             guest(u"B2"_s, u"Gestern"_s, u"Gerd"_s, u"02.01.1970"_s, u"Halle"_s,
                   statusOf(u"5;09.06.2026"_s)),
             guest(u"B3"_s, u"Heute"_s, u"Hanna"_s, u"03.01.1970"_s, u"Halle"_s, statusOf(u"5;10.06.2026"_s)),
             guest(u"B4"_s, u"Morgen"_s, u"Moritz"_s, u"04.01.1970"_s, u"Halle"_s,
                   statusOf(u"3;11.06.2026"_s)),
             guest(u"B5"_s, u"Kurzdatum"_s, u"Karl"_s, u"05.01.1970"_s, u"Halle"_s,
                   statusOf(u"4;1.1.2026"_s)),
             guest(u"B6"_s, u"Kaputt"_s, u"Kurt"_s, u"06.01.1970"_s, u"Halle"_s, u"01.02.2024;AB12C"_s),
             guest(u"B7"_s, u"Frei"_s, u"Frieda"_s, u"07.01.1970"_s, u"Halle"_s, statusOf(u"0"_s)),
             guest(u"B8"_s, u"Li"_s, u"Bo"_s, u"xy"_s, u"xy"_s, statusOf(u"2;-"_s))});
        openConsole();
        main->chooseBranch(0);

        const QStringList today{u"Hausverbot Harry 01.01.1970 Halle"_s, u"Heute Hanna 03.01.1970 Halle"_s,
                                u"Kaputt Kurt 06.01.1970 Halle"_s, u"Kurzdatum Karl 05.01.1970 Halle"_s,
                                u"Morgen Moritz 04.01.1970 Halle"_s};
        // The list is ordered by family name, not by the order given, so B6 comes before B5.
        QCOMPARE(blockList(), today);
        QCOMPARE(meldung(), u"Es befinden sich 8 Spieler in der Datenbank. Davon sind 5 intern gesperrt."_s);
        QVERIFY(shownIn(main.get(), ui().Sperrliste));
        QCOMPARE(ui().Sperrliste->text().remove(u'&'), u"Sperrliste Filiale"_s);
        QVERIFY(!shownIn(main.get(), ui().sperrlist));
        QVERIFY(!shownIn(main.get(), ui().Print2));

        // The click swaps the Sperrliste button for the list and the Print2 button.
        click(ui().Sperrliste);
        QVERIFY(shownIn(main.get(), ui().sperrlist));
        QVERIFY(!shownIn(main.get(), ui().Sperrliste));
        QVERIFY(shownIn(main.get(), ui().Print2));
        QCOMPARE(meldung(), u"In der Filiale sind 5 gesperrte Spieler gefunden worden."_s);

        // Row 1 of the sorted list is B3; opening it hides list and print button and shows the
        // search field again.
        clickRow(ui().sperrlist, 1);
        QCOMPARE(ui().datarecord[FieldIndex]->text(), u"B3"_s);
        QCOMPARE(
            ui().TextNO->text(),
            u"Der Gast hat eine Spielpause ausgesprochen - Einlass nicht gestatten ! Sperre bis 10.06.2026"_s);
        QVERIFY(shownIn(main.get(), ui().TextNO));
        QVERIFY(!shownIn(main.get(), ui().sperrlist));
        QVERIFY(!shownIn(main.get(), ui().Print2));
        QVERIFY(shownIn(main.get(), ui().suchfeld));

        // The end date itself still counts; the day after, the block is over.
        h->clock.set(kNow.addDays(1));
        main->chooseBranch(0);
        QStringList tomorrow = today;
        tomorrow.removeAll(u"Heute Hanna 03.01.1970 Halle"_s);
        QCOMPARE(blockList(), tomorrow);
    }

    // Namesakes: the block list entry has no index, so a guest opened from it is
    // listed with every namesake instead of loading whichever comes first - here the
    // one without a block.
    void namesakesFromBlockList() {
        h->setGuests(kBranchA,
                     {guest(u"D1"_s, u"Doppel"_s, u"Dora"_s, u"01.01.1970"_s, u"Halle"_s, statusOf(u"0"_s)),
                      guest(u"D2"_s, u"Doppel"_s, u"Dora"_s, u"01.01.1970"_s, u"Halle"_s, statusOf(u"2;-"_s)),
                      guest(u"D3"_s, u"Zeuge"_s, u"Zeno"_s, u"02.01.1970"_s, u"Halle"_s, statusOf(u"0"_s))});
        openConsole();
        main->chooseBranch(0);
        ui().Ergebnisse->setCurrentIndex(ui().ergebnisseModel->index(2)); // not the first entry
        click(ui().Sperrliste);
        QCOMPARE(blockList(), QStringList{u"Doppel Dora 01.01.1970 Halle"_s});
        clickRow(ui().sperrlist, 0);

        // Both namesakes are listed, D1 before D2, and no caption is shown until one is chosen;
        // row 1 then loads the blocked one.
        QCOMPARE(main->suchenergebnis().size(), 2);
        QCOMPARE(ui().ergebnisseModel->rowCount(), 2);
        QVERIFY(shownIn(main.get(), ui().Ergebnisse));
        QVERIFY(!shownIn(main.get(), ui().TextOK));
        clickRow(ui().Ergebnisse, 1);
        QCOMPARE(ui().datarecord[FieldIndex]->text(), u"D2"_s);
        QVERIFY(shownIn(main.get(), ui().TextNO));
    }

    // Lines and pages of a branch's printout: 37 lines on the first page, 37 on the
    // second, then 38 on each further page, however long the list.
    void branchPrintout_data() {
        // A printout has the entries plus 8 lines: title, three rulers, branch line and header
        // before, a ruler and "Ende" after. 2 entries give 10 lines; 30 give 38, i.e. 37 and 1;
        // 592 give 600 = 37 + 37 + 13 x 38 + 32.
        QTest::addColumn<int>("entries");
        QTest::addColumn<QList<int>>("linesPerPage");
        QTest::newRow("2 entries, 10 lines") << 2 << QList<int>{10};
        QTest::newRow("38 lines") << 30 << QList<int>{37, 1};
        QList<int> long600{37, 37};
        for (int i = 0; i < 13; ++i)
            long600 << 38;
        long600 << 32;
        QTest::newRow("600 lines") << 592 << long600;
    }
    void branchPrintout() {
        QFETCH(int, entries);
        QFETCH(QList<int>, linesPerPage);
        // The unblocked guest is added so the printout must hold only the blocked ones, which
        // blockList() supplies below.
        QList<GuestRecord> guests = blockedGuests(entries);
        guests << guest(u"FREI1"_s, u"Offen"_s, u"Olga"_s, u"01.01.1970"_s, u"Halle"_s, statusOf(u"0"_s));
        h->setGuests(kBranchA, guests);
        openConsole();
        main->chooseBranch(0);
        click(ui().Sperrliste);
        QCOMPARE(ui().Print2->text().remove(u'&'), u"Sperrliste drucken"_s);
        click(ui().Print2);

        const QString file = printedFile();
        QVERIFY2(QFileInfo::exists(file), qPrintable(meldung()));
        QVERIFY(file.startsWith(h->folders().printFolder()));
        QStringList expected{kTitle, kRuler, u"der Filiale - 12345   Neustadt"_s, kRuler, kHeader, kRuler};
        for (const QString& entry : blockList())
            expected << printed(entry);
        expected << kRuler << u"Ende"_s;
        // The text the window built is checked first, then the PDF printed from it, so a fault in
        // layout and one in content show apart.
        QCOMPARE(main->printtext(), expected);

        const QList<QStringList> pages = pdfPages(file);
        QList<int> counts;
        QStringList printedLines;
        for (qsizetype p = 0; p < pages.size(); ++p) {
            // Every page must end with "Seite n von m" for its own number and the page count;
            // counts are taken without that line.
            const QStringList page = withoutPageNumber(pages[p], int(p + 1), int(pages.size()));
            counts << int(page.size());
            printedLines += page;
        }
        QCOMPARE(counts, linesPerPage);
        QCOMPARE(printedLines, simplified(expected));
        // The branch printout leaves the list on screen.
        QVERIFY(shownIn(main.get(), ui().sperrlist));
    }

    // A name longer than the page is wide is cut with "…" before the right edge;
    // the lines around it print whole.
    void longNameCutAtPageEdge() {
        // "Muster" plus 160 letters cycling through the first 23 of the alphabet, far wider than a
        // printed line.
        QString longName = u"Muster"_s;
        for (int i = 0; i < 160; ++i)
            longName += QChar(u'a' + i % 23); // "xy" would be dropped from the display
        h->setGuests(kBranchA, {guest(u"IDX0001"_s, longName, u"Erika"_s, u"01.01.1970"_s, u"Halle"_s,
                                      statusOf(u"2;-"_s))});
        openConsole();
        main->chooseBranch(0);
        click(ui().Sperrliste);
        click(ui().Print2);
        const QString file = printedFile();
        QVERIFY2(QFileInfo::exists(file), qPrintable(meldung()));
        const QStringList page = withoutPageNumber(pdfPages(file).value(0), 1, 1);
        // Nine lines: six before the entry, the entry at index 6, then ruler and "Ende".
        QCOMPARE(page.size(), 9);
        // Cut before the column of the block's kind and end, which prints whole.
        const QString entry = page.at(6);
        QVERIFY2(entry.endsWith(u"… Generelles Hausverbot, unbefristet"_s), qPrintable(entry));
        // The first 25 characters of the name must print unchanged before the cut.
        QVERIFY2(entry.startsWith(longName.left(25)), qPrintable(entry));
        QVERIFY(entry.size() < longName.size());
        QCOMPARE(page.at(5), kRuler);
        QCOMPARE(page.at(7), kRuler);
    }

    // Nothing goes to a printer before the preview: closing it prints nothing, its
    // print button prints. A printout kept as a PDF is named in a box that opens the
    // file or its folder.
    void previewAndPrintedFile_data() {
        // Object names of the buttons in the box that names the file.
        QTest::addColumn<QString>("button"); // in the box naming the file
        QTest::addColumn<bool>("fileOpened");
        QTest::addColumn<bool>("folderOpened");
        QTest::newRow("Öffnen") << u"oeffnen"_s << true << false;
        QTest::newRow("Ordner öffnen") << u"ordnerOeffnen"_s << false << true;
        QTest::newRow("OK") << u"ok"_s << false << false;
    }
    void previewAndPrintedFile() {
        QFETCH(QString, button);
        QFETCH(bool, fileOpened);
        QFETCH(bool, folderOpened);
        h->setGuests(kBranchA, blockedGuests(3));
        openConsole();
        // PdfAsPrinter replaces the FileOnly printer of openConsole: printing behaves as with a
        // printer, preview and file box included, while the output is a PDF.
        main->setPrinter(std::make_unique<SystemPrinter>(h->folders(), h->clock, u"Sperrliste"_s,
                                                         SystemPrinter::Target::PdfAsPrinter));
        QList<QUrl> opened;
        // Records each URL instead of opening it; reset to empty at the end of the test.
        setUrlOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        QStringList dialogs;
        bool print = false;
        // The preview is updated before pageCount so the count is of the current document; it is
        // rejected on the first print and printed on the second. The file box is answered by a
        // real click on the row's button.
        h->answer = [&](QDialog& dialog) {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
                auto* pages = preview->findChild<QPrintPreviewWidget*>();
                pages->updatePreview();
                dialogs << u"preview %1 page(s)"_s.arg(pages->pageCount());
                return print ? printFromPreview(dialog) : int(QDialog::Rejected);
            }
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            if (!box)
                return int(QDialog::Rejected);
            dialogs << box->text();
            // Shown first because userClick checks that the button lies on screen under the
            // pointer, which fails for a hidden widget.
            dialog.show();
            userClick(box->findChild<QPushButton*>(button));
            return dialog.result();
        };
        main->chooseBranch(0);
        click(ui().Sperrliste);
        click(ui().Print2);
        // Only the preview appeared and was closed, so the status reports an abort and the print
        // folder stays empty.
        QCOMPARE(dialogs, QStringList{u"preview 1 page(s)"_s});
        QCOMPARE(meldung(), status::printFailed(u"Der Druck wurde abgebrochen."_s));
        QVERIFY(QDir(h->folders().printFolder()).entryList(QDir::Files).isEmpty());

        dialogs.clear();
        print = true;
        click(ui().Print2);
        const QString file = printedFile();
        QVERIFY2(QFileInfo::exists(file), qPrintable(meldung()));
        // Second print: the preview, then the box naming the file with native separators.
        QCOMPARE(dialogs, (QStringList{u"preview 1 page(s)"_s,
                                       u"Es ist kein Drucker eingerichtet. Der Ausdruck wurde als PDF-Datei "
                                       "gespeichert:\n"_s +
                                           QDir::toNativeSeparators(file)}));
        QList<QUrl> expected;
        if (fileOpened)
            expected << QUrl::fromLocalFile(file);
        if (folderOpened)
            expected << QUrl::fromLocalFile(QFileInfo(file).absolutePath());
        QCOMPARE(opened, expected);
        QCOMPARE(pdfPages(file).value(0).last(), u"Seite 1 von 1"_s);
        setUrlOpener({});
    }

    // The kind and end of each block as printed.
    void blockNotes_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("note");
        QTest::newRow("house ban here") << u"1;-"_s << u"Hausverbot Filiale, unbefristet"_s;
        QTest::newRow("house ban everywhere") << u"2;-"_s << u"Generelles Hausverbot, unbefristet"_s;
        QTest::newRow("self-exclusion until") << u"3;31.12.2026"_s << u"Selbstsperre bis 31.12.2026"_s;
        // Status "4" has no end part and still prints as without end.
        QTest::newRow("third party, no end part") << u"4"_s << u"Fremdsperre, unbefristet"_s;
        QTest::newRow("play pause") << u"5;15.03.2027"_s << u"Spielpause bis 15.03.2027"_s;
    }
    void blockNotes() {
        QFETCH(QString, status);
        QFETCH(QString, note);
        QCOMPARE(blockPrintNote(statusOf(status)), note);
    }

    // More than 20 pages for a printer are asked for first; "Nein" prints nothing. A
    // PDF is never asked for.
    void pageQuestion_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("paper");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("pages"); // printed, 0: none
        QTest::addColumn<bool>("asked");
        // 750 entries give 758 lines = 37 + 37 + 18 x 38, exactly 20 pages; 751 give 759 lines,
        // one line more and a 21st page.
        QTest::newRow("20 pages on paper") << 750 << true << false << 20 << false;
        QTest::newRow("21 pages on paper, Ja") << 751 << true << true << 21 << true;
        QTest::newRow("21 pages on paper, Nein") << 751 << true << false << 0 << true;
        QTest::newRow("21 pages as PDF") << 751 << false << false << 21 << false;
    }
    void pageQuestion() {
        QFETCH(int, entries);
        QFETCH(bool, paper);
        QFETCH(bool, answer);
        QFETCH(int, pages);
        QFETCH(bool, asked);
        h->setGuests(kBranchA, blockedGuests(entries));
        openConsole();
        main->setPrinter(std::make_unique<SystemPrinter>(h->folders(), h->clock, u"Sperrliste"_s,
                                                         paper ? SystemPrinter::Target::PdfAsPrinter
                                                               : SystemPrinter::Target::FileOnly));
        QStringList questions;
        // Records the text of every box; questions get the row's answer, other boxes true.
        Dialogs::setMessageHandler([&](const Dialogs::Message& box) {
            questions << box.text;
            return box.kind == Dialogs::Kind::Question ? answer : true;
        });
        // The preview prints, so the page count below is that of a PDF actually written.
        h->answer = printFromPreview;
        main->chooseBranch(0);
        click(ui().Sperrliste);
        click(ui().Print2);

        QCOMPARE(questions,
                 asked ? QStringList{u"Es werden 21 Seiten gedruckt. Fortfahren?"_s} : QStringList{});
        // Answering "Nein" aborts before any file is written.
        if (pages == 0) {
            QCOMPARE(meldung(), status::printFailed(u"Der Druck wurde abgebrochen."_s));
            QVERIFY(QDir(h->folders().printFolder()).entryList(QDir::Files).isEmpty());
            return;
        }
        const QString file = printedFile();
        QVERIFY2(QFileInfo::exists(file), qPrintable(meldung()));
        QCOMPARE(pdfPages(file).size(), pages);
    }

    // All branches: every branch loaded in turn (with its progress), the block lists
    // merged in one order, the last branch stays loaded.
    void allBranchesPrintout_data() {
        // The expected entries are sorted by family name with duplicates kept: "Adler Anna" comes
        // once from each branch.
        QTest::addColumn<bool>("withBlocks");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("no blocked guest anywhere") << false << QStringList{};
        QTest::newRow("blocked guests in both branches")
            << true
            << QStringList{u"Adler Anna 01.01.1970 Halle"_s, u"Adler Anna 01.01.1970 Halle"_s,
                           u"Berg Bernd 02.01.1970 Halle"_s, u"Zorn Zora 03.01.1970 Halle"_s};
    }
    void allBranchesPrintout() {
        QFETCH(bool, withBlocks);
        QFETCH(QStringList, entries);
        // The same guests with or without a block, so the first row expects an empty list and no
        // entries.
        const QString blockOrNot = withBlocks ? u"2;-"_s : u"0"_s;
        h->setGuests(
            kBranchA,
            {guest(u"A1"_s, u"Zorn"_s, u"Zora"_s, u"03.01.1970"_s, u"Halle"_s, statusOf(blockOrNot)),
             guest(u"A2"_s, u"Adler"_s, u"Anna"_s, u"01.01.1970"_s, u"Halle"_s, statusOf(blockOrNot)),
             guest(u"A3"_s, u"Frei"_s, u"Fritz"_s, u"04.01.1970"_s, u"Halle"_s, statusOf(u"0"_s))});
        h->setGuests(
            kBranchB,
            {guest(u"B1"_s, u"Berg"_s, u"Bernd"_s, u"02.01.1970"_s, u"Halle"_s, statusOf(blockOrNot)),
             guest(u"B2"_s, u"Adler"_s, u"Anna"_s, u"01.01.1970"_s, u"Halle"_s, statusOf(blockOrNot))});
        // kEntryB is handed in first; after the run the loaded branch is kBranchB.
        openConsole({kEntryB, kEntryA});
        QVERIFY(shownIn(main.get(), ui().Command13));
        QCOMPARE(ui().Command13->text().remove(u'&'), u"Sperrliste aller Filialen drucken"_s);

        QStringList progress;
        // Records the progress label just before each branch is requested, "-" when it is hidden,
        // giving one entry per branch loaded.
        connect(main.get(), &MainWindow::aboutToRequestBranch, this, [&] {
            progress << (ui().branchProgress->isVisibleTo(main.get()) ? ui().branchProgress->text() : u"-"_s);
        });
        click(ui().Command13);

        QCOMPARE(progress, QStringList({u"Filiale 1 von 2"_s, u"Filiale 2 von 2"_s}));
        QVERIFY(!shownIn(main.get(), ui().branchProgress));
        QCOMPARE(main->sperrlistall(), entries);
        QCOMPARE(main->currentBranchKey(), kBranchB);
        QVERIFY(!shownIn(main.get(), ui().sperrlist));
        QVERIFY(!shownIn(main.get(), ui().Print2));
        QVERIFY(!main->printingAllBranches());

        const QString file = printedFile();
        QVERIFY2(QFileInfo::exists(file), qPrintable(meldung()));
        // The header line counts the entries; with none it reads 0 and the printout still fills
        // one page.
        QStringList expected{
            kTitle, kRuler,  u"von allen Filialen - %1 Einträge Gesamt"_s.arg(entries.size()),
            kRuler, kHeader, kRuler};
        for (const QString& entry : entries)
            expected << printed(entry);
        expected << kRuler << u"Ende"_s;
        QCOMPARE(main->printtext(), expected);
        const QList<QStringList> pages = pdfPages(file);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(withoutPageNumber(pages.first(), 1, 1), simplified(expected));

        // A branch printout afterwards is one of the loaded branch again: the
        // printout hid the list; "Sperrliste Filiale" of the loaded branch stays.
        if (withBlocks) {
            QVERIFY(ui().Sperrliste->isVisible());
            // Choosing row 1 of lics, the following branch printout's header names "22222
            // Zweitort".
            clickRow(ui().lics, 1);
            click(ui().Sperrliste);
            click(ui().Print2);
            QCOMPARE(main->printtext().at(2), u"der Filiale - 22222   Zweitort"_s);
        }
    }
};

// Creates the application object before the tests run, needed since they build and show widgets.
QTEST_MAIN(TestBlockLists)
#include "tst_block_lists.moc"
