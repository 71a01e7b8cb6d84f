#pragma once

#include <QString>
#include <QStringView>

namespace korvalo::ini {

// Rules of the profile files on their decoded text: sections "[name]", lines
// "key=value", names compared without regard to case, lines starting with ";"
// are comments. Values are kept exactly as written after the first "=".

// The value of key in section, or nothing when the section or key is absent.
std::optional<QString> lookup(QStringView content, QStringView section, QStringView key);

// The content with key in section set to value: an existing key keeps its place,
// a new key goes to the end of its section, a new section to the end of the text.
// Line ends of the result are CR LF. A value is one line that ends at its first NUL
// (what follows is not stored); CR and LF become blanks.
QString withValue(QStringView content, QStringView section, QStringView key, QStringView value);

} // namespace korvalo::ini
