#pragma once

#include "journal/journal_entry.h"

#include <QDate>
#include <QList>
#include <QString>

namespace korvalo::journal {

// Writes a period's records as a PDF (A4 landscape): the title with the period and the
// account, then a table with German headers. Needs a QGuiApplication. False, with a
// German reason in *error, when the file cannot be written.
bool writePdf(const QString& file, const QList<Record>& records, const QDate& from, const QDate& to,
              const QString& account, QString* error = nullptr);

} // namespace korvalo::journal
