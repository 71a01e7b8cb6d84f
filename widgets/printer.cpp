/*
 * Prints pages of positioned text through SystemPrinter::print. The DefaultPrinterOrFile target
 * with a default printer, and the PdfAsPrinter target, go through a print preview, after a
 * question for long printouts. A cancel ends there, while a failed paint, or a PDF that did not
 * appear, falls through to writing an owner-only PDF straight into the print folder under a fresh
 * timestamped name. paint draws each page: the logo at a fixed millimetre spot, then each item at
 * its print-unit position, cut with "…" before the next item on its line. The PrintResult reports
 * done, whether to a file, the target and any error.
 */
#include "widgets/printer.h"

#include "widgets/dialogs.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace korvalo {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kLogoHeightMm = 18.0; // leaves room above the first line (24.5 mm)

// Draws the pages on a printer that is set up already; false when it cannot be
// opened.
bool paint(QPrinter& printer, const QList<PrintPage>& pages, const QImage& logo) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Items are placed in print units and the logo in millimetres; both convert to printer dots
    // here. At 1200 dpi, for example, a millimetre is about 47.2 dots, so the 18 mm logo is about
    // 850 dots high.
    const double dotsPerUnit = double(printer.resolution()) / kPrintUnitsPerInch;
    const double dotsPerMm = double(printer.resolution()) / kMmPerInch;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0)
            printer.newPage();
        if (!logo.isNull()) {
            const double height = kLogoHeightMm * dotsPerMm;
            // The width keeps the logo's aspect ratio, and the max guards against a zero height;
            // the 480 by 160 logo comes out three times as wide as it is high.
            const double width = height * logo.width() / std::max(1, logo.height());
            painter.drawImage(QRectF(kLogoLeftMm * dotsPerMm, kLogoTopMm * dotsPerMm, width, height), logo);
        }
        const double pageWidth = printer.pageLayout().paintRectPixels(printer.resolution()).width();
        const QList<PrintItem>& items = pages.at(p).items;
        for (const PrintItem& item : items) {
            QFont font(item.font);
            font.setPointSize(item.pointSize);
            painter.setFont(font);
            const QFontMetricsF metrics(painter.font(), painter.device());
            // A text never runs off the page nor into the next column of its line:
            // what does not fit ends in "…".
            const double left = item.x * dotsPerUnit;
            double right = pageWidth;
            for (const PrintItem& other : items) {
                // Another item counts as on the same line when its y is within half a line step.
                // The text's right edge is then that item's left edge less one average character
                // width.
                if (other.x > item.x && std::abs(other.y - item.y) < kPrintLineStep / 2)
                    right = std::min(right, other.x * dotsPerUnit - metrics.averageCharWidth());
            }
            const QString text = metrics.elidedText(item.text, Qt::ElideRight, right - left);
            // The position is the top of the text; Qt draws on the base line.
            painter.drawText(QPointF(left, item.y * dotsPerUnit + metrics.ascent()), text);
        }
    }
    return painter.end();
}

// Asks before a long printout goes to paper; true to go on.
bool confirmPages(qsizetype pages) {
    // Up to kPagesWithoutQuestion pages print without asking; more need a yes.
    return pages <= kPagesWithoutQuestion ||
           Dialogs::question(nullptr, QStringLiteral("Frage"), pageCountQuestion(pages));
}

const QString kCancelled = QStringLiteral("Der Druck wurde abgebrochen.");

} // namespace

SystemPrinter::Previewed SystemPrinter::previewAndPrint(QPrinter& printer, const QList<PrintPage>& pages) {
    // Nothing goes to a printer before the operator saw it: the preview's print
    // button prints (on a real printer after its print dialog) and accepts.
    QPrintPreviewDialog preview(&printer);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(QStringLiteral("Druckvorschau - ") + m_documentName);
    // painted starts true and is and-ed with each paint, which the preview requests for its view
    // and again for printing. paint is evaluated first, so it always draws, and one failure makes
    // the result Failed.
    bool painted = true;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) { painted = paint(*target, pages, m_logo) && painted; });
    if (Dialogs::runModal(preview) != QDialog::Accepted)
        return Previewed::Cancelled;
    return painted ? Previewed::Printed : Previewed::Failed;
}

