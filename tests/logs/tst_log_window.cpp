// The log window opened from the main window against the reference data server, with
// a fixed today: the period pickers and the files they load, what an empty, missing
// or unreachable log shows, the counters and name lists, and the charts read back
// from their series.

#include "app/console_root.h"
#include "app/main_window.h"
#include "app/start_window.h"
#include "logs/log_form.h"
#include "testkit/console_harness.h"
#include "testkit/user_input.h"
#include "widgets/picture_box.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsTextItem>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QValueAxis>

using namespace korvalo;
using namespace korvalo::test;

namespace {

// Branch code of the tests' log files; it equals the third "---" field of kEntry, so choosing
// entry 0 in the main window makes the log window read log/<year>_<month>_AB12C.ini.
const QString kBranch = u"AB12C"_s;
// The window shows this entry's heading as "12345   Neustadt Halle": the %20 becomes a space, and
// number and place are joined by three spaces.
const QString kEntry = u"12345---Neustadt%20Halle---AB12C---01.02.2020"_s;

// Every line, the last one included, ends in CRLF, encoded as Latin-1; e.g. one line
// "G1_01.06.2026_10:00:00_1" gives "G1_01.06.2026_10:00:00_1\r\n".
QByteArray logFile(const QStringList& lines) {
    return (lines.join(u"\r\n"_s) + u"\r\n"_s).toLatin1();
}

// One log record, with its four fields joined by underscores; e.g. ("G1", "01.06.2026",
// "10:00:00", "1") gives "G1_01.06.2026_10:00:00_1". In the expectations below, a result of "0" is
// counted as refused (gesperrt).
QString line(const QString& guest, const QString& date, const QString& time, const QString& result) {
    return guest + u'_' + date + u'_' + time + u'_' + result;
}

// The bars of a chart read back from the widget: the categories of its horizontal axis and the
// sets of its first series.
struct ChartRows {
    QStringList categories;
    QList<QBarSet*> sets;
    // Returns -1 when there is no set at that index, so "no such set" stays apart from a drawn
    // zero.
    double value(int set, const QString& category) const {
        return sets.value(set) ? sets.at(set)->at(int(categories.indexOf(category))) : -1;
    }
};

// Takes the first series as a bar series. A chart with no series gives empty rows, and value()
// then returns -1 for any set. If several horizontal category axes exist, the last one wins.
ChartRows chartRows(QChartView* view) {
    ChartRows rows;
    const QList<QAbstractSeries*> series = view->chart()->series();
    if (series.isEmpty())
        return rows;
    rows.sets = static_cast<QBarSeries*>(series.first())->barSets();
    for (QAbstractAxis* axis : view->chart()->axes(Qt::Horizontal)) {
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
            rows.categories = categories->categories();
    }
    return rows;
}

// The labels of a chart's value axis as drawn, bottom to top.
QStringList valueLabels(QChartView* view) {
    QList<QGraphicsTextItem*> items;
    // Only text made of digits, dots and commas counts as a label, so titles and hour labels such
    // as "09:00" drop out.
    static const QRegularExpression number(u"^[0-9.,]+$"_s);
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        // The label must also lie wholly left of the plot area, where the vertical axis draws. Day
        // labels "1".."30" of the horizontal axis match the pattern too, but they lie below the
        // plot.
        if (text && text->isVisible() && number.match(text->toPlainText()).hasMatch() &&
            text->sceneBoundingRect().right() < view->chart()->plotArea().left())
            items << text;
    }
    // Scene y grows downward, so sorting by falling centre y puts the lowest label first; e.g. an
    // axis from 0 to 2 reads "0,0" … "2,0".
    std::sort(items.begin(), items.end(), [](const QGraphicsTextItem* a, const QGraphicsTextItem* b) {
        return a->sceneBoundingRect().center().y() > b->sceneBoundingRect().center().y();
    });
    QStringList labels;
    for (const QGraphicsTextItem* item : items)
        labels << item->toPlainText();
    return labels;
}

} // namespace

