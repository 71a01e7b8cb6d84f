// The window Änderungsprotokoll over a small journal: its order, its filters, one
// guest's history, the exports and the printout of what it shows.

#include "audit/journal_window.h"
#include "journal/journal_export.h"
#include "testkit/user_input.h"
#include "tests/audit/journal_sample.h"
#include "widgets/dialogs.h"
#include "widgets/help_window.h"
#include "widgets/printer.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <memory>

using namespace korvalo;
using namespace Qt::StringLiterals;
using korvalo::test::userClick;

namespace {

// Records what would be printed.
class RecordingPrinter final : public Printer {
public:
    // The pages of the last print and the number of calls, so tests can check what reached the
    // printing service and how often.
    QList<PrintPage> pages;
    int prints = 0;
    // Each call replaces pages and reports success under the name "Testdrucker", without a file.
    PrintResult print(const QList<PrintPage>& printed) override {
        pages = printed;
        ++prints;
        return PrintResult{true, false, u"Testdrucker"_s, {}};
    }
    // Joins the text of every item on every page with newlines, so tests can search for phrases
    // and count names across pages.
    QString allText() const {
        QStringList texts;
        for (const PrintPage& page : pages) {
            for (const PrintItem& item : page.items)
                texts << item.text;
        }
        return texts.join(u'\n');
    }
};

// These equal the guestName values in the sample journal, so guestColumn can be compared exactly.
const QString kMueller = QStringLiteral("Müller Hans 01.06.1980 Halle");
const QString kSchmidt = QStringLiteral("Schmidt Eva 12.03.1975 Köln");
const QString kMeyer = QStringLiteral("Meyer Hans 07.07.1990 Bonn");

} // namespace

