#include "records/branch_registry.h"

#include "core/cp1252.h"

#include <QStringTokenizer>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace korvalo {

namespace {

constexpr QLatin1StringView kBlankCode("%20");
constexpr QLatin1StringView kFieldSeparator("---");

// The dictionary order of German readers: letters without their accents (ä with a,
// ö with o, ü with u, ç with c, š with s), ß as ss, æ as ae, œ as oe, without regard
// to case. Each UTF-16 unit of the basic plane maps to at most two units; the table is
// made once from Unicode's own decompositions, so no locale is involved.
struct CollationTable {
    std::array<std::array<char16_t, 2>, 0x10000> units{};
    CollationTable() {
        for (char32_t c = 0; c < 0x10000; ++c)
            units[c] = {char16_t(c), 0};
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            char32_t base = c;
            // The letter under its marks: the first part of each canonical decomposition.
            for (int depth = 0; depth < 4; ++depth) {
                const QString parts = QChar::decomposition(base);
                if (parts.isEmpty() || QChar::decompositionTag(base) != QChar::Canonical)
                    break;
                base = parts.at(0).unicode();
            }
            units[c] = {char16_t(QChar::toCaseFolded(base)), 0};
        }
        const auto two = [this](char16_t c, char16_t first, char16_t second) { units[c] = {first, second}; };
        two(u'\u00DF', u's', u's'); // ß
        two(u'\u1E9E', u's', u's'); // capital ß
        two(u'\u00C6', u'a', u'e'); // Æ
        two(u'\u00E6', u'a', u'e');
        two(u'\u0152', u'o', u'e'); // Œ
        two(u'\u0153', u'o', u'e');
        for (const auto& [from, to] : std::initializer_list<std::pair<char16_t, char16_t>>{{u'\u00D8', u'o'},
                                                                                           {u'\u00F8', u'o'},
                                                                                           {u'\u0110', u'd'},
                                                                                           {u'\u0111', u'd'},
                                                                                           {u'\u00D0', u'd'},
                                                                                           {u'\u00F0', u'd'},
                                                                                           {u'\u0141', u'l'},
                                                                                           {u'\u0142', u'l'},
                                                                                           {u'\u0131', u'i'},
                                                                                           {u'\u0126', u'h'},
                                                                                           {u'\u0127', u'h'},
                                                                                           {u'\u0166', u't'},
                                                                                           {u'\u0167', u't'},
                                                                                           {u'\u013F', u'l'},
                                                                                           {u'\u0140', u'l'}})
            units[from] = {to, 0};
        for (char16_t c = u'A'; c <= u'Z'; ++c)
            units[c] = {char16_t(c + 32), 0};
    }
};

const CollationTable& collationTable() {
    static const CollationTable table;
    return table;
}

// Walks a text as its sequence of collation units (above). Units beyond the basic
// plane keep their case-folded pair.
class FoldedUnits {
public:
    FoldedUnits(const char16_t* begin, const char16_t* end)
        : m_p(begin), m_end(end), m_table(collationTable().units) {}

    bool atEnd() const { return m_pending == 0 && m_p == m_end; }
    char16_t next() {
        if (m_pending != 0) {
            const char16_t unit = m_pending;
            m_pending = 0;
            return unit;
        }
        const char16_t u = *m_p++;
        if (u < 0x80)
            return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
        if (QChar::isHighSurrogate(u) && m_p != m_end && QChar::isLowSurrogate(*m_p)) {
            const char16_t low = *m_p++;
            char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(u, low));
            if (!QChar::requiresSurrogates(folded))
                folded = QChar::surrogateToUcs4(u, low); // never folds out of its plane
            m_pending = QChar::lowSurrogate(folded);
            return QChar::highSurrogate(folded);
        }
        const std::array<char16_t, 2>& mapped = m_table[u];
        m_pending = mapped[1];
        return mapped[0];
    }

private:
    const char16_t* m_p;
    const char16_t* m_end;
    const std::array<std::array<char16_t, 2>, 0x10000>& m_table;
    char16_t m_pending = 0;
};

