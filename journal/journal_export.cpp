/*
 * Turns paired journal records into tables for export. exportHeaders names the columns and
 * exportCells fills one record's cells in the same order, so the two lists must change together.
 * csvBytes passes every cell through csvCell, joins cells with ";" and ends rows with CR LF, then
 * prefixes a UTF-8 byte order mark. exportTitle builds the heading that the PDF export also uses.
 */
#include "journal/journal_export.h"

namespace korvalo::journal {

namespace {

// An invalid date gives an empty cell rather than text, so a block without an end date leaves its
// column blank.
QString dayText(const QDate& day) {
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

QStringList exportHeaders() {
    return {QStringLiteral("Zeit"),           QStringLiteral("Benutzer"),     QStringLiteral("Zugriffsstufe"),
            QStringLiteral("Filiale"),        QStringLiteral("Filialname"),   QStringLiteral("Gast-Index"),
            QStringLiteral("Gast"),           QStringLiteral("Aktion"),       QStringLiteral("Angabe"),
            QStringLiteral("Sperre vorher"),  QStringLiteral("Ende vorher"),  QStringLiteral("Grund vorher"),
            QStringLiteral("Sperre nachher"), QStringLiteral("Ende nachher"), QStringLiteral("Grund nachher"),
            QStringLiteral("Ergebnis"),       QStringLiteral("Text"),         QStringLiteral("Abgeschlossen"),
            QStringLiteral("Eintrag")};
}

// The outcome and its text come through Record, so they are the completion's when there is one.
// The "Abgeschlossen" cell holds the completion's time and stays empty while the entry has no
// completion.
QStringList exportCells(const Record& record) {
    const Entry& e = record.entry;
    return {timeText(e.time),
            e.user,
            e.accessLevel,
            e.branchKey,
            e.branchLabel,
            e.guestIndex,
            e.guestName,
            actionLabel(e.action),
            e.detail,
            e.before.kind,
            dayText(e.before.end),
            e.before.reason,
            e.after.kind,
            dayText(e.after.end),
            e.after.reason,
            outcomeLabel(record.outcome()),
            record.outcomeText(),
            record.completion ? timeText(record.completion->time) : QString(),
            e.id};
}

QString csvCell(const QString& cell) {
    QString text = cell;
    // Example: "-5" becomes "'-5". The prefix is added before the quoting check, so "=a;b" ends up
    // as "'=a;b" inside quotes.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        text.prepend(QLatin1Char('\''));
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    // Example: a"b;c becomes "a""b;c", with the inner quote doubled and the whole cell quoted.
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QByteArray csvBytes(const QList<Record>& records) {
    const auto row = [](const QStringList& cells) {
        QStringList quoted;
        for (const QString& c : cells)
            quoted.append(csvCell(c));
        return quoted.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    };
    QString text = row(exportHeaders());
    for (const Record& r : records)
        text += row(exportCells(r));
    // The byte order mark tells spreadsheets to read the bytes as UTF-8 rather than a local code
    // page.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QString exportTitle(const QDate& from, const QDate& to, const QString& account) {
    QString title = QStringLiteral("Änderungsprotokoll %1 bis %2").arg(dayText(from), dayText(to));
    if (!account.isEmpty())
        title += QStringLiteral(", Konto ") + account;
    return title;
}

} // namespace korvalo::journal
