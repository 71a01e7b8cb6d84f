#pragma once

#include "journal/journal_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace korvalo::journal {

// The columns of an export, German, in order.
QStringList exportHeaders();
// One record as the cells of exportHeaders(): time as stored (ISO 8601 with offset),
// dates as DD.MM.YYYY, action and outcome by their labels.
QStringList exportCells(const Record& record);

// A period's records as CSV for a spreadsheet: UTF-8 with a byte order mark, a header
// row, cells separated by ";", rows ending in CR LF. A cell holding ";", a quote, CR or
// LF is quoted with its quotes doubled; a cell a spreadsheet would take for a formula
// (starting with "=", "+", "-", "@", a tab or CR) gets a leading "'".
QByteArray csvBytes(const QList<Record>& records);
QString csvCell(const QString& cell);

// "Änderungsprotokoll 01.12.2026 bis 31.12.2026, Konto K4711" (without the account
// part when account is empty).
QString exportTitle(const QDate& from, const QDate& to, const QString& account);

} // namespace korvalo::journal
