// The change journal: lines written and read back, the chain check over month files,
// a journal that cannot be written, the modes of its files.

#include "core/clock.h"
#include "journal/journal_chain.h"
#include "journal/journal_entry.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "tests/journal/journal_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

using namespace korvalo;
using namespace korvalo::journal;
using test::blockEntry;
using test::fileBytes;
using test::hallTime;
using test::putBytes;

namespace {

// Keeps the permission bits, including the set-id and sticky bits, and drops the file-type bits;
// -1 when stat fails, so a missing path never matches a mode.
int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Split on line breaks leaves one empty piece after a final break; dropping it gives exactly the
// file's lines, while a last line cut without a break is kept as it is.
QList<QByteArray> linesOf(const QString& path) {
    QList<QByteArray> lines = fileBytes(path).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Every line, the last included, ends in a line break, so the file is rewritten in the writer's
// layout.
void putLines(const QString& path, const QList<QByteArray>& lines) {
    QByteArray bytes;
    for (const QByteArray& l : lines)
        bytes += l + '\n';
    QVERIFY(putBytes(path, bytes));
}

// How the fixture journal is damaged before the check.
enum class Damage {
    // Cases below act on December's lines unless they name November.
    None,
    EditLine,        // a guest's name changed in place
    EditAndRehash,   // changed, and its hash made to fit again
    RemoveLine,      // a line taken out
    SwapLines,       // two lines in the other order
    DuplicateLine,   // a line written twice
    CutLastLine,     // the last line cut short (a write cut off)
    RemoveMonthEnd,  // the last line of November taken out
    RemoveMonthFile, // November's file gone
    RestartChain,    // December begun anew, as if no November were there
};

} // namespace
// Needed so the enums can be columns of data-driven tests.
Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(korvalo::journal::Problem)

class TestJournal : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts folders handed out so each test gets a path of its own inside the one temporary
    // folder, which lives as long as the test object.
    int m_case = 0;

    // The path is only named here, not created; making the folder is left to the writer.
    QString freshFolder() { return m_dir.filePath(QStringLiteral("j%1/journal").arg(++m_case)); }

    // October: 1 line, November: 3 lines, December: 4 lines (an entry and its
    // completion among them), each month written by a writer of its own as after a
    // restart of the console. Returns the ids by "month:line".
    static QHash<QString, QString> writeThreeMonths(const QString& folder) {
        QHash<QString, QString> ids;
        // Keys run from 1 in file order, so completion lines get numbers too.
        const auto idsOf = [&](const QString& month) {
            const QList<Entry> lines = readMonth(folder, month);
            for (qsizetype n = 0; n < lines.size(); ++n)
                ids.insert(QStringLiteral("%1:%2").arg(month).arg(n + 1), lines.at(n).id);
        };
        // The October writer writes at the clock's first time, 2026-10-31 23:00 hall time.
        FixedClock clock(hallTime(2026, 10, 31, 23, 0, 0));
        {
            Writer october(folder, clock, QStringLiteral("kasse1"));
            Entry e = blockEntry(QStringLiteral("Anna Ölmann"));
            e.outcome = Outcome::Ok;
            october.begin(e);
        }
        {
            Writer november(folder, clock, QStringLiteral("kasse1"));
            // The clock moves only after the writer exists, so that writer was made while the
            // clock still read October.
            clock.set(hallTime(2026, 11, 2, 9, 0, 0));
            const QString a = november.begin(blockEntry(QStringLiteral("Jürgen Müßig")));
            november.complete(a, Outcome::Ok);
            clock.set(hallTime(2026, 11, 3, 9, 0, 0));
            // This entry is never completed, so November ends on a begun line: 3 lines in all.
            november.begin(blockEntry(QStringLiteral("Zoë Weiß")));
        }
        {
            Writer december(folder, clock, QStringLiteral("kasse2"));
            for (int day = 1; day <= 2; ++day) {
                clock.set(hallTime(2026, 12, day, 10, 0, 0));
                const QString id = december.begin(blockEntry(QStringLiteral("Gast %1").arg(day)));
                december.complete(id, day == 1 ? Outcome::Ok : Outcome::InOutbox);
            }
        }
        // Ids are read back only after all three writers are gone, so each month file is complete.
        for (const QString& month :
             {QStringLiteral("2026-10"), QStringLiteral("2026-11"), QStringLiteral("2026-12")})
            idsOf(month);
        return ids;
    }

