#pragma once

#include "blocks/block_list_rules.h"
#include "core/clock.h"
#include "io/local_folders.h"

#include <QImage>
#include <QList>
#include <QString>

class QPrinter;

namespace korvalo {

// Where a printout went, for the window to tell the user.
struct PrintResult {
    bool done = false;
    bool toFile = false; // true: a PDF file in the print folder, false: a printer
    QString target;      // the printer's name or the file's path
    QString error;       // why nothing was printed (done false)
};

// Longer printouts are asked for before they go to paper (a PDF is never asked for).
inline constexpr int kPagesWithoutQuestion = 20;
// The question before a printout of that many pages goes to a printer.
QString pageCountQuestion(qsizetype pages);

class Printer {
public:
    virtual ~Printer() = default;
    virtual PrintResult print(const QList<PrintPage>& pages) = 0;
};

// Prints on the system's default printer, after a print preview (a QPrintPreviewDialog
// run through the dialog seam; closing it prints nothing). When there is no printer,
// or it cannot be opened, the printout becomes a PDF file in the print folder of the
// local data folder, named after the document with date and time
// ("Sperrliste_2026-12-15_10-11-12.pdf"), so no printout is lost. Before more than
// kPagesWithoutQuestion pages go to a printer, the dialog seam asks whether to go on.
// A text longer than the room to the right edge of the page is cut with "…".
class SystemPrinter final : public Printer {
public:
    // PdfAsPrinter: a PDF file in the print folder that is treated like paper (the
    // page-count question and the preview), for trying printouts without a printer.
    enum class Target { DefaultPrinterOrFile, FileOnly, PdfAsPrinter };

    SystemPrinter(LocalFolders folders, const Clock& clock,
                  QString documentName = QStringLiteral("Sperrliste"),
                  Target target = Target::DefaultPrinterOrFile);

    // Drawn at the top left of every page (20 mm from the left, 5 mm from the top).
    void setLogo(const QImage& logo) { m_logo = logo; }

    PrintResult print(const QList<PrintPage>& pages) override;

    // The file a printout would go to now: date and time in the name, a number added
    // when that file exists already.
    QString nextFileName() const;

private:
    enum class Previewed { Printed, Cancelled, Failed };
    // The print preview; what it prints goes to printer.
    Previewed previewAndPrint(QPrinter& printer, const QList<PrintPage>& pages);

    LocalFolders m_folders;
    const Clock& m_clock;
    QString m_documentName;
    Target m_target;
    QImage m_logo;
};

} // namespace korvalo
