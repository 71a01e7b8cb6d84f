#include "records/branch_registry.h"

#include <QStringTokenizer>

#include <algorithm>
#include <numeric>
#include <vector>

namespace korvalo {

namespace {

// Every code point folded by the Unicode simple case folding (no locale involved).
// Texts without capital letters are their own key and are shared, not copied:
// record lines (digits and "-") never allocate a key.
QString foldKey(const QString& text) {
    bool plain = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= u'A' && u <= u'Z')) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;

    QString key;
    key.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            if (QChar::requiresSurrogates(folded)) {
                key += QChar(QChar::highSurrogate(folded));
                key += QChar(QChar::lowSurrogate(folded));
            } else {
                key += QChar(char16_t(folded));
            }
            ++i;
        } else {
            key += QChar(char16_t(QChar::toCaseFolded(char32_t(u))));
        }
    }
    return key;
}

constexpr QLatin1StringView kBlankCode("%20");
constexpr QLatin1StringView kFieldSeparator("---");

} // namespace

bool listTextLess(const QString& a, const QString& b) {
    const int byFold = QString::compare(foldKey(a), foldKey(b), Qt::CaseSensitive);
    if (byFold != 0)
        return byFold < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

void sortListTexts(QStringList& list) {
    const qsizetype n = list.size();
    if (n < 2)
        return;
    std::vector<QString> keys;
    keys.reserve(size_t(n));
    for (const QString& text : std::as_const(list))
        keys.push_back(foldKey(text));

    std::vector<qsizetype> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) {
        const int byFold = QString::compare(keys[size_t(x)], keys[size_t(y)], Qt::CaseSensitive);
        if (byFold != 0)
            return byFold < 0;
        return QString::compare(list.at(x), list.at(y), Qt::CaseSensitive) < 0;
    });

    QStringList sorted;
    sorted.reserve(n);
    for (qsizetype i : order)
        sorted.append(std::move(list[i]));
    list = std::move(sorted);
}

QStringList branchListEntries(QStringView fileText) {
    QStringList entries;
    // Lines end in CR LF; a lone LF or CR ends a line as well.
    qsizetype start = 0;
    const qsizetype n = fileText.size();
    while (start <= n) {
        qsizetype end = start;
        while (end < n && fileText[end] != u'\r' && fileText[end] != u'\n')
            ++end;
        const QStringView line = fileText.sliced(start, end - start);
        if (line.size() > 10) {
            QString entry = line.toString();
            entry.replace(kBlankCode, QLatin1StringView(" "));
            entries.append(std::move(entry));
        }
        if (end >= n)
            break;
        start = end + ((fileText[end] == u'\r' && end + 1 < n && fileText[end + 1] == u'\n') ? 2 : 1);
    }
    sortListTexts(entries);
    return entries;
}

std::optional<BranchEntry> parseBranchEntry(QStringView entryLine) {
    QList<QStringView> fields;
    for (QStringView field : QStringTokenizer(entryLine, kFieldSeparator))
        fields.append(field);
    if (fields.size() < 3)
        return std::nullopt;
    BranchEntry entry;
    entry.postcode = fields.at(0).toString();
    entry.name = fields.at(1).toString();
    entry.key = fields.at(2).toString();
    if (fields.size() > 3)
        entry.since = fields.at(3).toString();
    return entry;
}

QString branchCaption(const BranchEntry& entry) {
    return entry.postcode + QStringLiteral("   ") + entry.name;
}

} // namespace korvalo