    static void applyDamage(const QString& folder, Damage what) {
        const QString nov = monthFile(folder, QStringLiteral("2026-11"));
        const QString dec = monthFile(folder, QStringLiteral("2026-12"));
        QList<QByteArray> lines = linesOf(dec);
        switch (what) {
        case Damage::None:
            return;
        case Damage::EditLine:
            lines[2].replace("Gast 2", "Gast 9");
            break;
        case Damage::EditAndRehash: {
            ParsedLine parsed = parseLine(lines.at(2));
            QVERIFY(parsed.entry);
            parsed.entry->guestName = QStringLiteral("Gast 9");
            // The written line ends in a line break, dropped here because putLines adds one.
            lines[2] = lineFor(*parsed.entry).chopped(1);
            QVERIFY(parseLine(lines.at(2)).hashOk);
            break;
        }
        case Damage::RemoveLine:
            lines.removeAt(1);
            break;
        case Damage::SwapLines:
            lines.swapItemsAt(1, 2);
            break;
        case Damage::DuplicateLine:
            lines.insert(1, lines.at(0));
            break;
        case Damage::CutLastLine: {
            // Cut in the middle of a line: no line break after it either.
            lines.last().chop(40);
            // Joined without a final break, unlike putLines, so the cut line stays the last,
            // unfinished one.
            QVERIFY(putBytes(dec, lines.join('\n')));
            return;
        }
        case Damage::RemoveMonthEnd: {
            QList<QByteArray> november = linesOf(nov);
            // November's last line is the begun, uncompleted "Zoë Weiß" entry, the one December's
            // first line chains to.
            november.removeLast();
            putLines(nov, november);
            return;
        }
        case Damage::RemoveMonthFile:
            QVERIFY(QFile::remove(nov));
            return;
        case Damage::RestartChain: {
            // December written again from scratch: a valid chain of its own.
            QVERIFY(QFile::remove(dec));
            QTemporaryDir other;
            FixedClock clock(hallTime(2026, 12, 1, 10, 0, 0));
            // A writer in a folder with no earlier months starts its chain from scratch; its
            // December file replaces the real one.
            Writer anew(other.path(), clock, QStringLiteral("kasse2"));
            anew.begin(blockEntry(QStringLiteral("Gast 1")));
            QVERIFY(QFile::copy(monthFile(other.path(), QStringLiteral("2026-12")), dec));
            return;
        }
        }
        // Reached only by the cases that break; the others wrote their file themselves and
        // returned.
        putLines(dec, lines);
    }

private Q_SLOTS:
    void entryRoundTripsThroughTheFile() {
        const QString folder = freshFolder();
        FixedClock clock(hallTime(2026, 12, 15, 10, 11, 12));
        Writer writer(folder, clock, QStringLiteral("Bärbel"));
        writer.setAccessLevel(QStringLiteral("Vollzugriff"));
        Entry e = blockEntry(QStringLiteral("Jürgen Müßig"), QStringLiteral("Spielhalle Köln-Mülheim; Süd"));
        // Cleared so the access level read back later can only have come from setAccessLevel.
        e.accessLevel.clear(); // taken from the writer
        e.detail = QStringLiteral("Zeile 1\nZeile \"2\"\t\\ Ende\x01");
        e.before = {QStringLiteral("Fremdsperre"), QDate(2026, 12, 31),
                    QStringLiteral("Hinweis der Familie")};
        bool written = false;
        // A successful write sets the flag and returns the id that completion refers to.
        const QString id = writer.begin(e, &written);
        QVERIFY(written);
        QVERIFY(!id.isEmpty());
        clock.set(hallTime(2026, 12, 15, 10, 11, 14));
        QVERIFY(
            writer.complete(id, Outcome::Refused, QStringLiteral("Sperre nicht möglich: „Gast unbekannt“")));
        // An id can be completed only once; the second completion is refused.
        QVERIFY(!writer.complete(id, Outcome::Ok)); // completed already
        QVERIFY(writer.healthy());

        const QByteArray bytes = fileBytes(monthFile(folder, QStringLiteral("2026-12")));
        // Two lines: the entry and its completion.
        QCOMPARE(bytes.count('\n'), 2);
        QVERIFY(bytes.contains("\"guestName\":\"Jürgen Müßig\"")); // UTF-8 as it is, not escaped
        QVERIFY(bytes.contains("\"time\":\"2026-12-15T10:11:12+01:00\""));
        QVERIFY(bytes.contains("\"detail\":\"Zeile 1\\nZeile \\\"2\\\"\\t\\\\ Ende\\u0001\""));

        const QList<Record> records = readPeriod(folder, QDate(2026, 12, 15), QDate(2026, 12, 15));
        QCOMPARE(records.size(), 1);
        const Record& r = records.first();
        QCOMPARE(r.entry.id, id);
        QCOMPARE(r.entry.time, hallTime(2026, 12, 15, 10, 11, 12));
        QCOMPARE(r.entry.time.offsetFromUtc(), 3600);
        QCOMPARE(r.entry.user, QStringLiteral("Bärbel"));
        QCOMPARE(r.entry.accessLevel, QStringLiteral("Vollzugriff"));
        QCOMPARE(r.entry.branchKey, QStringLiteral("AB12C"));
        QCOMPARE(r.entry.branchLabel, QStringLiteral("Spielhalle Köln-Mülheim; Süd"));
        QCOMPARE(r.entry.guestIndex, QStringLiteral("MUEL19800601X7"));
        QCOMPARE(r.entry.guestName, QStringLiteral("Jürgen Müßig"));
        QCOMPARE(r.entry.action, Action::BlockEntry);
        QCOMPARE(r.entry.detail, e.detail);
        QCOMPARE(r.entry.before, e.before);
        QCOMPARE(r.entry.after, e.after);
        // The entry line itself stays pending; the outcome read below comes from the paired
        // completion.
        QCOMPARE(r.entry.outcome, Outcome::Pending);
        // The first line in an empty folder chains to the fixed starting value.
        QCOMPARE(r.entry.prev, firstPrev());
        QVERIFY(r.completion);
        QCOMPARE(r.completion->completes, id);
        QCOMPARE(r.completion->time, hallTime(2026, 12, 15, 10, 11, 14));
        // The completion chains to the entry's hash, so the two lines form a chain of their own
        // order.
        QCOMPARE(r.completion->prev, r.entry.hash);
        QCOMPARE(r.outcome(), Outcome::Refused);
        QCOMPARE(r.outcomeText(), QStringLiteral("Sperre nicht möglich: „Gast unbekannt“"));
        QVERIFY(verify(folder).ok());
    }

