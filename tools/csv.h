#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace korvalo::csv {

// Comma separated values as in RFC 4180: a field holding a comma, a quote, CR or LF
// is written in quotes with every quote doubled; rows end with CR LF.

QString quoteField(QStringView field);
QString formatRow(const QStringList& fields);

struct Table {
    QList<QStringList> rows;
    QList<int> rowLines; // the text line each row starts on, from 1
    QString error;       // empty when the text could be read
    int errorLine = 0;
    bool ok() const { return error.isEmpty(); }
};

// Reads a whole text. Rows end with CR LF, LF or CR; inside quotes line breaks are
// part of the field and kept as they are. A leading byte order mark is dropped and
// empty lines are skipped. A quote inside an unquoted field, text after a closing
// quote and a quote that is never closed make the text unreadable.
Table parse(QStringView text);

} // namespace korvalo::csv