// Each test function, and each data row, gets a fresh harness from init(). cleanup() releases the
// main window before the harness, because the window was built from the harness's context.
class TestLogWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<ConsoleHarness> h;
    // Kept across a test so that the log window, its child, stays alive until cleanup().
    std::unique_ptr<MainWindow> main;

    // The console on branch AB12C with its guests, the log window opened by its button
    // (the month is not loaded yet: that is Timer1's tick).
    LogForm* openLogWindow(const QDateTime& now = kNow) {
        // Guests and clock are set before the main window is built and loaded, so the window
        // already sees the branch's guests and today's date.
        setGuests();
        h->clock.set(now);
        h->setBranchList({kEntry});
        main = buildMainWindow(*h->context);
        // A failed load gives nullptr, which every caller rejects with QVERIFY(form).
        if (!main->Form_Load(StartWindow::versionLine()))
            return nullptr;
        main->show();
        // Index 0 is kEntry, the only branch entry in the list.
        main->chooseBranch(0);
        if (!userClick(main->ui().logs))
            return nullptr;
        LogForm* form = logWindowOf(*main);
        // Stopping Timer1 keeps the scheduled month load from firing in the middle of a test; the
        // tests load on purpose through chooseZeitraum or Timer1_Timer.
        if (form)
            form->Timer1().stop();
        return form;
    }
    // Three guests of AB12C. Their surnames carry non-ASCII letters (ć, ü), which the name lists
    // must show unchanged.
    void setGuests() {
        h->setGuests(
            kBranch,
            {guest(u"G1"_s, u"Begović"_s, u"Ana"_s, u"02.02.1990"_s, u"Halle"_s, u"01.02.2024;AB12C;0"_s),
             guest(u"G2"_s, u"Foxy"_s, u"Roxy"_s, u"03.03.1985"_s, u"Halle"_s, u"01.02.2024;AB12C;0"_s),
             guest(u"G3"_s, u"Müller"_s, u"Hans"_s, u"04.04.1970"_s, u"Halle"_s, u"01.02.2024;AB12C;0"_s)});
    }
    // The month is not zero-padded: setLog(2026, 6, …) writes log/2026_6_AB12C.ini, the path that
    // opensAndLoadsTheCurrentMonth then finds in the server's access log.
    void setLog(int year, int month, const QByteArray& content) {
        h->server.writeFile(h->serverAccountFile(u"log/%1_%2_%3.ini"_s.arg(year).arg(month).arg(kBranch)),
                            content);
    }
    static QString text(LogForm* form, const char* name) { return form->label(name)->text(); }
    // isVisibleTo(form) gives the widget's own visibility relative to the window, whether or not
    // the window itself is on screen.
    static bool shown(LogForm* form, const QWidget* widget) { return widget->isVisibleTo(form); }

