#include "core/reply_rules.h"

#include "core/clock.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace korvalo::reply {

namespace {

// Names of the tags that begin a web page or stand in one; what follows "<", "</" or
// "<!" must be one of them, ended by a blank, ">" or "/".
// "<br>" is not one of them: the message listing separates its names with it.
constexpr std::array<std::string_view, 23> kTags = {
    "html", "head", "body", "title", "meta", "doctype", "script", "style", "link",   "div", "span", "p",
    "hr",   "a",    "h1",   "h2",    "h3",   "center",  "form",   "table", "iframe", "pre", "?xml",
};

template <typename Char> bool markupAt(const Char* text, qsizetype size, qsizetype at) {
    qsizetype i = at + 1;
    if (i < size && (text[i] == Char('/') || text[i] == Char('!')))
        ++i;
    char name[12];
    qsizetype n = 0;
    while (i < size && n < qsizetype(sizeof name)) {
        const auto c = char16_t(text[i]);
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!(letter || (n > 0 && c >= u'0' && c <= u'9') || (n == 0 && c == u'?')))
            break;
        name[n++] = char(c | (letter ? 0x20 : 0));
        ++i;
    }
    if (n == 0 || n == qsizetype(sizeof name) || i >= size)
        return false;
    const auto end = char16_t(text[i]);
    if (end != u'>' && end != u'/' && end != u' ' && end != u'\t' && end != u'\r' && end != u'\n')
        return false;
    const std::string_view tag(name, size_t(n));
    return std::find(kTags.begin(), kTags.end(), tag) != kTags.end();
}

template <typename Char> bool markupIn(const Char* text, qsizetype size) {
    for (qsizetype at = 0; at < size; ++at) {
        if (text[at] == Char('<') && markupAt(text, size, at))
            return true;
    }
    return false;
}

} // namespace

bool hasMarkup(QStringView text) {
    return markupIn(text.utf16(), text.size());
}

bool hasMarkup(QByteArrayView bytes) {
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    // Guest data runs to tens of megabytes without a single "<": memchr finds the few.
    for (const char* at = data; at < data + size;) {
        const void* found = std::memchr(at, '<', size_t(data + size - at));
        if (!found)
            return false;
        const char* lt = static_cast<const char*>(found);
        if (markupAt(data, size, lt - data))
            return true;
        at = lt + 1;
    }
    return false;
}

WriteOutcome writeOutcome(const Reply& reply, bool (*succeeded)(QStringView)) {
    if (!reply.completed)
        return WriteOutcome::Failed;
    const int status = reply.status;
    // A failure of the server, a time-out of a proxy or a request it held back: the
    // server may have acted before it failed.
    if (status >= 500 || status == 408 || status == 429 || status < 200 || (status >= 300 && status < 400))
        return WriteOutcome::Failed;
    if (status >= 400)
        return WriteOutcome::Refused;
    if (hasMarkup(QStringView(reply.text)))
        return WriteOutcome::Failed; // a page put in place of the script's reply
    return succeeded(reply.text) ? WriteOutcome::Done : WriteOutcome::Refused;
}

QDateTime asDateTime(QStringView reply) {
    QString text = reply.toString();
    text.replace(QLatin1StringView("%20"), QLatin1StringView(" "));
    return parseDateTime(text.trimmed());
}

} // namespace korvalo::reply
