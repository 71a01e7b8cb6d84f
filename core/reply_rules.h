#pragma once

#include <QDateTime>
#include <QStringView>

namespace korvalo::reply {

// How callers recognise a failed fetch. Every test is case-sensitive.

// The reply is a server error page: it contains "<HTML>".
inline bool isErrorPage(QStringView reply) {
    return reply.contains(QLatin1StringView("<HTML>"));
}
// A log file reply that is no data: it contains "HTML".
inline bool isErrorText(QStringView reply) {
    return reply.contains(QLatin1StringView("HTML"));
}
// A line with markup ends guest data and is no record or log line.
inline bool hasMarkup(QStringView line) {
    return line.contains(u'<');
}
// Writing scripts succeeded only with exactly "OK" ...
inline bool isExactOK(QStringView reply) {
    return reply == QLatin1StringView("OK");
}
// ... and the delete script only with exactly "ok".
inline bool isExactOk(QStringView reply) {
    return reply == QLatin1StringView("ok");
}
// A time stamp reply with "%20" for the blank, read as a date and time; invalid
// when it is none.
QDateTime asDateTime(QStringView reply);
// An update manifest is unusable when empty or longer than 15 characters.
inline bool isBadManifest(QStringView reply) {
    return reply.isEmpty() || reply.size() > 15;
}

} // namespace korvalo::reply