private Q_SLOTS:
    // A fresh harness per run keeps server files, clock, folders and dialog answers from leaking
    // between tests.
    void init() { h = std::make_unique<ConsoleHarness>(); }
    void cleanup() {
        main.reset();
        h.reset();
    }

    // The window opens owned by the main window, not modal, and one second later
    // loads the current month of the chosen branch into log.ini.
    void opensAndLoadsTheCurrentMonth() {
        // Same steps as openLogWindow, except that Timer1 is left running so the scheduled load
        // can be watched.
        setGuests();
        setLog(2026, 6, logFile({line(u"G1"_s, u"01.06.2026"_s, u"10:00:00"_s, u"1"_s)}));
        h->clock.set(kNow);
        h->setBranchList({kEntry});
        main = buildMainWindow(*h->context);
        QVERIFY(main->Form_Load(StartWindow::versionLine()));
        main->show();
        main->chooseBranch(0);
        QVERIFY(userClick(main->ui().logs));
        LogForm* form = logWindowOf(*main);
        QVERIFY(form);
        QCOMPARE(form->parentWidget(), main.get());
        QVERIFY(!form->isModal());
        QVERIFY(form->isVisible());
        QCOMPARE(text(form, "Licname"), u"12345   Neustadt Halle"_s);
        QCOMPARE(text(form, "Label1"), u"Schnellauswahl 2026"_s);
        QCOMPARE(form->Zeitraum()->count(), 6); // three fixed entries, 3 / 2026 to 1 / 2026
        QCOMPARE(form->Zeitraum()->itemText(3), u"3 / 2026"_s);
        QCOMPARE(form->MonatA()->count(), 12);
        QCOMPARE(form->MonatA()->itemText(2), u"März"_s);
        // At open, neither the month picker nor the year picker has a choice.
        QCOMPARE(form->MonatA()->currentIndex(), -1);
        QCOMPARE(form->JahrA()->currentIndex(), -1);
        QCOMPARE(form->loadingFlag(), 0);
        // Nothing is loaded before the first tick, so the guest counter still reads 0.
        QCOMPARE(text(form, "GG"), u"0"_s);
        QVERIFY(form->Timer1().isActive());
        QCOMPARE(form->Timer1().interval(), 1000);

        // Waits up to five seconds for the one-second tick and the download it starts.
        QTRY_COMPARE_WITH_TIMEOUT(text(form, "GG"), u"1"_s, 5000);
        // After its load the timer is no longer active: the month is loaded once.
        QVERIFY(!form->Timer1().isActive());
        QCOMPARE(text(form, "zeitr"), u"Monat - 6 / 2026"_s);
        QCOMPARE(text(form, "Label10"), u"Gäste - laufender Monat"_s);
        // Ftotal equals the number of the branch's guests: three here, and one for ZW22B in
        // headingAndNamesFollowTheLoad.
        QCOMPARE(text(form, "Ftotal"), u"3"_s);
        QVERIFY(!shown(form, form->label("mom")));
        // log.ini holds the downloaded line followed by one more empty CRLF line.
        QCOMPARE(ConsoleHarness::readLocal(h->folders().logIni()), "G1_01.06.2026_10:00:00_1\r\n\r\n");
        // Polled, because the server writes its access log a little late (see yearBeforeMonth).
        QTRY_VERIFY(h->server.log().contains("/korvalo/DATA/demo/log/2026_6_AB12C.ini"));

        // A second click brings the open window to the front instead of a second one.
        korvalo::openLogWindow(*main);
        QCOMPARE(logWindowOf(*main), form);
        QCOMPARE(main->findChildren<LogForm*>().size(), 1);

        // The RX picture closes the log window; the main window stays open.
        QVERIFY(userClick(form->findChild<PictureBox*>(u"RX"_s)));
        QTRY_VERIFY(!logWindowOf(*main));
        QVERIFY(main->isVisible());
    }

    // The quick picker loads the file of its period and names it in zeitr and Label10.
    void quickPicker_data() {
        // Rows 0–2 are the fixed entries: current month, last month, month before last. They are
        // followed by the earlier months of the current year, counting down from today's month
        // minus 3. So entries = 3 + max(0, month − 3); e.g. December gives 3 + 9 = 12.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("entries");
        // Last month and the month before last cross into the year before; e.g. 20.01.2027, row 1,
        // gives 12 / 2026.
        QTest::newRow("January, last month") << QDate(2027, 1, 20) << 1 << 2026 << 12 << 3;
        QTest::newRow("January, month before last") << QDate(2027, 1, 20) << 2 << 2026 << 11 << 3;
        QTest::newRow("February, month before last") << QDate(2027, 2, 1) << 2 << 2026 << 12 << 3;
        QTest::newRow("March, month before last") << QDate(2027, 3, 31) << 2 << 2027 << 1 << 3;
        // In December, row 3 is 12 − 3 = 9 / 2026 and row 11 is 1 / 2026.
        QTest::newRow("December, 9 / Y") << QDate(2026, 12, 24) << 3 << 2026 << 9 << 12;
        QTest::newRow("December, 1 / Y") << QDate(2026, 12, 24) << 11 << 2026 << 1 << 12;
    }
    void quickPicker() {
        QFETCH(QDate, today);
        QFETCH(int, row);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, entries);
        // Only the expected period's file exists, so GG = 1 proves that exactly that file was
        // read.
        setLog(year, month, logFile({line(u"G1"_s, u"01.01.2026"_s, u"10:00:00"_s, u"1"_s)}));
        LogForm* form = openLogWindow(QDateTime(today, QTime(9, 0)));
        QVERIFY(form);
        QCOMPARE(form->Zeitraum()->count(), entries);
        form->chooseZeitraum(row);
        QCOMPARE(text(form, "zeitr"), u"Monat - %1 / %2"_s.arg(month).arg(year));
        QCOMPARE(text(form, "Label10"), u"Gäste - "_s + form->Zeitraum()->itemText(row));
        // AuswahlH is 0 after a quick-picker load and 1 after a month-picker load (see
        // yearBeforeMonth).
        QCOMPARE(text(form, "AuswahlH"), u"0"_s);
        QCOMPARE(text(form, "GG"), u"1"_s);
    }

    // Every year from last year down to 2013, also after 2025.
    void yearPicker_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("years");
        // In 2013 the list is empty: last year, 2012, is already below the lowest year, 2013.
        QTest::newRow("2013") << 2013 << QStringList();
        QStringList to2013;
        for (int y = 2023; y >= 2013; --y)
            to2013 << QString::number(y);
        QTest::newRow("2024") << 2024 << to2013;
        // The list keeps growing past 2025, starting from last year each time.
        QTest::newRow("2027") << 2027 << (QStringList{u"2026"_s, u"2025"_s, u"2024"_s} + to2013);
    }
    void yearPicker() {
        QFETCH(int, year);
        QFETCH(QStringList, years);
        LogForm* form = openLogWindow(QDateTime(QDate(year, 7, 1), QTime(9, 0)));
        QVERIFY(form);
        QStringList offered;
        for (int i = 0; i < form->JahrA()->count(); ++i)
            offered << form->JahrA()->itemText(i);
        QCOMPARE(offered, years);
    }

    // A year alone loads nothing; the month then loads, and the quick picker takes
    // over again with its next choice.
    void yearBeforeMonth() {
        setLog(2026, 3, logFile({line(u"G1"_s, u"01.03.2026"_s, u"10:00:00"_s, u"1"_s)}));
        setLog(2027, 6,
               logFile({line(u"G1"_s, u"01.06.2027"_s, u"10:00:00"_s, u"1"_s),
                        line(u"G2"_s, u"01.06.2027"_s, u"10:00:00"_s, u"1"_s)}));
        LogForm* form = openLogWindow(QDateTime(QDate(2027, 6, 10), QTime(9, 0)));
        QVERIFY(form);
        // A snapshot of the access log; only requests made after it are checked below.
        const QByteArray before = h->server.log();
        form->chooseYear(form->JahrA()->findText(u"2026"_s));
        QCOMPARE(text(form, "AuswahlH"), u"0"_s);
        QCOMPARE(text(form, "zeitr"), QString());
        QTest::qWait(300); // the server writes its access log at most 100 ms late
        // Only the part written after the snapshot is searched, so the earlier requests cannot
        // satisfy or spoil the check.
        QVERIFY(!h->server.log().mid(before.size()).contains("/log/"));

        // Index 2 is March, as MonatA's third item "März" shows.
        form->chooseMonth(2);
        QCOMPARE(text(form, "AuswahlH"), u"1"_s);
        QCOMPARE(text(form, "zeitr"), u"Monat - 3 / 2026"_s);
        QCOMPARE(text(form, "Label10"), u"Gäste - 3 / 2026"_s);
        QCOMPARE(text(form, "GG"), u"1"_s);
        // The quick picker no longer says "laufender Monat": it names no month.
        QCOMPARE(form->Zeitraum()->currentIndex(), -1);
        QCOMPARE(form->Zeitraum()->currentText(), QString());
        QCOMPARE(form->Zeitraum()->placeholderText(), u"bitte Zeitraum auswählen"_s);

        // Row 0 is the current month, 6 / 2027, whose file holds two lines, so GG reads 2.
        form->chooseZeitraum(0);
        QCOMPARE(text(form, "AuswahlH"), u"0"_s);
        QCOMPARE(text(form, "zeitr"), u"Monat - 6 / 2027"_s);
        QCOMPARE(text(form, "GG"), u"2"_s);
        // ... and the month and year pickers no longer name March 2026.
        QCOMPARE(form->MonatA()->currentIndex(), -1);
        QCOMPARE(form->JahrA()->currentIndex(), -1);
    }

    // Logs that hold no data: "HTML" anywhere, a missing file (the server's error
    // page), only short lines or lines with markup.
    void noData_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<bool>("errorText");
        // One valid line does not save a file that contains "HTML" anywhere. Lines that are too
        // short or carry markup give no error text, but they still count nothing.
        const QByteArray valid = "G1_01.06.2026_10:00:00_1\r\n";
        QTest::newRow("HTML inside a valid line") << valid + "G2_01.06.2026_HTML_10:00:00_1\r\n" << true;
        QTest::newRow("missing file") << QByteArray() << true;
        QTest::newRow("lines of 10 characters") << QByteArray("1234567890\r\nG1_1.6._1\r\n") << false;
        QTest::newRow("lines with markup")
            << QByteArray("G1_01.06.2026_<b>10</b>_1\r\n<p>G2_01.06.2026</p>\r\n") << false;
    }
    void noData() {
        QFETCH(QByteArray, content);
        QFETCH(bool, errorText);
        if (!content.isEmpty())
            setLog(2026, 6, content);
        LogForm* form = openLogWindow();
        QVERIFY(form);
        // Calls the tick handler directly, because openLogWindow stopped the timer.
        form->Timer1_Timer();
        QCOMPARE(text(form, "zeitr"), errorText ? u"- keine Daten vorhanden -"_s : u"Monat - 6 / 2026"_s);
        QCOMPARE(shown(form, form->label("Label15")), !errorText);
        for (const char* counter : {"GG", "GE", "GS", "GG2", "GOS", "GMS", "GW"})
            QCOMPARE(text(form, counter), u"0"_s);
        for (int chart = 1; chart <= 3; ++chart)
            QVERIFY(!shown(form, form->MSChart(chart)));
        QVERIFY(!shown(form, form->Command1()));
        QVERIFY(!shown(form, form->Combo1()));
        QVERIFY(!shown(form, form->Combo2()));
        QVERIFY(!shown(form, form->label("serverStatus")));
        // An accepted file still fills the date picker with June's 30 days, even though no line
        // counted.
        QCOMPARE(form->Combo1()->count(), errorText ? 0 : 30);
        // log.ini is written only when the file was accepted.
        QCOMPARE(QFileInfo::exists(h->folders().logIni()), !errorText);
    }

    // A server that cannot be reached is told as such, not as an empty month; the
    // next load after it is back shows the month.
    void unreachableServer() {
        setLog(2026, 6, logFile({line(u"G1"_s, u"01.06.2026"_s, u"10:00:00"_s, u"1"_s)}));
        LogForm* form = openLogWindow();
        QVERIFY(form);
        // A first, successful load shows chart 1 and leaves a log.ini behind.
        form->chooseZeitraum(0);
        QCOMPARE(text(form, "GG"), u"1"_s);
        QVERIFY(shown(form, form->MSChart(1)));

        QCOMPARE(h->server.stop(), 0);
        form->chooseZeitraum(1);
        // The outcome tells an unreachable server apart from an empty or missing month.
        QCOMPARE(form->lastOutcome(), LogFetch::Outcome::Unreachable);
        QVERIFY(shown(form, form->label("serverStatus")));
        QVERIFY(text(form, "serverStatus").startsWith(u"Server nicht erreichbar"_s));
        QVERIFY(!shown(form, form->label("Label15")));
        QCOMPARE(text(form, "GG"), u"0"_s);
        for (int chart = 1; chart <= 3; ++chart)
            QVERIFY(!shown(form, form->MSChart(chart)));
        QVERIFY(!shown(form, form->Command1()));
        // The log.ini of the previous successful load is gone after the failed load.
        QVERIFY(!QFileInfo::exists(h->folders().logIni()));

        QVERIFY(h->server.start());
        // Back online, the same window loads again without being reopened.
        form->chooseZeitraum(0);
        QVERIFY(!shown(form, form->label("serverStatus")));
        QCOMPARE(text(form, "GG"), u"1"_s);
    }

    // The counters of a month and the names behind the four clickable ones, with
    // their real letters; a guest of another branch is counted below the dashes.
    void countersAndNames() {
        setLog(2026, 6,
               logFile({line(u"G1"_s, u"01.06.2026"_s, u"10:00:00"_s, u"1"_s),
                        line(u"G2"_s, u"01.06.2026"_s, u"11:00:00"_s, u"1"_s),
                        line(u"G1"_s, u"02.06.2026"_s, u"10:00:00"_s, u"0"_s),
                        line(u"G1"_s, u"03.06.2026"_s, u"10:00:00"_s, u"1"_s),
                        line(u"G1"_s, u"04.06.2026"_s, u"10:00:00"_s, u"1"_s),
                        line(u"ZZ9"_s, u"04.06.2026"_s, u"12:00:00"_s, u"1"_s)}));
        LogForm* form = openLogWindow();
        QVERIFY(form);
        form->chooseZeitraum(0);
        // Worked from the six lines: GG 6 counts every line, GE 5 those with result 1, GS 1 the
        // one with 0. GG2 4 counts the distinct guest_result pairs, GOS 3 the distinct admitted
        // guests (G1, G2, ZZ9) and GMS 1 the refused guest. GW 1 counts G1, the only guest with
        // repeated admitted lines.
        const QList<std::pair<const char*, QString>> expected{
            {"GG", u"6"_s},  {"GE", u"5"_s},  {"GS", u"1"_s}, {"GG2", u"4"_s},
            {"GOS", u"3"_s}, {"GMS", u"1"_s}, {"GW", u"1"_s}, {"Ftotal", u"3"_s}};
        for (const auto& [name, value] : expected)
            QCOMPARE(text(form, name), value);
        // Distinct guest_result pairs in order of first appearance; the three G1_1 lines yield a
        // single entry.
        QCOMPARE(form->gastlist(), QStringList({u"G1_1"_s, u"G2_1"_s, u"G1_0"_s, u"ZZ9_1"_s}));
        QCOMPARE(form->gastwlist(), QStringList({u"G1_1"_s}));

        const auto items = [form] {
            QStringList lines;
            for (int i = 0; i < form->List1()->count(); ++i)
                lines << form->List1()->item(i)->text();
            return lines;
        };
        QVERIFY(userClick(form->label("GG2")));
        QCOMPARE(text(form, "Ntxt"), u"Namen - Gäste - ALLE"_s);
        // Each gastlist pair is resolved to a name, so G1 appears twice (once admitted, once
        // refused). ZZ9 is not a guest of AB12C; it is counted after a line of 47 dashes.
        QCOMPARE(items(), QStringList({u"Begović Ana 02.02.1990"_s, u"Foxy Roxy 03.03.1985"_s,
                                       u"Begović Ana 02.02.1990"_s, QString(47, u'-'),
                                       u"1 Spieler aus anderen Filialen"_s}));
        QVERIFY(userClick(form->label("GMS")));
        QCOMPARE(text(form, "Ntxt"), u"Namen - gesperrte Gäste"_s);
        QCOMPARE(items(), QStringList({u"Begović Ana 02.02.1990"_s}));
        QVERIFY(userClick(form->label("GW")));
        QCOMPARE(text(form, "Ntxt"), u"Namen - wiederkehrende Gäste"_s);
        QCOMPARE(items(), QStringList({u"Begović Ana 02.02.1990"_s}));
        QVERIFY(userClick(form->label("GOS")));
        QCOMPARE(items().size(), 4);
        // For GOS the divider is 27 dashes long: G1 and G2, the divider, then the line for ZZ9.
        QCOMPARE(items().at(2), QString(27, u'-'));

        // The counters that list nothing do not react; a new load empties the list.
        QVERIFY(userClick(form->label("GG")));
        // The title is still GOS's "Gäste nicht gesperrt": clicking GG changed nothing.
        QCOMPARE(text(form, "Ntxt"), u"Namen - Gäste nicht gesperrt"_s);
        form->chooseZeitraum(0);
        QCOMPARE(text(form, "Ntxt"), QString());
        QCOMPARE(form->List1()->count(), 0);
    }

    // The daily chart and the hour average from the series; the toggle between them.
    void dailyAndAverageCharts() {
        // June has 30 days: 62 checks in the hour 18 average 2 per hour (divided by 31).
        QStringList lines;
        // Days run i % 30 + 1, so days 1–30, with day 1 hit by i = 0, 30 and 60. Every 7th line is
        // refused. All 62 lines fall in hour 18, with minutes i % 60.
        for (int i = 0; i < 62; ++i)
            lines << line(u"G%1"_s.arg(i % 3 + 1), u"%1.06.2026"_s.arg(i % 30 + 1, 2, 10, QLatin1Char('0')),
                          u"18:%1:00"_s.arg(i % 60, 2, 10, QLatin1Char('0')), i % 7 == 0 ? u"0"_s : u"1"_s);
        lines << line(u"G1"_s, u"00.06.2026"_s, u"24:00:00"_s, u"1"_s); // day 0, hour 24
        setLog(2026, 6, logFile(lines));
        LogForm* form = openLogWindow();
        QVERIFY(form);
        form->chooseZeitraum(0);
        // GG counts all 63 lines, including the day-0 line that no chart draws.
        QCOMPARE(text(form, "GG"), u"63"_s);

        QVERIFY(shown(form, form->MSChart(1)));
        QVERIFY(!shown(form, form->MSChart(2)));
        QCOMPARE(text(form, "Label14"), u"Einlass Diagramm / Tagessummen"_s);
        const ChartRows daily = chartRows(form->MSChart(1));
        QCOMPARE(daily.categories.size(), 30); // June has no 31st
        QCOMPARE(daily.categories.first(), u"1"_s);
        QCOMPARE(daily.categories.last(), u"30"_s);
        QCOMPARE(daily.sets.size(), 2);
        QCOMPARE(daily.sets.at(0)->label(), u"Gesperrt"_s);
        QCOMPARE(daily.value(0, u"1"_s), 1.0); // the 1st: checks 0 (refused), 30 and 60
        QCOMPARE(daily.value(1, u"1"_s), 2.0);
        double drawn = 0;
        for (QBarSet* set : daily.sets)
            drawn += set->sum();
        QCOMPARE(drawn, 62.0); // the line of day 0 is not drawn
        QVERIFY(form->MSChart(1)->chart()->legend()->isVisible());
        const auto* axis = qobject_cast<QValueAxis*>(form->MSChart(1)->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(axis);
        // The daily counts are whole numbers, so the value axis prints integers.
        QCOMPARE(axis->labelFormat(), u"%d"_s);
        QVERIFY(!form->MSChart(1)->isInteractive());

        QVERIFY(userClick(form->Command1()));
        QVERIFY(!shown(form, form->MSChart(1)));
        QVERIFY(shown(form, form->MSChart(2)));
        QCOMPARE(form->Command1()->text(), u"Tages Diagramm"_s);
        QCOMPARE(text(form, "Label14"), u"Einlass Diagramm / Stundendurchschnitt"_s);
        const ChartRows average = chartRows(form->MSChart(2));
        QCOMPARE(average.categories.size(), 24);
        QCOMPARE(average.categories.at(9), u"09:00"_s);
        QCOMPARE(average.categories.last(), u"23:00"_s);
        // 62 / 31 = 2.0 in the 18:00 bar.
        QCOMPARE(average.value(0, u"18:00"_s), 2.0);
        // Only hour 18 carries data, so the whole set sums to 2.0.
        QCOMPARE(average.sets.first()->sum(), 2.0); // hour 24 is not drawn
        QVERIFY(!form->MSChart(2)->chart()->legend()->isVisible());
        // Polled, because the axis labels exist as scene items only after the chart has been laid
        // out. The labels use a decimal comma and one decimal place for the range 0–2.
        QTRY_COMPARE(valueLabels(form->MSChart(2)),
                     (QStringList{u"0,0"_s, u"0,5"_s, u"1,0"_s, u"1,5"_s, u"2,0"_s}));

        QVERIFY(userClick(form->Command1()));
        QVERIFY(shown(form, form->MSChart(1)));
        QCOMPARE(form->Command1()->text(), u"Stunden Diagramm"_s);
        QCOMPARE(text(form, "Label14"), u"Einlass Diagramm / Tagessummen"_s);
    }

    // A quiet month: three checks in the hour 20 average 0.0968 an hour. The axis
    // labels differ, with the decimals the range needs and a decimal comma.
    void quietMonthAverageAxis() {
        setLog(2026, 6,
               logFile({line(u"G1"_s, u"01.06.2026"_s, u"20:00:00"_s, u"1"_s),
                        line(u"G2"_s, u"02.06.2026"_s, u"20:10:00"_s, u"1"_s),
                        line(u"G3"_s, u"03.06.2026"_s, u"20:20:00"_s, u"1"_s)}));
        LogForm* form = openLogWindow();
        QVERIFY(form);
        form->chooseZeitraum(0);
        QVERIFY(userClick(form->Command1()));
        QVERIFY(shown(form, form->MSChart(2)));
        // 3 / 31 ≈ 0.0968 needs two decimals: the axis runs 0,00 to 0,10 in steps of 0,02.
        QTRY_COMPARE(valueLabels(form->MSChart(2)),
                     (QStringList{u"0,00"_s, u"0,02"_s, u"0,04"_s, u"0,06"_s, u"0,08"_s, u"0,10"_s}));
    }

    // The heading and the name lists belong to the branch that was loaded: choosing
    // another branch in the main window changes them only with the next load.
    void headingAndNamesFollowTheLoad() {
        const QString entryB = u"22222---Zweitort---ZW22B---01.01.2021"_s;
        setGuests();
        h->setGuests(u"ZW22B"_s, {guest(u"G1"_s, u"Zweit"_s, u"Zora"_s, u"05.05.1995"_s, u"Zweitort"_s,
                                        u"01.02.2024;ZW22B;0"_s)});
        setLog(2026, 6,
               logFile({line(u"G1"_s, u"01.06.2026"_s, u"10:00:00"_s, u"1"_s),
                        line(u"G2"_s, u"01.06.2026"_s, u"11:00:00"_s, u"1"_s)}));
        h->server.writeFile(h->serverAccountFile(u"log/2026_6_ZW22B.ini"_s),
                            logFile({line(u"G1"_s, u"02.06.2026"_s, u"10:00:00"_s, u"1"_s),
                                     line(u"G7"_s, u"02.06.2026"_s, u"10:00:00"_s, u"1"_s),
                                     line(u"G8"_s, u"02.06.2026"_s, u"10:00:00"_s, u"1"_s)}));
        h->clock.set(kNow);
        h->setBranchList({kEntry, entryB});
        main = buildMainWindow(*h->context);
        QVERIFY(main->Form_Load(StartWindow::versionLine()));
        main->show();
        main->chooseBranch(0);
        QVERIFY(userClick(main->ui().logs));
        LogForm* form = logWindowOf(*main);
        QVERIFY(form);
        form->Timer1().stop();
        // Loads AB12C's month: G1 and G2 give two pairs, so GG2 reads 2.
        form->chooseZeitraum(0);
        QCOMPARE(text(form, "Licname"), u"12345   Neustadt Halle"_s);
        QCOMPARE(text(form, "GG2"), u"2"_s);

        main->chooseBranch(1);
        // The main window's heading changes at once; the log window's stays with the loaded
        // branch.
        QCOMPARE(main->ui().Licname->text(), u"22222   Zweitort"_s);
        // The names of the loaded log, resolved against the guests of its branch.
        QVERIFY(userClick(form->label("GG2")));
        QStringList names;
        for (int i = 0; i < form->List1()->count(); ++i)
            names << form->List1()->item(i)->text();
        // Both names resolve against AB12C's guests, although ZW22B is now chosen in the main
        // window.
        QCOMPARE(names, (QStringList{u"Begović Ana 02.02.1990"_s, u"Foxy Roxy 03.03.1985"_s}));
        QCOMPARE(text(form, "Licname"), u"12345   Neustadt Halle"_s);

        // The next load evaluates the branch chosen now, and says so.
        form->chooseZeitraum(0);
        QCOMPARE(text(form, "Licname"), u"22222   Zweitort"_s);
        // ZW22B's file holds three lines. ZW22B has one guest (Ftotal 1), so G7 and G8 count as
        // players from other branches.
        QCOMPARE(text(form, "GG"), u"3"_s);
        QCOMPARE(text(form, "Ftotal"), u"1"_s);
        QVERIFY(userClick(form->label("GG2")));
        names.clear();
        for (int i = 0; i < form->List1()->count(); ++i)
            names << form->List1()->item(i)->text();
        // G1 now resolves to ZW22B's guest Zweit Zora; G7 and G8 come after the 47-dash divider.
        QCOMPARE(names, (QStringList{u"Zweit Zora 05.05.1995"_s, QString(47, u'-'),
                                     u"2 Spieler aus anderen Filialen"_s}));
    }

    // One date's hours, and the hours of every date of a weekday side by side.
    void dayAndWeekdayCharts() {
        setLog(2024, 8,
               logFile({line(u"G1"_s, u"06.08.2024"_s, u"18:10:00"_s, u"1"_s),
                        line(u"G2"_s, u"06.08.2024"_s, u"18:40:00"_s, u"0"_s),
                        line(u"G2"_s, u"06.08.2024"_s, u"09:05:00"_s, u"1"_s),
                        line(u"G3"_s, u"13.08.2024"_s, u"20:00:00"_s, u"1"_s),
                        line(u"G3"_s, u"27.08.2024"_s, u"00:30:00"_s, u"1"_s)}));
        // On 20.09.2024, quick-picker row 1 is last month, 8 / 2024.
        LogForm* form = openLogWindow(QDateTime(QDate(2024, 9, 20), QTime(9, 0)));
        QVERIFY(form);
        form->chooseZeitraum(1);
        QCOMPARE(text(form, "zeitr"), u"Monat - 8 / 2024"_s);
        QCOMPARE(form->Combo1()->count(), 31);
        // Each date item names the weekday plus a number that goes with it: Montag 2, Samstag 7.
        QCOMPARE(form->Combo1()->itemText(4), u"05.08.2024, Montag - 2"_s);
        // Spelled as the weekday picker spells it.
        QCOMPARE(form->Combo1()->itemText(2), u"03.08.2024, Samstag - 7"_s);
        // Combo2 starts with Montag, so index 5 is Samstag and index 1 is Dienstag.
        QCOMPARE(form->Combo2()->itemText(5), u"Samstag"_s);
        QCOMPARE(form->Combo1()->placeholderText(), u"bitte Datum auswählen"_s);
        QCOMPARE(form->Combo2()->count(), 7);

        // Date index = day − 1, so index 5 is 06.08.2024.
        form->chooseDate(5);
        QCOMPARE(text(form, "Label14"), u"Einlass Diagramm - nach Uhrzeit am 06.08.2024"_s);
        QCOMPARE(form->ListDatum(), QStringList{u"06.08.2024"_s});
        QVERIFY(shown(form, form->MSChart(3)));
        QVERIFY(!shown(form, form->MSChart(1)));
        QVERIFY(!shown(form, form->label("Label19")));
        ChartRows day = chartRows(form->MSChart(3));
        QCOMPARE(day.sets.size(), 1);
        // Hours are bucketed: 18:10 (admitted) and 18:40 (refused) both land in 18:00, in the one
        // set of this chart.
        QCOMPARE(day.value(0, u"18:00"_s), 2.0);
        QCOMPARE(day.value(0, u"09:00"_s), 1.0);
        QCOMPARE(day.sets.first()->sum(), 3.0);

        form->chooseWeekday(1); // Dienstag
        QCOMPARE(text(form, "Label14"), u"Einlass Diagramm / Wochentag"_s);
        // The Tuesdays of August 2024 are the 6th, 13th, 20th and 27th.
        QCOMPARE(text(form, "Label19"), u"Dienstag - 06 / 13 / 20 / 27.08.2024"_s);
        QVERIFY(shown(form, form->label("Label19")));
        QCOMPARE(form->ListDatum(),
                 QStringList({u"06.08.2024"_s, u"13.08.2024"_s, u"20.08.2024"_s, u"27.08.2024"_s}));
        const ChartRows week = chartRows(form->MSChart(3));
        QCOMPARE(week.sets.size(), 4);
        QCOMPARE(week.sets.at(1)->label(), u"13.08.2024"_s);
        QCOMPARE(week.value(0, u"18:00"_s), 2.0);
        QCOMPARE(week.value(1, u"20:00"_s), 1.0);
        // 20.08.2024 has no lines, so its set reads 0 in every hour.
        QCOMPARE(week.value(2, u"20:00"_s), 0.0);
        // 00:30 falls into the 00:00 bucket.
        QCOMPARE(week.value(3, u"00:00"_s), 1.0);
        QVERIFY(form->MSChart(3)->chart()->legend()->isVisible());

        // The toggle goes back to the daily chart and hides the weekday panel.
        QVERIFY(userClick(form->Command1()));
        QVERIFY(!shown(form, form->MSChart(3)));
        QVERIFY(!shown(form, form->label("Label19")));
        QVERIFY(shown(form, form->MSChart(2)));
    }

    // A chart is saved as a PNG picture where the operator says.
    void saveChart() {
        setLog(2026, 6, logFile({line(u"G1"_s, u"01.06.2026"_s, u"10:00:00"_s, u"1"_s)}));
        LogForm* form = openLogWindow();
        QVERIFY(form);
        form->chooseZeitraum(0);
        const QString file = h->home.filePath(u"einlass"_s);
        QString offered;
        // Any dialog other than a file dialog is rejected. The file dialog's suggested name is
        // recorded, and then a path without an extension is chosen.
        h->answer = [&](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            offered = files->selectedFiles().value(0);
            files->selectFile(file);
            return int(QDialog::Accepted);
        };
        form->saveChart(form->MSChart(1));
        // The suggested name holds the branch, the year and the two-digit month.
        QVERIFY2(offered.endsWith(u"Einlass_AB12C_2026_06.png"_s), qPrintable(offered));
        // The saved file is the chosen path with ".png" appended.
        const QImage saved(file + u".png"_s);
        QVERIFY(!saved.isNull());
        // The picture has the widget's size in device pixels, i.e. its size times the device pixel
        // ratio.
        QCOMPARE(saved.size(), form->MSChart(1)->size() * form->MSChart(1)->devicePixelRatio());
        // Saving shows no message to the operator.
        QVERIFY(h->messages.isEmpty());
    }
};

// Creates the application and runs every private slot, with init() before and cleanup() after each
// one.
QTEST_MAIN(TestLogWindow)
#include "tst_log_window.moc"
