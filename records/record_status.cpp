#include "records/record_status.h"

#include "core/clock.h"

#include <QList>

#include <limits>
#include <optional>

namespace korvalo {

namespace {

bool isAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The number the text starts with: leading blanks skipped, an optional sign, then
// the digits; nothing when it starts with no number.
std::optional<int> leadingNumber(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= n || !isAsciiDigit(text[i]))
        return std::nullopt;
    qint64 value = 0;
    while (i < n && isAsciiDigit(text[i])) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > std::numeric_limits<int>::max())
            value = std::numeric_limits<int>::max(); // a huge kind is still a kind
        ++i;
    }
    return int(negative ? -value : value);
}

} // namespace

RecordStatus RecordStatus::parse(QStringView status) {
    RecordStatus rs;
    if (status.isEmpty())
        return rs;
    const QList<QStringView> parts = status.split(u';');
    rs.partCount = int(parts.size());
    rs.registered = parts.at(0).toString();
    if (parts.size() > 1)
        rs.branchKey = parts.at(1).toString();
    if (parts.size() > 2)
        rs.kindText = parts.at(2).toString();
    if (parts.size() > 3)
        rs.end = parts.at(3).toString();
    return rs;
}

int RecordStatus::kind() const {
    return leadingNumber(kindText).value_or(0);
}

std::optional<int> RecordStatus::readableKind() const {
    if (partCount < 3)
        return std::nullopt;
    const std::optional<int> kind = leadingNumber(kindText);
    if (!kind || *kind < int(BlockKind::None) || *kind > int(BlockKind::PlayPause))
        return std::nullopt;
    return kind;
}

// Works on the parts in place: the lists run this for every guest of a branch.
bool isBlockInForce(QStringView status, const QDate& today) {
    QStringView parts[4];
    int count = 0;
    qsizetype start = 0;
    while (count < 4) {
        const qsizetype sep = status.indexOf(u';', start);
        parts[count++] = sep < 0 ? status.sliced(start) : status.sliced(start, sep - start);
        if (sep < 0)
            break;
        start = sep + 1;
    }
    // A status without a kind, or with a kind part that is no number, cannot be read:
    // listed as blocked, as the admission check shows it.
    if (count < 3)
        return true;
    const std::optional<int> kind = leadingNumber(parts[2]);
    if (kind && *kind == int(BlockKind::None))
        return false;
    if (count == 4) {
        // A block end as the console writes it; anything else is no end date, so the
        // block stays in force.
        const QDate end = parseStrictDate(parts[3]);
        if (end.isValid() && end < today)
            return false;
    }
    return true;
}

} // namespace korvalo
