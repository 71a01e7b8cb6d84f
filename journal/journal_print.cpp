/*
 * Renders records as an HTML table in a QTextDocument and prints it into a PDF on A4 landscape.
 * The title and an entry count come first. Each record becomes one row of nine columns: the action
 * and outcome carry their detail or text, and blockText condenses each block state. The file goes
 * through QSaveFile, is restricted to its owner before any content is written, and replaces the
 * target only when commit succeeds.
 */
#include "journal/journal_print.h"

#include "io/profile_store.h"
#include "journal/journal_export.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace korvalo::journal {

namespace {

// The text is HTML-escaped, so a guest name or reason containing "<" or "&" shows as written
// instead of becoming markup.
QString cell(const QString& text) {
    return QStringLiteral("<td>") + text.toHtmlEscaped() + QStringLiteral("</td>");
}

// Example: kind "X" with an end date and no reason gives "X, bis dd.MM.yyyy". An empty status
// gives "", so the cell stays blank.
QString blockText(const BlockStatus& status) {
    QStringList parts;
    if (!status.kind.isEmpty())
        parts.append(status.kind);
    if (status.end.isValid())
        parts.append(QStringLiteral("bis ") + status.end.toString(QStringLiteral("dd.MM.yyyy")));
    if (!status.reason.isEmpty())
        parts.append(status.reason);
    return parts.join(QStringLiteral(", "));
}

// Shows the name with the index in parentheses when both are present, and whichever one is set
// when the other is empty.
QString guestText(const Entry& e) {
    if (e.guestIndex.isEmpty())
        return e.guestName;
    return e.guestName.isEmpty() ? e.guestIndex
                                 : e.guestName + QStringLiteral(" (") + e.guestIndex + QLatin1Char(')');
}

} // namespace

bool writePdf(const QString& file, const QList<Record>& records, const QDate& from, const QDate& to,
              const QString& account, QString* error) {
    const QString title = exportTitle(from, to, account);
    QString html =
        QStringLiteral("<html><body><h2>") + title.toHtmlEscaped() + QStringLiteral("</h2><p>") +
        (records.size() == 1 ? QStringLiteral("1 Eintrag")
                             : QStringLiteral("%1 Einträge").arg(records.size())) +
        QStringLiteral("</p>") +
        QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><thead><tr>");
    const QStringList headers = {
        QStringLiteral("Zeit"),    QStringLiteral("Benutzer"), QStringLiteral("Stufe"),
        QStringLiteral("Filiale"), QStringLiteral("Gast"),     QStringLiteral("Aktion"),
        QStringLiteral("Vorher"),  QStringLiteral("Nachher"),  QStringLiteral("Ergebnis")};
    for (const QString& h : headers)
        html += QStringLiteral("<th>") + h.toHtmlEscaped() + QStringLiteral("</th>");
    // The head row is repeated on every page.
    html += QStringLiteral("</tr></thead>");
    for (const Record& r : records) {
        const Entry& e = r.entry;
        // Converts to the entry's own offset, so the printed clock time is the one recorded with
        // the entry and not this machine's local time.
        const QDateTime at = e.time.toOffsetFromUtc(e.time.offsetFromUtc());
        QString action = actionLabel(e.action);
        if (!e.detail.isEmpty())
            action += QStringLiteral(": ") + e.detail;
        QString outcome = outcomeLabel(r.outcome());
        if (!r.outcomeText().isEmpty())
            outcome += QStringLiteral(": ") + r.outcomeText();
        QString branch = e.branchKey;
        if (!e.branchLabel.isEmpty())
            branch += QLatin1Char(' ') + e.branchLabel;
        html += QStringLiteral("<tr>") + cell(at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))) +
                cell(e.user) + cell(e.accessLevel) + cell(branch) + cell(guestText(e)) + cell(action) +
                cell(blockText(e.before)) + cell(blockText(e.after)) + cell(outcome) +
                QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");

    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(file, out.errorString());
        return false;
    }
    makeOwnerOnly(out); // the table names guests
    {
        QPdfWriter pdf(&out);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("KORVALO"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        pdf.setResolution(300);
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        doc.setHtml(html);
        doc.print(&pdf);
    }
    // When commit fails, the existing file at that path is left as it was and the temporary file
    // is discarded.
    if (!out.commit()) {
        if (error)
            *error = QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(file, out.errorString());
        return false;
    }
    return true;
}

} // namespace korvalo::journal
