#include "blocks/record_status.h"

#include <QList>

#include <limits>

namespace korvalo {

namespace {

bool isAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// A block end as the console writes it: exactly DD.MM.YYYY and a real calendar day.
// Anything else is no end date, so the block stays in force.
QDate strictDate(QStringView text) {
    if (text.size() != 10 || text[2] != u'.' || text[5] != u'.')
        return {};
    for (qsizetype i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        if (!isAsciiDigit(text[i]))
            return {};
    }
    const auto number = [&](qsizetype from, qsizetype len) {
        int v = 0;
        for (qsizetype i = from; i < from + len; ++i)
            v = v * 10 + (text[i].unicode() - u'0');
        return v;
    };
    return QDate(number(6, 4), number(3, 2), number(0, 2));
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

// The number the text starts with: leading blanks skipped, an optional sign, then
// the digits; 0 when it starts with no number.
int RecordStatus::kind() const {
    qsizetype i = 0;
    const qsizetype n = kindText.size();
    while (i < n && (kindText[i] == u' ' || kindText[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (kindText[i] == u'-' || kindText[i] == u'+')) {
        negative = kindText[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    while (i < n && isAsciiDigit(kindText[i])) {
        value = value * 10 + (kindText[i].unicode() - u'0');
        if (value > std::numeric_limits<int>::max())
            value = std::numeric_limits<int>::max(); // a huge kind is still a kind
        ++i;
    }
    return int(negative ? -value : value);
}

bool isBlockInForce(QStringView status, const QDate& today) {
    const RecordStatus rs = RecordStatus::parse(status);
    if (rs.kind() == 0)
        return false;
    if (rs.partCount >= 4) {
        const QDate end = strictDate(rs.end);
        if (end.isValid() && end < today)
            return false;
    }
    return true;
}

} // namespace korvalo
