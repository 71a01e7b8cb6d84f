// The Auskunft about a guest: every branch where the same person is registered, with
// every stored field, the block and its history, read back from the PDF the printing
// service writes; its creation is a journal entry.

#include "audit/guest_report.h"
#include "audit/guest_report_print.h"
#include "audit/journal_guest.h"
#include "core/key_digit_source.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "records/guest_list.h"
#include "records/index_number.h"
#include "testkit/guest_fixture.h"
#include "tests/journal/journal_fixture.h"
#include "widgets/printer.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

namespace {

// Used both to encode the branch lists and to form each encoded guest index, and expected in the
// report text as "Konto K4711".
const QString kAccountId = QStringLiteral("K4711");
// The report's date 15.12.2026 comes from here, and the block entry written 20 days earlier
// carries 25.11.2026 10:30.
const QDateTime kNow = test::hallTime(2026, 12, 15, 10, 30, 0);

// Every guest built here shares first name, birthplace, address town and document; only family
// name, birth date, street and status differ, which lets tests isolate the person match.
GuestRecord hans(const QString& family, const QString& birthDate, const QString& street,
                 const QString& status) {
    GuestRecord g = test::makeGuest({.family = family,
                                     .first = u"Hans"_s,
                                     .birthDate = birthDate,
                                     .birthplace = u"Halle"_s,
                                     .postcode = u"06108"_s,
                                     .town = u"Halle"_s,
                                     .street = street,
                                     .houseNumber = u"12"_s,
                                     .document = u"Reisepass"_s,
                                     .status = status});
    // The index is computed from an escaped copy while the returned record keeps its plain fields,
    // so callers can still escape it once themselves, as branchList does.
    GuestRecord escaped = g;
    Escape_Fields(escaped);
    // FieldIndex is set last so the index reflects every field above.
    g[FieldIndex] = Make_IndexNumber(escaped);
    return g;
}

// A branch's guest list as a load gives it.
GuestList branchList(QList<GuestRecord> records, const QString& branchKey) {
    // A fixed digit sequence makes encoding repeatable, so every run produces the same record
    // lines.
    SequenceKeyDigits keys{3, 1, 4, 1, 5, 9, 2, 6};
    GuestList guests;
    for (GuestRecord& r : records) {
        // Fields are escaped before encoding, matching the escaping done in hans for the index.
        Escape_Fields(r);
        // Each record goes through an encoded line and back, so the list holds records as a load
        // would decode them, not as they were built.
        const QString line = Encode_Record(r, kAccountId, branchKey, kNow.date(), keys).recordLine;
        guests << *Decode_RecordLine(QStringView(line), accountKeyDigit(kAccountId));
    }
    return guests;
}

// Runs pdftotext with layout kept and output to stdout. On a timeout of 60 s it returns an empty
// string, so the contains checks fail instead of the test hanging.
QString pdfText(const QString& file) {
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    if (!pdftotext.waitForFinished(60000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

class TestGuestReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The same person by name and birth date, as the search compares names.
    void samePerson_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("birthDate");
        QTest::addColumn<bool>("same");
        // Each row compares a guest named in the test against Müller born 01.06.1980; only name
        // and birth date decide the result.
        QTest::newRow("alike") << u"Müller"_s << u"01.06.1980"_s << true;
        // The upper-case spelling with "UE" is expected to match "Müller", as the search compares
        // names.
        QTest::newRow("letter case and umlaut written out") << u"MUELLER"_s << u"01.06.1980"_s << true;
        QTest::newRow("blanks around") << u" Müller "_s << u"01.06.1980 "_s << true;
        QTest::newRow("other birth date") << u"Müller"_s << u"02.06.1980"_s << false;
        QTest::newRow("other name") << u"Müllner"_s << u"01.06.1980"_s << false;
    }
    void samePerson() {
        QFETCH(QString, family);
        QFETCH(QString, birthDate);
        QFETCH(bool, same);
        // The streets differ (Markt against Ring), so a match can only come from name and birth
        // date.
        const GuestRecord asked = hans(u"Müller"_s, u"01.06.1980"_s, u"Markt"_s, {});
        QCOMPARE(journal::samePerson(asked, hans(family, birthDate, u"Ring"_s, {})), same);
    }

    // A guest registered in two branches (with a block in one) appears with both,
    // every field and the block's history; a namesake born on another day does not.
    // The report is a PDF of the printing service, and its creation is journalled.
    void twoBranches() {
        // The temporary directory and everything written into it are removed when the test ends.
        QTemporaryDir dir;
        const LocalFolders folders(dir.path());
        const QString journalFolder = dir.filePath(u"journal"_s);
        FixedClock clock(kNow);
        journal::Writer writer(journalFolder, clock, u"kasse1"_s);
        writer.setAccessLevel(u"Vollzugriff"_s);

        // The asked guest has kind 0 in AB12C. The blocked one is the same person with kind 3 and
        // no end in CD34E. The namesake is born a day later in EF56G. other is a different person
        // who also lives in CD34E.
        const GuestRecord asked = hans(u"Müller"_s, u"01.06.1980"_s, u"Markt"_s, u"01.02.2024;AB12C;0"_s);
        GuestRecord blocked = hans(u"Müller"_s, u"01.06.1980"_s, u"Ringstraße"_s, u"03.04.2025;CD34E;3;-"_s);
        // The report is expected to show this reason as "Wunsch des Gastes", with each "123" as a
        // blank.
        blocked[FieldBlockReason] = u"Wunsch123des123Gastes"_s;
        const GuestRecord namesake =
            hans(u"Müller"_s, u"02.06.1980"_s, u"Bahnhofstraße"_s, u"05.05.2025;EF56G;0"_s);
        const GuestRecord other = test::makeGuest({.index = u"SCHMEVA"_s,
                                                   .family = u"Schmidt"_s,
                                                   .first = u"Eva"_s,
                                                   .birthDate = u"01.06.1980"_s,
                                                   .status = u"01.01.2025;CD34E;0"_s});

        // The block was entered in CD34E; a block of the namesake is not this guest's history.
        const QString index = journal::encodedIndexOf(blocked[FieldIndex], kAccountId);
        journal::Entry entry;
        entry.branchKey = u"CD34E"_s;
        entry.guestIndex = index;
        entry.guestName = displayText(blocked);
        entry.action = journal::Action::BlockEntry;
        entry.after = journal::blockStatusOf(blocked);
        // Writing 20 days back dates the block entry 25.11.2026 10:30, the history line checked
        // below.
        clock.set(kNow.addDays(-20));
        writer.complete(writer.begin(entry), journal::Outcome::Ok);
        // The same entry is reused for the namesake in EF56G; that entry must not enter the asked
        // guest's history.
        entry.guestIndex = journal::encodedIndexOf(namesake[FieldIndex], kAccountId);
        entry.branchKey = u"EF56G"_s;
        writer.complete(writer.begin(entry), journal::Outcome::Ok);
        // The clock is set back so the report and its journal entry are stamped kNow.
        clock.set(kNow);

        journal::GuestReportInput input;
        input.guest = asked;
        // Of three branches only AB12C and CD34E hold the same person; EF56G holds only the
        // namesake and is expected to drop out.
        input.branches = {{u"AB12C"_s, u"Neustadt Halle"_s, branchList({asked}, u"AB12C"_s)},
                          {u"CD34E"_s, u"Altstadt"_s, branchList({other, blocked}, u"CD34E"_s)},
                          {u"EF56G"_s, u"Südstadt"_s, branchList({namesake}, u"EF56G"_s)}};
        // The report reads the journal up to today's date.
        input.journal = journal::wholeJournal(journalFolder, kNow.date());
        input.accountId = kAccountId;
        input.user = u"kasse1"_s;
        input.now = kNow;
        const journal::GuestReport report = journal::buildGuestReport(input);
        // Two branches remain. Index 1, CD34E, has the one block entry as history; AB12C at index
        // 0 has none.
        QCOMPARE(report.branches.size(), 2);
        QCOMPARE(report.branches[1].history.size(), 1);
        QVERIFY(report.branches[0].history.isEmpty());

        // FileOnly makes the printer write a file, which is why printed.toFile is expected true
        // and target is a path.
        SystemPrinter printer(folders, clock, u"Auskunft"_s, SystemPrinter::Target::FileOnly);
        const PrintResult printed =
            journal::printGuestReport(printer, report, &writer, u"AB12C"_s, u"Neustadt Halle"_s);
        QVERIFY2(printed.done, qPrintable(printed.error));
        QVERIFY(printed.toFile);
        QVERIFY(printed.target.contains(u"Auskunft_"_s));

        const QString text = pdfText(printed.target);
        // simplified collapses pdftotext's layout spacing and line breaks, so phrases that wrap
        // across lines still match.
        const QString flat = text.simplified();
        QVERIFY2(flat.contains(u"Diese Auskunft nennt alle Angaben, die das Konto K4711 über Hans Müller"_s),
                 qPrintable(text));
        QVERIFY(flat.contains(u"Die Person ist in 2 Filialen registriert."_s));
        QVERIFY(flat.contains(u"15.12.2026"_s));
        QVERIFY(flat.contains(u"kasse1"_s));
        QVERIFY(flat.contains(u"Filiale AB12C - Neustadt Halle"_s));
        QVERIFY(flat.contains(u"Filiale CD34E - Altstadt"_s));
        QVERIFY(flat.contains(u"Ringstraße"_s));
        QVERIFY(flat.contains(u"Markt"_s));
        QVERIFY(flat.contains(u"Selbstsperre, Wunsch des Gastes"_s));
        QVERIFY(flat.contains(u"25.11.2026 10:30: Sperre"_s)); // the history line
        QVERIFY(flat.contains(u"Grund der Sperre"_s));         // every field is named
        QVERIFY(flat.contains(u"Index Nummer"_s));
        // The namesake's branch, birth date and the unrelated Schmidt must all be absent.
        QVERIFY(!flat.contains(u"EF56G"_s));
        QVERIFY(!flat.contains(u"02.06.1980"_s));
        QVERIFY(!flat.contains(u"Schmidt"_s));

        // Its creation is the journal's newest entry.
        const QList<journal::Record> all = journal::wholeJournal(journalFolder, kNow.date());
        // Three entries: the two block entries written above plus the report's creation.
        QCOMPARE(all.size(), 3);
        const journal::Record& made = all.last();
        QCOMPARE(made.entry.action, journal::Action::ReportCreated);
        QCOMPARE(made.outcome(), journal::Outcome::Ok);
        // The creation entry is keyed by the asked guest's encoded index, and its detail holds the
        // PDF path.
        QCOMPARE(made.entry.guestIndex, journal::encodedIndexOf(asked[FieldIndex], kAccountId));
        QCOMPARE(made.entry.detail, printed.target);
        // The journal must still pass its own check after the report's entry was appended.
        QVERIFY(journal::verify(journalFolder).ok());
    }
};

QTEST_MAIN(TestGuestReport)
#include "tst_guest_report.moc"
