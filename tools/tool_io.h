#pragma once

#include <QByteArray>
#include <QString>

namespace korvalo::tool {

// Standard streams of the command-line programs. Messages go out as UTF-8.
QByteArray readStandardInput();
bool writeStandardOutput(const QByteArray& bytes);
void printError(const QString& message); // one line on stderr

} // namespace korvalo::tool