const char16_t* unitsOf(const QString& text) {
    return reinterpret_cast<const char16_t*>(text.constData());
}

// How many units two texts share from their start, eight bytes at a time.
template <typename Unit> qsizetype commonPrefixLength(const Unit* a, const Unit* b, qsizetype n) {
    constexpr qsizetype perWord = 8 / sizeof(Unit);
    qsizetype i = 0;
    for (; i + perWord <= n; i += perWord) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            const quint64 diff = x ^ y;
            const int bit =
                std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff);
            return i + bit / int(8 * sizeof(Unit));
        }
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Identical units fold alike, so folding starts where the texts first differ (one
// unit earlier when that splits a surrogate pair).
int compareFolded(const QString& a, const QString& b) {
    const char16_t* pa = unitsOf(a);
    const char16_t* pb = unitsOf(b);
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

// Each Windows-1252 byte is one character: its text and its folded form by table.
struct ByteUnits {
    std::array<char16_t, 256> exact{};
    std::array<char16_t, 256> folded{};
    // The place of a byte's folded character among all folded characters of the code
    // page: one byte that orders as the folded character does.
    std::array<unsigned char, 256> foldedRank{};
    ByteUnits() {
        for (int b = 0; b < 256; ++b) {
            exact[size_t(b)] = cp1252ToUnicode(static_cast<unsigned char>(b));
            folded[size_t(b)] = QChar::toCaseFolded(exact[size_t(b)]);
        }
        std::array<char16_t, 256> order = folded;
        std::sort(order.begin(), order.end());
        const auto last = std::unique(order.begin(), order.end());
        for (int b = 0; b < 256; ++b)
            foldedRank[size_t(b)] = static_cast<unsigned char>(
                std::lower_bound(order.begin(), last, folded[size_t(b)]) - order.begin());
    }
};

const ByteUnits& byteUnits() {
    static const ByteUnits units;
    return units;
}

// Sorting looks at the texts a slice at a time: every item carries the folded
// characters of the current slice packed into four words (so comparing the words
// orders the slices) and whether the text goes on after it. Items whose slices are
// equal are sorted again on the next slice; only texts that are equal when folded,
// or share a very long beginning, are compared as a whole. Each slice is read once
// per item, not once per comparison.
struct SortItem {
    std::array<quint64, 4> words;
    quint32 more; // 1 when the text goes on after this slice
    quint32 index;
};

constexpr int kMaxSlices = 4;

template <typename FillSlice, typename Less>
void sortBySlices(SortItem* first, SortItem* last, int slice, const FillSlice& fillSlice, const Less& less) {
    for (SortItem* it = first; it != last; ++it)
        fillSlice(*it, slice);
    std::sort(first, last, [](const SortItem& x, const SortItem& y) {
        if (x.words != y.words)
            return x.words < y.words;
        return x.more < y.more; // a text that ends here comes first
    });
    for (SortItem* run = first; run != last;) {
        SortItem* runEnd = run + 1;
        while (runEnd != last && runEnd->words == run->words && runEnd->more == run->more)
            ++runEnd;
        if (runEnd - run > 1) {
            if (run->more && slice + 1 < kMaxSlices)
                sortBySlices(run, runEnd, slice + 1, fillSlice, less);
            else
                std::sort(run, runEnd,
                          [&](const SortItem& x, const SortItem& y) { return less(x.index, y.index); });
        }
        run = runEnd;
    }
}

std::vector<SortItem> sortItems(qsizetype n) {
    std::vector<SortItem> items(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        items[size_t(i)].index = quint32(i);
    return items;
}

} // namespace

std::array<char16_t, 2> collationUnits(char16_t c) {
    return collationTable().units[c];
}

bool listTextLess(const QString& a, const QString& b) {
    const int byFold = compareFolded(a, b);
    if (byFold != 0)
        return byFold < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

std::vector<quint32> listTextOrder(qsizetype n, const std::function<const QString&(quint32)>& text) {
    std::vector<SortItem> items = sortItems(n);
    if (n >= 2) {
        // Sixteen folded units a slice.
        const auto fillSlice = [&text](SortItem& item, int slice) {
            const QString& t = text(item.index);
            const char16_t* p = unitsOf(t);
            // Slices count collation units (ß gives two), so the earlier ones are
            // walked again rather than found by position.
            FoldedUnits units(p, p + t.size());
            for (int skip = 0; skip < slice * 16 && !units.atEnd(); ++skip)
                units.next();
            item.words = {};
            for (int i = 0; i < 16 && !units.atEnd(); ++i)
                item.words[size_t(i / 4)] |= quint64(units.next()) << (16 * (3 - i % 4));
            item.more = units.atEnd() ? 0 : 1;
        };
        sortBySlices(items.data(), items.data() + items.size(), 0, fillSlice,
                     [&text](quint32 x, quint32 y) { return listTextLess(text(x), text(y)); });
    }
    std::vector<quint32> order;
    order.reserve(items.size());
    for (const SortItem& item : items)
        order.push_back(item.index);
    return order;
}

void sortListTexts(QStringList& list) {
    const qsizetype n = list.size();
    if (n < 2)
        return;
    const std::vector<quint32> order =
        listTextOrder(n, [&list](quint32 i) -> const QString& { return list.at(i); });
    QStringList sorted;
    sorted.reserve(n);
    for (const quint32 i : order)
        sorted.append(std::move(list[i]));
    list = std::move(sorted);
}

namespace {

bool isAsciiBytes(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

bool listBytesLess(QByteArrayView a, QByteArrayView b) {
    const ByteUnits& u = byteUnits();
    const auto* x = reinterpret_cast<const unsigned char*>(a.data());
    const auto* y = reinterpret_cast<const unsigned char*>(b.data());
    const qsizetype n = std::min(a.size(), b.size());
    // A shared beginning orders nothing. A letter beyond ASCII where the lines part may
    // stand for two (ß as ss): then the texts are compared.
    const qsizetype common = commonPrefixLength(x, y, n);
    for (qsizetype i = common; i < n; ++i) {
        if ((x[i] | y[i]) >= 0x80)
            return listTextLess(fromCp1252(a), fromCp1252(b));
        if (u.folded[x[i]] != u.folded[y[i]])
            return u.folded[x[i]] < u.folded[y[i]];
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    for (qsizetype i = common; i < n; ++i) {
        if (u.exact[x[i]] != u.exact[y[i]])
            return u.exact[x[i]] < u.exact[y[i]];
    }
    return false;
}

void sortListBytes(std::vector<QByteArrayView>& lines) {
    const qsizetype n = qsizetype(lines.size());
    if (n < 2)
        return;
    if (!std::all_of(lines.begin(), lines.end(), isAsciiBytes)) {
        // Letters beyond ASCII may stand for two (ß as ss): compared as texts.
        std::stable_sort(lines.begin(), lines.end(), listBytesLess);
        return;
    }
    std::vector<SortItem> items = sortItems(n);
    const ByteUnits& units = byteUnits();
    // Thirty-two characters a slice, each as the rank of its folded form.
    const auto fillSlice = [&](SortItem& item, int slice) {
        const QByteArrayView line = lines[item.index];
        const qsizetype from = std::min<qsizetype>(qsizetype(slice) * 32, line.size());
        const qsizetype to = std::min<qsizetype>(from + 32, line.size());
        item.words = {};
        for (qsizetype i = from; i < to; ++i)
            item.words[size_t((i - from) / 8)] |=
                quint64(units.foldedRank[static_cast<unsigned char>(line[i])]) << (8 * (7 - (i - from) % 8));
        item.more = to < line.size() ? 1 : 0;
    };
    sortBySlices(items.data(), items.data() + items.size(), 0, fillSlice,
                 [&lines](quint32 x, quint32 y) { return listBytesLess(lines[x], lines[y]); });

    std::vector<QByteArrayView> sorted;
    sorted.reserve(lines.size());
    for (const SortItem& item : items)
        sorted.push_back(lines[item.index]);
    lines = std::move(sorted);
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
