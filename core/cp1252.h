#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace korvalo {

// Windows-1252, the single-byte code page of every file and record the console
// handles. The five codes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 control of the same number, so every byte survives a round trip.

// Unicode character of a Windows-1252 byte.
char16_t cp1252ToUnicode(unsigned char byte);

// Windows-1252 byte of a character, or -1 when the code page cannot hold it.
int unicodeToCp1252(char16_t ch);

// The first character of text the code page cannot hold (a pair of surrogates as one
// character), or the empty text when it holds them all.
QString firstOutsideCp1252(QStringView text);
// The refusal of a box whose text holds such a character, naming the box and the
// character.
QString outsideCp1252Refusal(QStringView box, QStringView character);

// Whole texts; a character the code page cannot hold becomes "?".
QByteArray toCp1252(QStringView text);
QString fromCp1252(QByteArrayView bytes);

} // namespace korvalo
