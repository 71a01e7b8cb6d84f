#include "core/clock.h"

namespace korvalo {

QString formatDate(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString formatDateTime(const QDateTime& at) {
    return at.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

namespace {

// Reads up to maxDigits digits at pos; -1 when there is none.
int readNumber(QStringView text, qsizetype& pos, int maxDigits) {
    int value = 0;
    int digits = 0;
    while (pos < text.size() && digits < maxDigits && text[pos].isDigit() && text[pos].unicode() < 128) {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

bool expect(QStringView text, qsizetype& pos, char16_t ch) {
    if (pos < text.size() && text[pos] == ch) {
        ++pos;
        return true;
    }
    return false;
}

// The parts of "DD.MM.YYYY" or "DD.MM.YYYY hh:mm[:ss]", checked; the date alone is
// invalid when the text is none. No QDateTime is made here: one in local time asks
// the system's time zone each time, which a list of 100,000 guests would feel.
struct DateTimeParts {
    QDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

DateTimeParts parseParts(QStringView input) {
    const QStringView text = input.trimmed();
    qsizetype pos = 0;
    const int day = readNumber(text, pos, 2);
    if (day < 0 || !expect(text, pos, u'.'))
        return {};
    const int month = readNumber(text, pos, 2);
    if (month < 0 || !expect(text, pos, u'.'))
        return {};
    const qsizetype yearStart = pos;
    const int year = readNumber(text, pos, 4);
    if (year < 0 || pos - yearStart != 4)
        return {};
    const QDate date(year, month, day);
    if (!date.isValid())
        return {};
    if (pos == text.size())
        return {date};
    if (!expect(text, pos, u' '))
        return {};
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
    const int hour = readNumber(text, pos, 2);
    if (hour < 0 || !expect(text, pos, u':'))
        return {};
    const int minute = readNumber(text, pos, 2);
    if (minute < 0)
        return {};
    int second = 0;
    if (expect(text, pos, u':')) {
        second = readNumber(text, pos, 2);
        if (second < 0)
            return {};
    }
    if (pos != text.size() || !QTime::isValid(hour, minute, second))
        return {};
    return {date, hour, minute, second};
}

} // namespace

QDateTime parseDateTime(QStringView input) {
    const DateTimeParts parts = parseParts(input);
    if (!parts.date.isValid())
        return {};
    return QDateTime(parts.date, QTime(parts.hour, parts.minute, parts.second));
}

QDate parseStrictDate(QStringView text) {
    if (text.size() != 10 || text[2] != u'.' || text[5] != u'.')
        return {};
    for (qsizetype i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        if (text[i].unicode() < u'0' || text[i].unicode() > u'9')
            return {};
    }
    return parseDate(text);
}

QDate parseDate(QStringView text) {
    return parseParts(text).date;
}

} // namespace korvalo
