/*
 * Writes and reads comma-separated text. quoteField puts quotes around a field only when it holds
 * a comma, quote, CR or LF, and doubles each quote inside. formatRow joins the quoted fields with
 * commas and ends the row with CR LF. parse walks the text once by position and counts lines as it
 * goes, so each row, and any error, carries the line it started on. When parse fails, the table it
 * returns keeps no rows.
 */
#include "tools/csv.h"

namespace korvalo::csv {

QString quoteField(QStringView field) {
    // The field is scanned first so that a plain field comes back unchanged and no copy is built
    // for it.
    bool needsQuotes = false;
    for (QChar c : field) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return field.toString();
    QString out;
    // The extra 8 leaves room for the two surrounding quotes and a few doubled quotes before the
    // string has to grow.
    out.reserve(field.size() + 8);
    out += u'"';
    for (QChar c : field) {
        // Each quote is doubled: He said "hi" becomes "He said ""hi""".
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

QString formatRow(const QStringList& fields) {
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += u',';
        out += quoteField(fields.at(i));
    }
    // An empty list gives a bare CR LF, and so does a list holding one empty field.
    out += QStringLiteral("\r\n");
    return out;
}

Table parse(QStringView text) {
    Table table;
    // Only a single U+FEFF at the very start is dropped.
    if (text.startsWith(QChar(0xFEFF)))
        text = text.sliced(1);

    const qsizetype n = text.size();
    qsizetype pos = 0;
    int line = 1;

    // Steps over one line break at pos (CR LF, LF or CR); false when there is none.
    auto skipBreak = [&](qsizetype& p) {
        // CR LF counts as one break, so line goes up by one for it.
        if (p < n && text[p] == u'\r') {
            ++p;
            if (p < n && text[p] == u'\n')
                ++p;
            ++line;
            return true;
        }
        if (p < n && text[p] == u'\n') {
            ++p;
            ++line;
            return true;
        }
        return false;
    };
    // Partial rows are cleared, so a failed table holds only the message and its line. The lambda
    // returns a copy of the table.
    auto fail = [&](const QString& message, int atLine) {
        table.rows.clear();
        table.rowLines.clear();
        table.error = message;
        table.errorLine = atLine;
        return table;
    };

    while (pos < n) {
        if (skipBreak(pos))
            continue; // empty line
        // rowLine is taken before any field is read, because a quoted field can run over several
        // lines.
        const int rowLine = line;
        QStringList row;
        bool rowDone = false;
        while (!rowDone) {
            QString field;
            if (pos < n && text[pos] == u'"') {
                // An unclosed quote is reported at the line of its opening quote, not at the end
                // of the text.
                const int quoteLine = line;
                ++pos;
                bool closed = false;
                while (pos < n) {
                    const QChar c = text[pos];
                    if (c == u'"') {
                        if (pos + 1 < n && text[pos + 1] == u'"') {
                            field += u'"';
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        closed = true;
                        break;
                    }
                    // LF counts a line, and CR counts one only when no LF follows it. A CR LF pair
                    // inside quotes therefore counts once, at its LF.
                    if (c == u'\n' || (c == u'\r' && !(pos + 1 < n && text[pos + 1] == u'\n')))
                        ++line;
                    field += c;
                    ++pos;
                }
                if (!closed)
                    return fail(QStringLiteral("Anführungszeichen wird nicht geschlossen."), quoteLine);
                // Only a comma, a line break or the end of the text may follow a closing quote, so
                // "a"b fails.
                if (pos < n && text[pos] != u',' && text[pos] != u'\r' && text[pos] != u'\n')
                    return fail(QStringLiteral("Text nach dem schließenden Anführungszeichen."), line);
            } else {
                while (pos < n) {
                    const QChar c = text[pos];
                    if (c == u',' || c == u'\r' || c == u'\n')
                        break;
                    if (c == u'"')
                        return fail(
                            QStringLiteral("Anführungszeichen mitten in einem Feld ohne Anführungszeichen."),
                            line);
                    field += c;
                    ++pos;
                }
            }
            // Empty fields are kept: a,,b gives three fields, and a trailing "a," gives "a" and an
            // empty field.
            row.append(field);
            if (pos < n && text[pos] == u',') {
                ++pos;
                continue;
            }
            // At the end of the text there is no break to skip, and the row ends either way.
            skipBreak(pos);
            rowDone = true;
        }
        table.rows.append(row);
        table.rowLines.append(rowLine);
    }
    return table;
}

} // namespace korvalo::csv
