#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace korvalo {

// Reply of one GET: the body read as Windows-1252, the HTTP status, and whether the
// request completed at all (no connection, time-out or refusal: false, an empty
// text and status 0).
struct Reply {
    QString text;
    bool completed = false;
    int status = 0;
};

} // namespace korvalo

namespace korvalo::reply {

// How callers recognise a failed fetch. Every test on the text is case-sensitive.

// A completed reply with HTTP status 400 or above: whatever its body, it is the
// server's error page (real servers write theirs in small letters).
inline bool hasErrorStatus(const Reply& reply) {
    return reply.completed && reply.status >= 400;
}
// The reply is a server error page: it contains "<HTML>".
inline constexpr QByteArrayView kErrorPageMarker = "<HTML>";
inline bool isErrorPage(QStringView reply) {
    return reply.contains(QLatin1StringView(kErrorPageMarker.data(), kErrorPageMarker.size()));
}
inline bool isErrorPage(const Reply& reply) {
    return hasErrorStatus(reply) || isErrorPage(reply.text);
}
// A log file reply that is no data: it contains "HTML".
inline bool isErrorText(QStringView reply) {
    return reply.contains(QLatin1StringView("HTML"));
}
inline bool isErrorText(const Reply& reply) {
    return hasErrorStatus(reply) || isErrorText(reply.text);
}
// A reply that carries data: it completed and is no error status. Replies whose
// rule is "used unchanged" (branch list, guest data, time stamp) need this much.
inline bool isData(const Reply& reply) {
    return reply.completed && !hasErrorStatus(reply);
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
