/*
 * Gathers the whole journal for an Auskunft and prints the report. When a journal writer is given,
 * it then records the printing as a ReportCreated entry that carries the print target and the
 * outcome.
 */
#include "audit/guest_report_print.h"

#include "journal/journal_reader.h"
#include "journal/journal_writer.h"

namespace korvalo::journal {

QList<Record> wholeJournal(const QString& folder, const QDate& today) {
    const QStringList all = months(folder);
    if (all.isEmpty())
        return {};
    // The first name that months returns, with "-01" appended, is read as the first day. Reading
    // then runs from that day to today.
    const QDate first = QDate::fromString(all.first() + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    return readPeriod(folder, first, today);
}

PrintResult printGuestReport(Printer& printer, const GuestReport& report, Writer* journal,
                             const QString& branchKey, const QString& branchLabel) {
    const PrintResult result = printer.print(reportPages(report));
    if (!journal)
        return result;
    Entry e;
    e.action = Action::ReportCreated;
    e.branchKey = branchKey;
    e.branchLabel = branchLabel;
    e.guestName =
        report.guestName + (report.birthDate.isEmpty() ? QString() : QLatin1Char(' ') + report.birthDate);
    for (const ReportBranch& b : report.branches) {
        // The guest index and block come from the first branch entry. A later entry whose key
        // matches the branch asked in replaces them; with no branches, both stay empty.
        if (b.key == branchKey || e.guestIndex.isEmpty()) {
            e.guestIndex = b.encodedIndex;
            e.before = e.after = b.block;
        }
    }
    e.detail = result.target;
    if (result.done)
        e.outcome = Outcome::Ok;
    else if (result.error.isEmpty())
        e.outcome = Outcome::Cancelled;
    else {
        e.outcome = Outcome::Failed;
        e.outcomeText = result.error;
    }
    journal->begin(e);
    return result;
}

} // namespace korvalo::journal
