// The change journal in the console as a clerk meets it: a change of a guest leaves its
// entry, "Änderungsprotokoll" under "Verwaltung" shows it, "Verlauf" shows the open
// guest's history, and "Auskunft erstellen" prints the report and records it.

#include "audit/journal_window.h"
#include "journal/journal_reader.h"
#include "tests/support/editing_console.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace korvalo::test {

class TestConsoleJournal : public QObject {
    Q_OBJECT

    static GuestRecord storedGuest() {
        GuestRecord g = guest(u"MHMrMsHs01.06.1980HnBe"_s, u"Müller"_s, u"Hans"_s, u"01.06.1980"_s,
                              u"Neustadt"_s, u"01.02.2020;AB12C;0"_s);
        g[FieldPhone] = u"Kaffee"_s;
        return g;
    }

    static QList<journal::Record> records(const EditingConsole& c) {
        return journal::readPeriod(journal::journalFolder(c.h.context->folders), kNow.date().addDays(-1),
                                   kNow.date().addDays(1));
    }

    static JournalWindow* openWindow(const EditingConsole& c) {
        const QList<JournalWindow*> windows = c.main->findChildren<JournalWindow*>();
        return windows.isEmpty() ? nullptr : windows.last();
    }

private Q_SLOTS:
    void changeShownAndReported() {
        EditingConsole c({storedGuest()});
        QVERIFY(c.start());
        c.main->Timer1_Timer();
        c.answerQuestions(true);

        // A change from the record form leaves its entry, completed as done.
        c.openGuest(u"Müller Hans"_s);
        c.typeInto(FieldPhone, u" mit Milch"_s);
        c.ui().Dokument->setCurrentIndex(2);
        c.click(c.ui().changedata);
        QCOMPARE(c.meldung(), editor::kChanged);
        QList<journal::Record> written = records(c);
        QCOMPARE(written.size(), 1);
        QCOMPARE(written[0].entry.action, journal::Action::Change);
        QCOMPARE(written[0].entry.branchKey, kBranch);
        QCOMPARE(written[0].outcome(), journal::Outcome::Ok);
        QVERIFY(written[0].entry.guestName.contains(u"Müller"_s));

        // "Änderungsprotokoll" under "Verwaltung" shows it.
        QVERIFY(c.shown(c.ui().Aenderungsprotokoll));
        c.click(c.ui().Aenderungsprotokoll);
        JournalWindow* window = openWindow(c);
        QVERIFY(window);
        QCOMPARE(window->model().rowCount(), 1);
        window->close();

        // "Verlauf" beside the open guest shows that guest's history.
        QVERIFY(c.shown(c.ui().guestJournal));
        c.click(c.ui().guestJournal);
        window = openWindow(c);
        QVERIFY(window);
        QCOMPARE(window->model().rowCount(), 1);
        window->close();

        // "Auskunft erstellen": a PDF in the print folder naming the guest, and its entry.
        QVERIFY(c.shown(c.ui().Auskunft));
        c.click(c.ui().Auskunft);
        const QDir print(c.h.context->folders.printFolder());
        const QStringList reports = print.entryList({u"Auskunft*.pdf"_s}, QDir::Files);
        QCOMPARE(reports.size(), 1);
        QProcess pdftotext;
        pdftotext.start(u"pdftotext"_s, {u"-layout"_s, print.filePath(reports[0]), u"-"_s});
        QVERIFY(pdftotext.waitForFinished(60000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(text.contains(u"Müller"_s), qPrintable(text));
        QVERIFY(text.contains(u"Neustadt"_s));
        written = records(c);
        QCOMPARE(written.size(), 2);
        QCOMPARE(written[1].entry.action, journal::Action::ReportCreated);
        QCOMPARE(written[1].outcome(), journal::Outcome::Ok);
    }
};

} // namespace korvalo::test

QTEST_MAIN(korvalo::test::TestConsoleJournal)
#include "tst_console_journal.moc"