    // Every action and outcome is stored under an id of its own and read back as it was.
    void actionsAndOutcomesKeepTheirIds() {
        QSet<QString> ids;
        for (Action a : allActions()) {
            ids.insert(actionId(a));
            QCOMPARE(actionFromId(actionId(a)), a);
            QVERIFY(!actionLabel(a).isEmpty());
        }
        // 13 distinct ids prove no two actions share one; the same holds below for the 6 outcomes.
        QCOMPARE(ids.size(), 13);
        ids.clear();
        for (Outcome o : allOutcomes()) {
            ids.insert(outcomeId(o));
            QCOMPARE(outcomeFromId(outcomeId(o)), o);
        }
        QCOMPARE(ids.size(), 6);
        QCOMPARE(actionId(Action::BlockLift), QStringLiteral("entsperren"));
        QCOMPARE(outcomeId(Outcome::InOutbox), QStringLiteral("postausgang"));
    }

    // A write begun on the last evening of a month and completed after midnight: the
    // completion goes to the new month's file, chained to the old month's last line,
    // and is found with the entry.
    void completionInTheNextMonth() {
        const QString folder = freshFolder();
        FixedClock clock(hallTime(2026, 11, 30, 23, 59, 59));
        Writer writer(folder, clock, QStringLiteral("kasse1"));
        const QString id = writer.begin(blockEntry(QStringLiteral("Gast")));
        // Six seconds later, the hall's clock is in December, so the completion opens a new month
        // file.
        clock.set(hallTime(2026, 12, 1, 0, 0, 5));
        QVERIFY(writer.complete(id, Outcome::Cancelled));
        QCOMPARE(months(folder), QStringList({QStringLiteral("2026-11"), QStringLiteral("2026-12")}));
        const QList<Entry> december = readMonth(folder, QStringLiteral("2026-12"));
        QCOMPARE(december.size(), 1);
        // The chain runs across the file boundary: December's first line points at November's only
        // line.
        QCOMPARE(december.first().prev, readMonth(folder, QStringLiteral("2026-11")).first().hash);
        const QList<Record> records = readPeriod(folder, QDate(2026, 11, 30), QDate(2026, 11, 30));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().outcome(), Outcome::Cancelled);
        // A period is matched by the entry's date, not its completion's, so December alone finds
        // nothing.
        QVERIFY(readPeriod(folder, QDate(2026, 12, 1), QDate(2026, 12, 31)).isEmpty());
        QVERIFY(verify(folder).ok());
    }

    void verifyNamesTheFirstBrokenEntry_data() {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("entry"); // the original place of the entry named
        const QString dec = QStringLiteral("2026-12.jsonl");
        QTest::newRow("intact") << Damage::None << Problem::None << QString() << 0 << QString();
        QTest::newRow("edited") << Damage::EditLine << Problem::Edited << dec << 3
                                << QStringLiteral("2026-12:3");
        QTest::newRow("edited, hash made to fit")
            << Damage::EditAndRehash << Problem::Broken << dec << 4 << QStringLiteral("2026-12:4");
        QTest::newRow("removed") << Damage::RemoveLine << Problem::Broken << dec << 2
                                 << QStringLiteral("2026-12:3");
        QTest::newRow("swapped") << Damage::SwapLines << Problem::Broken << dec << 2
                                 << QStringLiteral("2026-12:3");
        QTest::newRow("duplicated") << Damage::DuplicateLine << Problem::Broken << dec << 2
                                    << QStringLiteral("2026-12:1");
        QTest::newRow("cut short") << Damage::CutLastLine << Problem::Unreadable << dec << 4 << QString();
        QTest::newRow("last line of the month before removed")
            << Damage::RemoveMonthEnd << Problem::Broken << dec << 1 << QStringLiteral("2026-12:1");
        QTest::newRow("month file removed")
            << Damage::RemoveMonthFile << Problem::Broken << dec << 1 << QStringLiteral("2026-12:1");
        QTest::newRow("month begun without the chain")
            << Damage::RestartChain << Problem::Broken << dec << 1 << QString();
    }
    void verifyNamesTheFirstBrokenEntry() {
        QFETCH(Damage, damage);
        QFETCH(Problem, problem);
        QFETCH(QString, file);
        QFETCH(int, line);
        QFETCH(QString, entry);
        const QString folder = freshFolder();
        const QHash<QString, QString> ids = writeThreeMonths(folder);
        // 1 October line, 3 November lines and 4 December lines.
        QCOMPARE(ids.size(), 8);
        QVERIFY(verify(folder).ok()); // intact before
        applyDamage(folder, damage);

        const ChainCheck check = verify(folder);
        QCOMPARE(check.problem, problem);
        QCOMPARE(check.file, file);
        QCOMPARE(check.line, line);
        // Only rows with a known place check the id; the unreadable line and the restarted chain
        // have none.
        if (!entry.isEmpty())
            QCOMPARE(check.entryId, ids.value(entry));
        if (problem == Problem::None) {
            QCOMPARE(check.linesChecked, 8);
            QVERIFY(check.message().contains(QStringLiteral("8 Einträge")));
        } else {
            // A failed check's message begins with the file and line it names.
            QVERIFY(check.message().startsWith(QStringLiteral("%1, Zeile %2").arg(file).arg(line)));
        }
    }

    // A writer that finds a line cut short goes on from the last whole line, so only
    // the damaged line is reported, not every line after it.
    void writingGoesOnAfterALineCutShort() {
        const QString folder = freshFolder();
        writeThreeMonths(folder);
        applyDamage(folder, Damage::CutLastLine);
        FixedClock clock(hallTime(2026, 12, 3, 8, 0, 0));
        Writer writer(folder, clock, QStringLiteral("kasse1"));
        // An id the writer never began is refused.
        QVERIFY(writer.complete(QStringLiteral("unknown"), Outcome::Ok) == false);
        bool written = false;
        writer.begin(blockEntry(QStringLiteral("Gast 3")), &written);
        QVERIFY(written);
        const ChainCheck check = verify(folder);
        QCOMPARE(check.problem, Problem::Unreadable);
        QCOMPARE(check.line, 4);
        const QList<Entry> december = readMonth(folder, QStringLiteral("2026-12"));
        QCOMPARE(december.size(), 4);
        QCOMPARE(december.last().prev, december.at(2).hash);
    }

    // The journal never stops a write: a line that cannot be written is false, the
    // handler hears of it once, and a later line is written again once it can be.
    void unwritableJournalReportsOnceAndRecovers_data() {
        QTest::addColumn<bool>("fileInTheWay"); // else the month file is a folder
        QTest::newRow("folder cannot be made") << true;
        QTest::newRow("month file cannot be opened") << false;
    }
    void unwritableJournalReportsOnceAndRecovers() {
        QFETCH(bool, fileInTheWay);
        const QString base = m_dir.filePath(QStringLiteral("blocked%1").arg(++m_case));
        QVERIFY(QDir().mkpath(base));
        const QString folder = base + QStringLiteral("/journal");
        // Either a plain file sits where the journal folder belongs, or the folder exists and a
        // folder has the month file's name.
        const QString obstacle = fileInTheWay ? folder : folder + QStringLiteral("/2026-12.jsonl");
        if (fileInTheWay)
            QVERIFY(putBytes(obstacle, "kein Ordner"));
        else
            QVERIFY(QDir().mkpath(obstacle));

        FixedClock clock(hallTime(2026, 12, 15, 10, 0, 0));
        Writer writer(folder, clock, QStringLiteral("kasse1"));
        QStringList reports;
        writer.setFailureHandler([&](const QString& message) { reports.append(message); });
        // Starts true so the test sees the writer set it false.
        bool written = true;
        const QString id = writer.begin(blockEntry(QStringLiteral("Gast")), &written);
        QVERIFY(!written);
        // An id is returned even when nothing was written, so the caller can still complete it.
        QVERIFY(!id.isEmpty());
        QVERIFY(!writer.complete(id, Outcome::Ok));
        QVERIFY(!writer.begin(blockEntry(QStringLiteral("Gast 2"))).isEmpty());
        QVERIFY(!writer.healthy());
        // Three failed calls, two begins and a completion, give a single report.
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.first().contains(QStringLiteral("Änderungsprotokoll")), qPrintable(reports.first()));
        QCOMPARE(writer.lastError(), reports.first());

        if (fileInTheWay)
            QVERIFY(QFile::remove(obstacle));
        else
            QVERIFY(QDir(obstacle).removeRecursively());
        // Once the obstacle is gone, the next begin writes again and the writer counts as healthy.
        const QString later = writer.begin(blockEntry(QStringLiteral("Gast 3")), &written);
        QVERIFY(written);
        QVERIFY(writer.healthy());
        QVERIFY(writer.complete(later, Outcome::Ok));
        // Recovering adds no report; the one from the failure is still the only one.
        QCOMPARE(reports.size(), 1);
        // Only "Gast 3" and its completion are in the file; the failed calls left no lines.
        QCOMPARE(readMonth(folder, QStringLiteral("2026-12")).size(), 2);
        QVERIFY(verify(folder).ok());
    }

    void filesAreOwnerOnly() {
        const QString folder = freshFolder();
        FixedClock clock(hallTime(2026, 12, 15, 10, 0, 0));
        {
            Writer writer(folder, clock, QStringLiteral("kasse1"));
            writer.begin(blockEntry(QStringLiteral("Gast")));
        }
        const QString file = monthFile(folder, QStringLiteral("2026-12"));
        // Owner only: the folder 0700, the file 0600.
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(file), 0600);
        // Opened up by hand: the next line closes them again.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        // A new writer's first line sets both modes back even though the files already exist.
        Writer writer(folder, clock, QStringLiteral("kasse1"));
        writer.begin(blockEntry(QStringLiteral("Gast")));
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(file), 0600);
    }

    // Lines from several threads at once: each whole, one chain.
    void linesFromSeveralThreadsFormOneChain() {
        const QString folder = freshFolder();
        // The system clock is used here; the threads run from one writer and never set the time.
        SystemClock clock;
        Writer writer(folder, clock, QStringLiteral("kasse1"));
        QList<QThread*> threads;
        // 4 threads, 25 entries each, every entry begun and completed: 100 entries, 200 lines.
        for (int t = 0; t < 4; ++t) {
            threads.append(QThread::create([&writer, t] {
                for (int n = 0; n < 25; ++n) {
                    const QString id = writer.begin(blockEntry(QStringLiteral("Gast %1-%2").arg(t).arg(n)));
                    writer.complete(id, Outcome::Ok);
                }
            }));
            threads.last()->start();
        }
        for (QThread* t : threads) {
            // Each thread gets up to 60 seconds to finish.
            QVERIFY(t->wait(60000));
            delete t;
        }
        const ChainCheck check = verify(folder);
        // One valid chain over all 200 lines shows that no two lines were interleaved or linked to
        // the same predecessor.
        QVERIFY2(check.ok(), qPrintable(check.message()));
        QCOMPARE(check.linesChecked, 200);
        QList<Entry> lines;
        for (const QString& month : months(folder))
            lines += readMonth(folder, month);
        // Pairing over all months matches each completion to its entry: 100 records, every one
        // completed Ok.
        const QList<Record> records = pairRecords(lines);
        QCOMPARE(records.size(), 100);
        for (const Record& r : records)
            QCOMPARE(r.outcome(), Outcome::Ok);
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
