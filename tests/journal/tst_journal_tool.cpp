// korvalo_tool journal run as a process: the chain check, the exports as CSV and PDF,
// and the refusal of a wrong call.

#include "core/clock.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "tests/journal/journal_fixture.h"
#include "tests/tools/program_runner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace korvalo;
using namespace korvalo::journal;
using test::blockEntry;
using test::fileBytes;
using test::hallTime;
using test::putBytes;
using test::runProgram;

namespace {

// Runs korvalo_tool as a child process against journals that the Writer writes here under a fixed
// clock, and checks its exit code, its console text and the files it exports. Each test case takes
// a fresh folder from freshFolder and fills it through writePeriodFixture. It then calls the tool
// with journal verify or journal export and inspects stdout, stderr or the written file. The PDF
// is turned back into text with the external pdftotext program. Refused calls are checked on
// stderr, exit code 2 for a call that cannot be parsed and 1 for a folder that does not exist.
const QString kTool = QStringLiteral("korvalo_tool");

// 30.11. (outside the period), 01.12. refused, 15.12. a change of a guest named like a
// formula, 31.12. 23:59 completed in January, 01.01. (outside).
void writePeriodFixture(const QString& folder) {
    // The clock is moved before each begin and each complete, so every line carries the time set
    // just before it. A write begun at one time and completed after clock.set carries both times,
    // as the CSV's first and last cells show.
    FixedClock clock(hallTime(2026, 11, 30, 12, 0, 0));
    Writer writer(folder, clock, QStringLiteral("Bärbel"));
    writer.setAccessLevel(QStringLiteral("Vollzugriff"));
    writer.complete(writer.begin(blockEntry(QStringLiteral("Vor Zeitraum"))), Outcome::Ok);

    clock.set(hallTime(2026, 12, 1, 8, 30, 0));
    const QString refused =
        writer.begin(blockEntry(QStringLiteral("Jürgen Müßig"), QStringLiteral("Halle; Süd")));
    clock.set(hallTime(2026, 12, 1, 8, 30, 2));
    writer.complete(refused, Outcome::Refused, QStringLiteral("Gast \"gesperrt\""));

    clock.set(hallTime(2026, 12, 15, 9, 0, 0));
    // The guest name starts with '=', and the CSV writes it with a leading apostrophe. Moving the
    // block status into before and clearing after makes the row fill the three 'vorher' cells and
    // leave the 'nachher' cells empty.
    Entry change = blockEntry(QStringLiteral("=SUMME(A1)"));
    change.action = Action::Change;
    change.before = change.after;
    change.after = {};
    writer.complete(writer.begin(change), Outcome::InOutbox);

    // Begun on 31.12. at 23:59 and completed on 01.01. at 00:00:01, this entry is still in the
    // December export, so an entry falls into a period by the time it was begun.
    clock.set(hallTime(2026, 12, 31, 23, 59, 0));
    const QString late = writer.begin(blockEntry(QStringLiteral("Zoë Weiß")));
    clock.set(hallTime(2027, 1, 1, 0, 0, 1));
    writer.complete(late, Outcome::Ok);
    // This write is begun in January and never completed. With the four begun-and-completed writes
    // above it makes 4 × 2 + 1 = 9 lines, the count verify reports, and it stays outside the
    // December export.
    writer.begin(blockEntry(QStringLiteral("Nach Zeitraum")));
}

} // namespace

// Each slot runs the tool anew. m_dir lives as long as the test object and holds every case's
// journal folder and the export files.
class TestJournalTool : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_case = 0;
    // Each call gives a new subfolder (t1/journal, t2/journal, …), so no two data rows share a
    // journal.
    QString freshFolder() { return m_dir.filePath(QStringLiteral("t%1/journal").arg(++m_case)); }