// Each test function opens one window over the sample journal written by init, and cleanup deletes
// it.
class TestJournalWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<RecordingPrinter> m_printer;
    // QPointer turns null if the window is destroyed elsewhere, so cleanup's delete then does
    // nothing.
    QPointer<JournalWindow> m_window;

    // The same folder init passes to writeSampleJournal.
    QString folder() const { return m_dir->filePath(u"journal"_s); }
    JournalWindowSources sources() const {
        // K4711 is the account the print header and the PDF export are expected to name.
        return JournalWindowSources{folder(), m_clock.get(), m_printer.get(), u"K4711"_s};
    }
    template <typename T> T* child(const QString& name) const {
        T* found = m_window->findChild<T*>(name);
        // QVERIFY returns from the function it is in; inside a void lambda it can fail the test
        // while child still returns a value (null on failure).
        [&] { QVERIFY2(found, qPrintable(name)); }();
        return found;
    }
    // The guest column, top to bottom.
    QStringList guestColumn() const {
        // Reads the model row by row, so the list reflects the current filters and the table's
        // order.
        QStringList guests;
        const journal::TableModel& model = m_window->model();
        for (int row = 0; row < model.rowCount(); ++row)
            guests << model.index(row, journal::TableModel::GuestColumn).data().toString();
        return guests;
    }
    void open(JournalWindow* window) {
        m_window = window;
        // A fixed size gives every test the same layout before the window is exposed.
        m_window->resize(1366, 768);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    // The file dialog of an export is answered with file.
    static void answerFileDialog(const QString& file) {
        // Replaces the modal run of dialogs. Only a QFileDialog is accepted, with file selected;
        // any other dialog is rejected.
        Dialogs::setModalHandler([file](QDialog& dialog) {
            auto* box = qobject_cast<QFileDialog*>(&dialog);
            if (!box)
                return int(QDialog::Rejected);
            box->selectFile(file); // as typed into its name field, then "Speichern"
            return int(QDialog::Accepted);
        });
    }

private Q_SLOTS:
    void init() {
        // init runs before each test function, so every test gets a fresh folder and journal.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(test::writeSampleJournal(folder()));
        // The window's today is the sample's today, 15.12.2026 17:00.
        m_clock = std::make_unique<FixedClock>(test::sampleToday());
        m_printer = std::make_unique<RecordingPrinter>();
        // A message box that appears is logged with its text and answered with false.
        Dialogs::setMessageHandler([](const Dialogs::Message& m) {
            qWarning("unexpected box: %s", qPrintable(m.text));
            return false;
        });
    }
    void cleanup() {
        // The window goes first, before the dialog handlers are reset and the folder is removed.
        delete m_window.data();
        Dialogs::reset();
        m_printer.reset();
        m_dir.reset();
    }

    // Newest first, each write once with its outcome and the server's text.
    void newestFirst() {
        open(openJournalWindow(sources()));
        QCOMPARE(m_window->objectName(), u"Aenderungsprotokoll"_s);
        QCOMPARE(m_window->windowTitle(), u"Änderungsprotokoll"_s);
        // With no guest given, the period defaults to one month back from today.
        QCOMPARE(m_window->from(), QDate(2026, 11, 15));
        QCOMPARE(m_window->to(), QDate(2026, 12, 15));
        // Newest first: the guestless OasisJob row, then Meyer, then the refused lift, then
        // Schmidt, then the first block entry.
        QCOMPARE(guestColumn(), (QStringList{QString(), kMeyer, kMueller, kSchmidt, kMueller}));
        const journal::TableModel& model = m_window->model();
        QCOMPARE(model.index(0, journal::TableModel::TimeColumn).data().toString(), u"15.12.2026 08:00:00"_s);
        // The action column appends detail after a colon; the outcome column appends the server's
        // text the same way.
        QCOMPARE(model.index(0, journal::TableModel::ActionColumn).data().toString(),
                 journal::actionLabel(journal::Action::OasisJob) + u": RUN"_s);
        QCOMPARE(model.index(2, journal::TableModel::OutcomeColumn).data().toString(),
                 journal::outcomeLabel(journal::Outcome::Refused) + u": ERROR nicht erlaubt"_s);
        // A block status prints as its label, "bis" and its end date, then its text.
        QCOMPARE(model.index(2, journal::TableModel::BeforeColumn).data().toString(),
                 u"Spielpause bis 31.05.2027, Spielpause - selbst ausgesprochen"_s);
        QCOMPARE(model.index(2, journal::TableModel::BranchColumn).data().toString(),
                 u"AB12C Neustadt Halle"_s);
        // The count covers all five writes of the period.
        QCOMPARE(child<QLabel>(u"meldung"_s)->text(), u"5 Einträge"_s);
        // The one-guest label stays hidden when the window is not opened for a guest.
        QVERIFY(!child<QLabel>(u"nurGast"_s)->isVisible());
    }

    // Each filter alone and together; words of the guest as the guest search takes them.
    void filters_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("words");
        // -1 leaves the action filter on "Alle".
        QTest::addColumn<int>("action"); // -1: Alle
        QTest::addColumn<QStringList>("guests");
        const QDate start(2026, 11, 15);
        // Only Schmidt's and Meyer's writes were made in CD34E.
        QTest::newRow("branch") << start << u"CD34E"_s << QString() << -1 << QStringList{kMeyer, kSchmidt};
        // "hans" matches Meyer Hans once and Müller Hans twice.
        QTest::newRow("one word") << start << QString() << u"hans"_s << -1
                                  << QStringList{kMeyer, kMueller, kMueller};
        QTest::newRow("two words, any case, umlaut written out")
            << start << QString() << u"HANS mueller"_s << -1 << QStringList{kMueller, kMueller};
        // The encoded index as stored in the journal also finds a guest.
        QTest::newRow("encoded index") << start << QString() << u"44-55"_s << -1 << QStringList{kSchmidt};
        QTest::newRow("action") << start << QString() << QString() << int(journal::Action::BlockLift)
                                << QStringList{kMueller};
        // Starting on 01.12.2026 drops the 20.11.2026 block entry and keeps the other four.
        QTest::newRow("period") << QDate(2026, 12, 1) << QString() << QString() << -1
                                << QStringList{QString(), kMeyer, kMueller, kSchmidt};
        QTest::newRow("words and branch")
            << start << u"AB12C"_s << u"hans"_s << -1 << QStringList{kMueller, kMueller};
        // There is no lift in CD34E, so the table is empty and the CSV export is expected
        // disabled.
        QTest::newRow("nothing") << start << u"CD34E"_s << QString() << int(journal::Action::BlockLift)
                                 << QStringList{};
    }
    void filters() {
        QFETCH(QDate, from);
        QFETCH(QString, branch);
        QFETCH(QString, words);
        QFETCH(int, action);
        QFETCH(QStringList, guests);
        open(openJournalWindow(sources()));

        child<QDateEdit>(u"von"_s)->setDate(from);
        auto* branches = child<QComboBox>(u"filiale"_s);
        QCOMPARE(branches->itemText(0), u"Alle"_s);
        if (!branch.isEmpty()) {
            const int at = branches->findData(branch);
            // Index 0 is "Alle", so a found branch must sit above it.
            QVERIFY(at > 0);
            branches->setCurrentIndex(at);
        }
        auto* actions = child<QComboBox>(u"aktion"_s);
        QCOMPARE(actions->itemText(0), u"Alle"_s);
        if (action >= 0)
            actions->setCurrentIndex(actions->findData(action));
        auto* field = child<QLineEdit>(u"gast"_s);
        // The field is clicked first and then typed into key by key, as a user would.
        QVERIFY(userClick(field));
        QTest::keyClicks(field, words);

        QCOMPARE(guestColumn(), guests);
        QCOMPARE(child<QPushButton>(u"csvExport"_s)->isEnabled(), !guests.isEmpty());
    }

    // Opened for one guest: that guest's history over every month of the journal, until
    // "Alle Gäste zeigen".
    void guestHistory() {
        // Opened for one guest index, the period starts on the first day of the journal's oldest
        // month, 01.11.2026.
        open(openGuestJournal(sources(), u"61-72-83"_s, kMueller));
        QCOMPARE(m_window->from(), QDate(2026, 11, 1));
        QCOMPARE(guestColumn(), (QStringList{kMueller, kMueller}));
        QVERIFY(child<QLabel>(u"nurGast"_s)->text().contains(kMueller));
        // The other filters work within the guest's history.
        auto* actions = child<QComboBox>(u"aktion"_s);
        // Only the block entry remains, because the action filter narrows the guest's history.
        actions->setCurrentIndex(actions->findData(int(journal::Action::BlockEntry)));
        QCOMPARE(guestColumn(), (QStringList{kMueller}));
        actions->setCurrentIndex(0);

        QVERIFY(userClick(child<QPushButton>(u"alleGaeste"_s)));
        // "Alle Gäste zeigen" brings back all five writes.
        QCOMPARE(guestColumn().size(), 5);
        QVERIFY(!child<QLabel>(u"nurGast"_s)->isVisible());
    }

    // The exports hold what the table shows, in the order it was written, owner-only.
    void exports_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("file");
        QTest::newRow("CSV") << u"csvExport"_s << u"auszug.csv"_s;
        QTest::newRow("PDF") << u"pdfExport"_s << u"auszug.pdf"_s;
    }
    void exports() {
        QFETCH(QString, button);
        QFETCH(QString, file);
        open(openJournalWindow(sources()));
        // The "hans" filter leaves three rows: Meyer and Müller twice.
        QTest::keyClicks(child<QLineEdit>(u"gast"_s), u"hans"_s);
        const QString path = m_dir->filePath(file);
        // The handler is installed before the click, because the dialog opens during it.
        answerFileDialog(path);
        QVERIFY(userClick(child<QPushButton>(button)));

        QVERIFY(QFile::exists(path));
        // No read permission for group or others may remain on the written file.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        QString text;
        if (file.endsWith(u".csv"_s)) {
            text = QString::fromUtf8(test::fileBytes(path));
            // CSV rows end in CRLF. The file runs oldest to newest: row 1 holds the 20.11.2026
            // entry and row 3 holds Meyer's, the reverse of the table.
            const QStringList rows = text.split(u"\r\n"_s, Qt::SkipEmptyParts);
            QCOMPARE(rows.size(), 4); // the head and three writes
            QVERIFY(rows[1].contains(u"2026-11-20"_s));
            QVERIFY(rows[3].contains(u"Meyer"_s));
        } else {
            QProcess pdftotext;
            pdftotext.start(u"pdftotext"_s, {path, u"-"_s});
            QVERIFY(pdftotext.waitForFinished(60000));
            // Without -layout, and simplified, so the count and account phrases match on one line.
            text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
            QVERIFY2(text.contains(u"3 Einträge"_s), qPrintable(text));
            QVERIFY2(text.contains(u"K4711"_s), qPrintable(text));
        }
        QVERIFY(text.contains(u"Meyer"_s));
        QVERIFY(text.contains(u"Müller"_s));
        // Schmidt's row was filtered out and must not be exported.
        QVERIFY(!text.contains(u"Schmidt"_s));
    }

    // F1 opens the handbook at the window's section.
    void helpKey() {
        handbookOnF1();
        // Points the handbook at the file in the source tree; the empty list at the end keeps
        // later tests from seeing it.
        setHandbookPlaces({QStringLiteral(KORVALO_SOURCE_DIR "/docs/HANDBUCH.md")});
        open(openJournalWindow(sources()));
        QTest::keyClick(m_window, Qt::Key_F1);
        HelpWindow* help = openHelpWindow();
        QVERIFY(help);
        // F1 is expected to open the handbook at the window's section anchor.
        QCOMPARE(help->browser()->source().fragment(), u"änderungsprotokoll"_s);
        help->close();
        setHandbookPlaces({});
    }

    // A file dialog closed with "Abbrechen" writes nothing.
    void exportCancelled() {
        open(openJournalWindow(sources()));
        // Every dialog is rejected, so the export's file dialog is cancelled.
        Dialogs::setModalHandler([](QDialog&) { return int(QDialog::Rejected); });
        QVERIFY(userClick(child<QPushButton>(u"csvExport"_s)));
        // Only the journal subfolder exists there, and QDir::Files leaves it out, so any exported
        // file would show up here.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    }

    // "Drucken" hands what the table shows to the printing service.
    void print() {
        open(openJournalWindow(sources()));
        auto* branches = child<QComboBox>(u"filiale"_s);
        // AB12C holds the two Müller writes and the guestless OasisJob.
        branches->setCurrentIndex(branches->findData(u"AB12C"_s));
        QVERIFY(userClick(child<QPushButton>(u"drucken"_s)));
        QCOMPARE(m_printer->prints, 1);
        const QString text = m_printer->allText();
        // The heading names the period and the account.
        QVERIFY2(text.contains(u"Änderungsprotokoll 15.11.2026 bis 15.12.2026, Konto K4711"_s),
                 qPrintable(text));
        // Exactly twice: the block entry and the refused lift. Schmidt's CD34E row is filtered
        // out.
        QCOMPARE(text.count(kMueller), 2);
        QVERIFY(!text.contains(u"Schmidt"_s));
        QVERIFY(text.contains(u"ERROR nicht erlaubt"_s));
        // One page is expected for these three rows.
        QVERIFY(text.contains(u"Seite 1 von 1"_s));
    }
};

// A full QApplication, because the test shows widgets and dialogs.
QTEST_MAIN(TestJournalWindow)
#include "tst_journal_window.moc"
