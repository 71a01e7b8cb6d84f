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
    // The server called the body a web page (Content-Type text/html). Set for files
    // only: a script's reply is judged by its text, whatever type its server names.
    bool htmlType = false;
};

} // namespace korvalo

namespace korvalo::reply {

// How callers recognise a failed fetch. Every test on the text is case-sensitive.

// A completed reply with HTTP status 400 or above: whatever its body, it is the
// server's error page (real servers write theirs in small letters).
inline bool hasErrorStatus(const Reply& reply) {
    return reply.completed && reply.status >= 400;
}
// A completed reply with a status of success (2xx).
inline bool hasSuccessStatus(const Reply& reply) {
    return reply.completed && reply.status >= 200 && reply.status < 300;
}
// The contract's marker of an error page, as peers look for it.
inline constexpr QByteArrayView kErrorPageMarker = "<HTML>";
// Markup in any letter case: a tag of a web page ("<html", "</body>", "<!DOCTYPE",
// "<p>" ...). Guest data, branch lists, time stamps, settings files and the replies
// of the scripts never hold one, so such a text is a page that some server, proxy or
// hotel login put in place of the reply. A "<" before anything else ("a<b") is text.
bool hasMarkup(QStringView text);
bool hasMarkup(QByteArrayView bytes);
// The longest run of bytes that hasMarkup looks at from a "<" on; a stream that is
// scanned in pieces carries this many bytes of the last piece into the next.
inline constexpr qsizetype kMarkupSpan = 16;
// The reply is an error page: it contains "<HTML>", or any markup.
inline bool isErrorPage(QStringView reply) {
    return hasMarkup(reply);
}
// An error status, a page (markup in any case, or the type text/html), or no success
// status at all: whatever a rule that looks for an error page finds.
inline bool isErrorPage(const Reply& reply) {
    return reply.completed &&
           (!hasSuccessStatus(reply) || reply.htmlType || isErrorPage(QStringView(reply.text)));
}
// A log file reply that is no data: it contains "HTML" (or markup).
inline bool isErrorText(QStringView reply) {
    return reply.contains(QLatin1StringView("HTML")) || hasMarkup(reply);
}
inline bool isErrorText(const Reply& reply) {
    return isErrorPage(reply) || isErrorText(QStringView(reply.text));
}
// A reply that carries data: it completed with a status of success and is no page.
// Replies whose rule is "used unchanged" (branch list, guest data, time stamp) need
// this much.
inline bool isData(const Reply& reply) {
    return reply.completed && !isErrorPage(reply);
}
// The server says the file does not exist (as opposed to a failure of the server or
// of the way to it, after which what the file holds is unknown).
inline bool isMissingFile(const Reply& reply) {
    return reply.completed && (reply.status == 404 || reply.status == 410);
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

// The server itself answered: the request completed without a failure of the server
// (5xx) and without a page in place of a reply of success (a proxy's or a hotel's).
inline bool serverAnswered(const Reply& reply) {
    return reply.completed && reply.status < 500 &&
           !(hasSuccessStatus(reply) && (reply.htmlType || hasMarkup(QStringView(reply.text))));
}

// How a writing script's request ended.
enum class WriteOutcome {
    Done,    // a success status and the script's own word of success
    Refused, // the server answered and did not act: a 4xx, or a success status with
             // another text
    Failed,  // unknown: no reply, a failure of the server (5xx) or a page in place of
             // the reply; the server may or may not have acted
};
WriteOutcome writeOutcome(const Reply& reply, bool (*succeeded)(QStringView));

} // namespace korvalo::reply
