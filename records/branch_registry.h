#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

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

// The one order of every sorted list of the console: without regard to case, ties
// broken by the exact text, independent of the machine's locale.
bool listTextLess(const QString& a, const QString& b);
void sortListTexts(QStringList& list);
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
