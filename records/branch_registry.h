#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace korvalo {

// One line of the branch list: postcode---name---BranchKey---since.
struct BranchEntry {
    QString postcode;
    QString name;
    QString key; // BranchKey, 5 characters
    QString since;
};

// The one order of every sorted list of the console, as German dictionaries sort:
// accents do not count (ä with a, ö with o, ü with u, é with e), ß counts as ss, case
// does not count, ties are broken by the exact text; the same on every machine,
// whatever its locale.
bool listTextLess(const QString& a, const QString& b);
void sortListTexts(QStringList& list);
// What a character of the basic plane counts as in that order: one or two small
// letters without accents (ß gives "ss"); the second unit is 0 when there is one.
std::array<char16_t, 2> collationUnits(char16_t c);
// The positions of n texts in that order; text(i) gives text i.
std::vector<quint32> listTextOrder(qsizetype n, const std::function<const QString&(quint32)>& text);
// The same order for lines held as Windows-1252 bytes (one character a byte): the
// lines sort as their texts would.
bool listBytesLess(QByteArrayView a, QByteArrayView b);
void sortListBytes(std::vector<QByteArrayView>& lines);

// The entries of the branch list file as listed in lics and List2: lines of more
// than 10 characters, "%20" turned into blanks, sorted.
QStringList branchListEntries(QStringView fileText);

// Fields of an entry; nothing when it has fewer than three fields (no key).
std::optional<BranchEntry> parseBranchEntry(QStringView entryLine);

// Postcode, three blanks, name: the caption Licname shows.
QString branchCaption(const BranchEntry& entry);

// A branch counts as chosen when the current key has exactly 5 characters.
inline bool isBranchKey(QStringView key) {
    return key.size() == 5;
}

} // namespace korvalo
