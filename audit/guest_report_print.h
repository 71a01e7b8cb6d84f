#pragma once

#include "audit/guest_report.h"
#include "widgets/printer.h"

#include <QDate>
#include <QList>
#include <QString>

namespace korvalo::journal {

class Writer;

// Every record of the journal in folder up to today, in the order written (the
// history an Auskunft takes its entries from).
QList<Record> wholeJournal(const QString& folder, const QDate& today);

// "Auskunft erstellen": prints the report through the printing service (a printer, or
// a PDF file in the print folder; a SystemPrinter named "Auskunft" names the file so)
// and records its creation in the journal (when one is given) with the branch it was
// asked in: done, cancelled in the preview, or failed with the reason.
PrintResult printGuestReport(Printer& printer, const GuestReport& report, Writer* journal,
                             const QString& branchKey, const QString& branchLabel);

} // namespace korvalo::journal
