#include "records/branch_registry.h"

#include <QStringTokenizer>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numeric>
#include <vector>

namespace korvalo {

namespace {

constexpr QLatin1StringView kBlankCode("%20");
constexpr QLatin1StringView kFieldSeparator("---");

// Walks a text as its sequence of case-folded UTF-16 units: every code point folded
// by the Unicode simple case folding, no locale involved. ASCII goes by a table.
class FoldedUnits {
public:
    FoldedUnits(const char16_t* begin, const char16_t* end) : m_p(begin), m_end(end) {}
    explicit FoldedUnits(const QString& text) : FoldedUnits(units(text), units(text) + text.size()) {}

    static const char16_t* units(const QString& text) {
        return reinterpret_cast<const char16_t*>(text.constData());
    }

    bool atEnd() const { return m_pendingLow == 0 && m_p == m_end; }
    char16_t next() {
        if (m_pendingLow != 0) {
            const char16_t low = m_pendingLow;
            m_pendingLow = 0;
            return low;
        }
        const char16_t u = *m_p++;
        if (u < 0x80)
            return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
        if (QChar::isHighSurrogate(u) && m_p != m_end && QChar::isLowSurrogate(*m_p)) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(u, *m_p++));
            if (!QChar::requiresSurrogates(folded))
                return char16_t(folded);
            m_pendingLow = QChar::lowSurrogate(folded);
            return QChar::highSurrogate(folded);
        }
        return QChar::toCaseFolded(u);
    }

private:
    const char16_t* m_p;
    const char16_t* m_end;
    char16_t m_pendingLow = 0;
};

// How many units two texts share from their start, eight bytes at a time.
qsizetype commonPrefixLength(const char16_t* a, const char16_t* b, qsizetype n) {
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            const quint64 diff = x ^ y;
            const int bit =
                std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff);
            return i + bit / 16;
        }
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Identical units fold alike, so folding starts where the texts first differ (one
// unit earlier when that splits a surrogate pair).
int compareFolded(const QString& a, const QString& b) {
    const char16_t* pa = FoldedUnits::units(a);
    const char16_t* pb = FoldedUnits::units(b);
    qsizetype i = commonPrefixLength(pa, pb, std::min(a.size(), b.size()));
    if (i == a.size() && i == b.size())
        return 0;
    if (i > 0 && QChar::isHighSurrogate(pa[i - 1]))
        --i;
    FoldedUnits x(pa + i, pa + a.size());
    FoldedUnits y(pb + i, pb + b.size());
    while (!x.atEnd() && !y.atEnd()) {
        const char16_t ux = x.next();
        const char16_t uy = y.next();
        if (ux != uy)
            return ux < uy ? -1 : 1;
    }
    return x.atEnd() ? (y.atEnd() ? 0 : -1) : 1;
}

// The first sixteen folded units packed so that comparing two prefixes orders the
// texts as far as the prefixes tell: sorting compares these first and looks at the
// texts themselves only when the prefixes are equal.
struct FoldedPrefix {
    std::array<quint64, 4> words{};
    explicit FoldedPrefix(const QString& text) {
        FoldedUnits units(text);
        for (int i = 0; i < 16 && !units.atEnd(); ++i)
            words[size_t(i / 4)] |= quint64(units.next()) << (16 * (3 - i % 4));
    }
};

} // namespace

bool listTextLess(const QString& a, const QString& b) {
    const int byFold = compareFolded(a, b);
    if (byFold != 0)
        return byFold < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

void sortListTexts(QStringList& list) {
    const qsizetype n = list.size();
    if (n < 2)
        return;
    struct Item {
        FoldedPrefix prefix;
        qsizetype index;
    };
    std::vector<Item> items;
    items.reserve(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        items.push_back(Item{FoldedPrefix(list.at(i)), i});
    std::sort(items.begin(), items.end(), [&](const Item& x, const Item& y) {
        if (x.prefix.words != y.prefix.words)
            return x.prefix.words < y.prefix.words;
        return listTextLess(list.at(x.index), list.at(y.index));
    });

    QStringList sorted;
    sorted.reserve(n);
    for (const Item& item : items)
        sorted.append(std::move(list[item.index]));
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
