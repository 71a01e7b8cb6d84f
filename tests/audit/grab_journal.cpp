// Draws the window Änderungsprotokoll and the first page of an Auskunft into PNG files,
// for the docs:
//   korvalo_grab_journal --out DIR
// writes DIR/aenderungsprotokoll.png (the window with a small journal, 1366x768) and
// DIR/auskunft.png (the report's first page, drawn from its PDF by pdftoppm at 80 dpi).

#include "audit/guest_report.h"
#include "audit/guest_report_print.h"
#include "audit/journal_guest.h"
#include "audit/journal_window.h"
#include "core/key_digit_source.h"
#include "records/guest_list.h"
#include "records/index_number.h"
#include "tests/audit/journal_sample.h"
#include "widgets/printer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace korvalo;

namespace {

// Only street, status and block reason vary; the other fields are fixed. The index is computed
// from an escaped copy, so Make_IndexNumber sees the fields escaped while the returned record
// keeps the plain texts.
GuestRecord sampleGuest(const QString& street, const QString& status, const QString& reason) {
    GuestRecord g{};
    g[FieldFamilyName] = QStringLiteral("Müller");
    g[FieldFirstNames] = QStringLiteral("Hans");
    g[FieldBirthName] = QStringLiteral("Müller");
    g[FieldBirthDate] = QStringLiteral("01.06.1980");
    g[FieldBirthplace] = QStringLiteral("Halle");
    g[FieldPostcode] = QStringLiteral("06108");
    g[FieldTown] = QStringLiteral("Halle");
    g[FieldStreet] = street;
    g[FieldHouseNumber] = QStringLiteral("12");
    g[FieldDocument] = QStringLiteral("Personalausweis");
    g[FieldBlockReason] = reason;
    g[FieldStatus] = status;
    GuestRecord escaped = g;
    Escape_Fields(escaped);
    g[FieldIndex] = Make_IndexNumber(escaped);
    return g;
}

// Takes the record by value because Escape_Fields changes it. It encodes the record as one record
// line for the account and branch with a fixed date and a fixed digit sequence, then decodes it
// again. The result is a one-guest list in the form it would be read back in.
GuestList listOf(GuestRecord record, const QString& branchKey, const QString& account) {
    SequenceKeyDigits keys{3, 1, 4, 1, 5, 9, 2, 6};
    Escape_Fields(record);
    const QString line = Encode_Record(record, account, branchKey, QDate(2026, 12, 15), keys).recordLine;
    return {*Decode_RecordLine(QStringView(line), accountKeyDigit(account))};
}

// Writes one journal entry and builds the report for the guest "here" over two branches. It prints
// the report to a PDF and renders the first page as a PNG in out. It returns false if printing,
// rendering or copying fails.
bool grabReport(const QDir& out) {
    QTemporaryDir dir;
    const QString account = QStringLiteral("K4711");
    FixedClock clock(test::sampleToday());
    const QString folder = dir.filePath(QStringLiteral("journal"));
    journal::Writer writer(folder, clock, QStringLiteral("kasse1"));
    writer.setAccessLevel(QStringLiteral("Vollzugriff"));

    const GuestRecord here = sampleGuest(QStringLiteral("Markt"), QStringLiteral("01.02.2024;AB12C;0"), {});
    const GuestRecord there =
        sampleGuest(QStringLiteral("Ringstraße"), QStringLiteral("03.04.2025;CD34E;5;31.05.2027"),
                    QStringLiteral("Spielpause123-123selbst123ausgesprochen"));
    // The entry records a block placed on the other guest at branch CD34E, with the guest's index
    // stored in the account's encoded form.
    journal::Entry e;
    e.branchKey = QStringLiteral("CD34E");
    e.branchLabel = QStringLiteral("Altstadt");
    e.guestIndex = journal::encodedIndexOf(there[FieldIndex], account);
    e.guestName = displayText(there);
    e.action = journal::Action::BlockEntry;
    e.after = journal::blockStatusOf(there);
    // The clock is moved to a fixed hall time only while the entry is written, so the entry
    // carries that time. It is then set back, so the report's "now" and the journal range use the
    // sample day.
    clock.set(test::hallTime(2026, 11, 20, 10, 0, 0));
    writer.complete(writer.begin(e), journal::Outcome::Ok);
    clock.set(test::sampleToday());

    journal::GuestReportInput input;
    input.guest = here;
    input.branches = {{QStringLiteral("AB12C"), QStringLiteral("Neustadt Halle"),
                       listOf(here, QStringLiteral("AB12C"), account)},
                      {QStringLiteral("CD34E"), QStringLiteral("Altstadt"),
                       listOf(there, QStringLiteral("CD34E"), account)}};
    input.journal = journal::wholeJournal(folder, clock.today());
    input.accountId = account;
    input.user = QStringLiteral("kasse1");
    input.now = clock.now();
    // With Target::FileOnly the print goes to a file whose path comes back in printed.target.
    SystemPrinter printer(LocalFolders(dir.path()), clock, QStringLiteral("Auskunft"),
                          SystemPrinter::Target::FileOnly);
    const PrintResult printed =
        journal::printGuestReport(printer, journal::buildGuestReport(input), &writer, QStringLiteral("AB12C"),
                                  QStringLiteral("Neustadt Halle"));
    if (!printed.done)
        return false;
    const QString stem = dir.filePath(QStringLiteral("auskunft"));
    QProcess render;
    // The arguments give PNG output at 80 dpi for page 1 only (-f 1 -l 1). -singlefile writes stem
    // + ".png" with no page suffix, which is the name the copy below expects.
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                  QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                  QStringLiteral("-singlefile"), printed.target, stem});
    // Waits up to 60 s; a timeout or a non-zero exit code counts as failure.
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return false;
    const QString target = out.filePath(QStringLiteral("auskunft.png"));
    // QFile::copy does not overwrite an existing file, so an older picture is removed first.
    QFile::remove(target);
    return QFile::copy(stem + QStringLiteral(".png"), target);
}

// Writes the sample journal to a temporary folder and shows JournalWindow on it at 1366x768, then
// saves a grab of the window.
bool grabWindow(const QDir& out) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("journal"));
    if (!test::writeSampleJournal(folder))
        return false;
    FixedClock clock(test::sampleToday());
    SystemPrinter printer(LocalFolders(dir.path()), clock);
    JournalWindow window(JournalWindowSources{folder, &clock, &printer, QStringLiteral("K4711")});
    // The window lives on the stack, so Qt must not delete it when it closes.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(1366, 768);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    // qWait processes pending events, which lets the window lay out and paint before it is
    // grabbed.
    QTest::qWait(150);
    return window.grab().save(out.filePath(QStringLiteral("aenderungsprotokoll.png")));
}

} // namespace

// --out defaults to the current folder. The window is drawn first and the report second. The first
// failure prints a message and exits with 1, so a failed window means no report is attempted.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("folder of the pictures"),
                                       QStringLiteral("DIR"), QStringLiteral("."));
    parser.addOption(outOption);
    parser.addHelpOption();
    parser.process(app);
    const QDir out(parser.value(outOption));
    if (!grabWindow(out)) {
        std::fprintf(stderr, "the window could not be drawn\n");
        return 1;
    }
    if (!grabReport(out)) {
        std::fprintf(stderr, "the report could not be drawn\n");
        return 1;
    }
    return 0;
}