private Q_SLOTS:
    void verifyExitCodeAndMessage_data() {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("defaultFolder"); // the console's local data folder
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("text");
        QTest::newRow("intact") << false << false << 0
                                << QStringLiteral("Änderungsprotokoll in Ordnung: 9 Einträge geprüft.\n");
        QTest::newRow("intact, default folder") << false << true << 0 << QStringLiteral("9 Einträge geprüft");
        QTest::newRow("edited") << true << false << 1 << QStringLiteral("2026-12.jsonl, Zeile 1 (Eintrag ");
        QTest::newRow("edited, default folder") << true << true << 1 << QStringLiteral("wurde verändert");
    }
    void verifyExitCodeAndMessage() {
        QFETCH(bool, edited);
        QFETCH(bool, defaultFolder);
        QFETCH(int, exitCode);
        QFETCH(QString, text);
        const QString folder = freshFolder();
        writePeriodFixture(folder);
        const QString december = monthFile(folder, QStringLiteral("2026-12"));
        // The edit changes the branch label in the first December line, so the stored chain no
        // longer matches. verify then names the month file and the line and exits with 1.
        if (edited) {
            QByteArray bytes = fileBytes(december);
            bytes.replace("Halle; Süd", "Halle; Nord");
            QVERIFY(putBytes(december, bytes));
        }
        QStringList args = {QStringLiteral("journal"), QStringLiteral("verify")};
        // KORVALO_HOME is set to the parent of the journal folder, and with no folder argument the
        // tool is expected to find the journal there. It is unset right after the run, so no later
        // row sees it.
        if (defaultFolder)
            qputenv("KORVALO_HOME", QFile::encodeName(QFileInfo(folder).path()));
        else
            args.append(folder);
        const test::ProgramResult run = runProgram(kTool, args);
        qunsetenv("KORVALO_HOME");
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(QString::fromUtf8(run.out).contains(text), run.out.constData());
    }

    void wrongCallsAreRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("text");
        const QString from = QStringLiteral("--from=2026-12-01");
        const QString to = QStringLiteral("--to=2026-12-31");
        const QString csv = QStringLiteral("--csv=x.csv");
        // Exit code 2 marks a call the tool refuses to parse, while a folder that does not exist
        // is a failure at run time and gives 1.
        QTest::newRow("no sub-command")
            << QStringList{QStringLiteral("journal")} << 2 << QStringLiteral("verify");
        QTest::newRow("folder missing")
            << QStringList{QStringLiteral("journal"), QStringLiteral("verify"), QStringLiteral("/nicht/da")}
            << 1 << QStringLiteral("existiert nicht");
        QTest::newRow("option verify does not take")
            << QStringList{QStringLiteral("journal"), QStringLiteral("verify"), csv} << 2
            << QStringLiteral("--csv");
        // A missing --to and a date in German form both bring the hint for the expected date
        // format.
        QTest::newRow("no --to") << QStringList{QStringLiteral("journal"), QStringLiteral("export"), from,
                                                csv}
                                 << 2 << QStringLiteral("JJJJ-MM-TT");
        QTest::newRow("German date") << QStringList{QStringLiteral("journal"), QStringLiteral("export"),
                                                    QStringLiteral("--from=01.12.2026"), to, csv}
                                     << 2 << QStringLiteral("JJJJ-MM-TT");
        QTest::newRow("to before from") << QStringList{QStringLiteral("journal"), QStringLiteral("export"),
                                                       QStringLiteral("--from=2027-01-01"), to, csv}
                                        << 2 << QStringLiteral("vor --from");
        // Export needs exactly one of --csv and --pdf, and giving both or neither brings the same
        // message.
        QTest::newRow("csv and pdf")
            << QStringList{QStringLiteral("journal"),    QStringLiteral("export"), from, to, csv,
                           QStringLiteral("--pdf=x.pdf")}
            << 2 << QStringLiteral("genau eine");
        QTest::newRow("neither csv nor pdf")
            << QStringList{QStringLiteral("journal"), QStringLiteral("export"), from, to} << 2
            << QStringLiteral("genau eine");
    }
    void wrongCallsAreRefused() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, text);
        const test::ProgramResult run = runProgram(kTool, args);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(QString::fromUtf8(run.err).contains(text), run.err.constData());
    }

    void csvExportHoldsThePeriod() {
        const QString folder = freshFolder();
        writePeriodFixture(folder);
        const QString out = m_dir.filePath(QStringLiteral("dezember.csv"));
        // The options are given here as separate words (--from 2026-12-01), while the PDF test
        // uses --from=…, so both forms must be accepted. The last argument is the journal folder.
        const test::ProgramResult run =
            runProgram(kTool, {QStringLiteral("journal"), QStringLiteral("export"), QStringLiteral("--from"),
                               QStringLiteral("2026-12-01"), QStringLiteral("--to"),
                               QStringLiteral("2026-12-31"), QStringLiteral("--csv"), out, folder});
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        // Only the three December entries count: the refused one, the change and the one completed
        // in January.
        QCOMPARE(QString::fromUtf8(run.out), out + QStringLiteral(": 3 Einträge\n"));
        // The export file must be readable and writable by its owner only, mode 0600.
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(out).constData(), &info) == 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);

        const QByteArray bytes = fileBytes(out);
        // The file starts with the UTF-8 byte order mark, which is cut off before the rows are
        // split.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Rows end in CRLF, so splitting on '\n' leaves a '\r' at the end of each row and an empty
        // last piece.
        QList<QByteArray> lines = bytes.mid(3).split('\n');
        QCOMPARE(lines.takeLast(), QByteArray()); // ends with a line break
        // Every row but its last cell, the entry's id.
        QStringList rows;
        for (const QByteArray& line : lines) {
            QVERIFY(line.endsWith('\r'));
            const QString row = QString::fromUtf8(line.chopped(1));
            rows.append(row.left(row.lastIndexOf(QLatin1Char(';'))));
        }
        const QString blocked = QStringLiteral("Selbstsperre;15.12.2027;Wunsch des Gastes");
        // Cells holding ';' or '"' are quoted with inner quotes doubled, and a leading '=' gets an
        // apostrophe. Times carry the +01:00 offset, and the cell before the id is the completion
        // time.
        const QStringList expected = {
            QStringLiteral("Zeit;Benutzer;Zugriffsstufe;Filiale;Filialname;Gast-Index;Gast;Aktion;Angabe;"
                           "Sperre vorher;Ende vorher;Grund vorher;Sperre nachher;Ende nachher;Grund nachher;"
                           "Ergebnis;Text;Abgeschlossen"),
            QStringLiteral("2026-12-01T08:30:00+01:00;Bärbel;Vollzugriff;AB12C;\"Halle; Süd\";MUEL19800601X7;"
                           "Jürgen Müßig;Sperre eingetragen;;;;;%1;abgelehnt;\"Gast \"\"gesperrt\"\"\";"
                           "2026-12-01T08:30:02+01:00")
                .arg(blocked),
            QStringLiteral("2026-12-15T09:00:00+01:00;Bärbel;Vollzugriff;AB12C;Halle Süd;MUEL19800601X7;"
                           "'=SUMME(A1);Geändert;;%1;;;;wartet im Postausgang;;2026-12-15T09:00:00+01:00")
                .arg(blocked),
            QStringLiteral("2026-12-31T23:59:00+01:00;Bärbel;Vollzugriff;AB12C;Halle Süd;MUEL19800601X7;"
                           "Zoë Weiß;Sperre eingetragen;;;;;%1;erledigt;;2027-01-01T00:00:01+01:00")
                .arg(blocked),
        };
        QCOMPARE(rows, expected);
    }

    void pdfExportReadsBack() {
        const QString folder = freshFolder();
        writePeriodFixture(folder);
        const QString out = m_dir.filePath(QStringLiteral("dezember.pdf"));
        const test::ProgramResult run =
            runProgram(kTool, {QStringLiteral("journal"), QStringLiteral("export"),
                               QStringLiteral("--from=2026-12-01"), QStringLiteral("--to=2026-12-31"),
                               QStringLiteral("--pdf"), out, QStringLiteral("--account=K4711"), folder});
        QVERIFY(run.finished);
        QVERIFY2(run.exitCode == 0, run.err.constData());

        // With '-' as its output, pdftotext writes the extracted text to stdout. The run is given
        // up to 60 seconds.
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {out, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(60000));
        QCOMPARE(pdftotext.exitCode(), 0);
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // The title line carries the period in German date form and the account given with
        // --account.
        QVERIFY2(text.contains(QStringLiteral("Änderungsprotokoll 01.12.2026 bis 31.12.2026, Konto K4711")),
                 qPrintable(text));
        // Cells wrap within their column, so the table is read word by word.
        for (const QString& expected :
             {QStringLiteral("Zeit"), QStringLiteral("Benutzer"), QStringLiteral("Ergebnis"),
              QStringLiteral("Jürgen Müßig"), QStringLiteral("Zoë Weiß"),
              QStringLiteral("Sperre eingetragen"), QStringLiteral("Geändert"), QStringLiteral("abgelehnt"),
              QStringLiteral("Postausgang"), QStringLiteral("erledigt"), QStringLiteral("01.12.2026"),
              QStringLiteral("08:30:00")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + text));
        // The entries begun on 30.11. and on 01.01. must stay out of the December PDF.
        QVERIFY(!text.contains(QStringLiteral("Vor Zeitraum")));
        QVERIFY(!text.contains(QStringLiteral("Nach Zeitraum")));
    }
};

QTEST_GUILESS_MAIN(TestJournalTool)
#include "tst_journal_tool.moc"