QString pageCountQuestion(qsizetype pages) {
    return QStringLiteral("Es werden %1 Seiten gedruckt. Fortfahren?").arg(pages);
}

SystemPrinter::SystemPrinter(LocalFolders folders, const Clock& clock, QString documentName, Target target)
    : m_folders(std::move(folders)), m_clock(clock), m_documentName(std::move(documentName)),
      m_target(target) {}

QString SystemPrinter::nextFileName() const {
    // When "<stem>.pdf" exists, "<stem>_2.pdf", "<stem>_3.pdf" and so on are tried until a free
    // name turns up.
    const QString stem = m_folders.printFolder() + m_documentName + u'_' +
                         m_clock.now().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    QString name = stem + QStringLiteral(".pdf");
    for (int n = 2; QFile::exists(name); ++n)
        name = stem + u'_' + QString::number(n) + QStringLiteral(".pdf");
    return name;
}

PrintResult SystemPrinter::print(const QList<PrintPage>& pages) {
    PrintResult result;
    // An empty page list is refused before any printer or folder is touched.
    if (pages.isEmpty()) {
        result.error = QStringLiteral("Es gibt nichts zu drucken.");
        return result;
    }

    // Without a default printer this target goes straight to the file below, with no preview and
    // no page question.
    if (m_target == Target::DefaultPrinterOrFile) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull()) {
            if (!confirmPages(pages.size())) {
                result.error = kCancelled;
                return result;
            }
            QPrinter printer(info, QPrinter::HighResolution);
            printer.setDocName(m_documentName);
            switch (previewAndPrint(printer, pages)) {
            case Previewed::Printed:
                result.done = true;
                result.target = printer.printerName();
                return result;
            case Previewed::Cancelled:
                result.error = kCancelled;
                return result;
            case Previewed::Failed:
                break; // kept as a file below
            }
        }
    }

    if (m_target == Target::PdfAsPrinter) {
        if (!confirmPages(pages.size())) {
            result.error = kCancelled;
            return result;
        }
        if (!QDir().mkpath(m_folders.printFolder())) {
            result.error = QStringLiteral("Der Ordner ") + QDir::toNativeSeparators(m_folders.printFolder()) +
                           QStringLiteral(" kann nicht angelegt werden.");
            return result;
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(nextFileName());
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setDocName(m_documentName);
        const Previewed previewed = previewAndPrint(printer, pages);
        if (previewed == Previewed::Cancelled) {
            result.error = kCancelled;
            return result;
        }
        // Printed counts only if the file is really there. Otherwise, as after Failed, the
        // printout is written to a new file below.
        if (previewed == Previewed::Printed && QFile::exists(printer.outputFileName())) {
            result.done = true;
            result.toFile = true;
            result.target = printer.outputFileName();
            return result;
        }
    }

    // No printer (or it failed): keep the printout as a file.
    if (!makePrivateFolder(m_folders.printFolder())) {
        result.error = QStringLiteral("Der Ordner ") + QDir::toNativeSeparators(m_folders.printFolder()) +
                       QStringLiteral(" kann nicht angelegt werden.");
        return result;
    }
    const QString file = nextFileName();
    {
        // The printout holds guests: the file is made owner-only before the printer
        // writes into it (it truncates the file and keeps its mode).
        QFile made(file);
        if (made.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            made.close();
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(m_documentName);
    // A painter that ended well but left an empty file also counts as a failure; the file is
    // removed so no empty printout stays behind.
    if (!paint(printer, pages, m_logo) || QFileInfo(file).size() == 0) {
        QFile::remove(file);
        result.error = QStringLiteral("Die Datei ") + QDir::toNativeSeparators(file) +
                       QStringLiteral(" kann nicht geschrieben werden.");
        return result;
    }
    result.done = true;
    result.toFile = true;
    result.target = file;
    return result;
}

} // namespace korvalo
