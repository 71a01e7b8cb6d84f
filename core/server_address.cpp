/*
 * Builds the byte addresses the console sends to the data server by joining the normalised root, a
 * fixed "korvalo/..." prefix and caller text that is percent-encoded after toCp1252 turns it into
 * Windows-1252 bytes. Query text keeps every byte that allowedInQuery accepts. Path segments also
 * escape "/" and "?", and a segment made only of dots is escaped whole.
 */
#include "core/server_address.h"

#include "core/cp1252.h"

namespace korvalo {

namespace {

// Every character RFC 3986 allows in a query travels as it is: a peer server that
// stores the query text as received then stores the value itself.
bool allowedInQuery(unsigned char b) {
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9'))
        return true;
    switch (b) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
    case '/':
    case '?':
        return true;
    default:
        return false;
    }
}

// In a path segment "/" and "?" would end the segment or the path.
bool allowedInSegment(unsigned char b) {
    return b != '/' && b != '?' && allowedInQuery(b);
}

// Each byte is kept as it is or written as "%" and two uppercase hex digits, so a blank (0x20)
// becomes "%20" and the byte 0x7F becomes "%7F". The reserve covers the worst case of three output
// bytes per input byte.
QByteArray percentEncode(QStringView text, bool (*keep)(unsigned char)) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = toCp1252(text);
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (keep(b)) {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0xF];
        }
    }
    return out;
}

QByteArray encodeSegments(QStringView path) {
    QByteArray out;
    bool first = true;
    // Each piece between slashes is encoded on its own and the pieces are joined again with "/",
    // so "a b/c" becomes "a%20b/c" and a "/" inside the path still separates folders.
    for (QStringView segment : path.tokenize(u'/')) {
        if (!first)
            out += '/';
        first = false;
        out += encodePathSegment(segment);
    }
    return out;
}

} // namespace

QByteArray encodeQueryText(QStringView text) {
    return percentEncode(text, allowedInQuery);
}

// Only a segment made entirely of dots takes the first branch: ".." gives "%2E%2E". A segment such
// as "a.b" has other characters and goes through percentEncode, where "." is kept. An empty
// segment gives empty output.
QByteArray encodePathSegment(QStringView segment) {
    // "." and ".." would let a value climb out of its folder.
    if (!segment.isEmpty() && segment.count(u'.') == segment.size())
        return QByteArray("%2E").repeated(segment.size());
    return percentEncode(segment, allowedInSegment);
}

// Surrounding whitespace is trimmed before the check, so " srv " becomes "srv/". An empty base
// stays empty, and every address built from it then begins with "korvalo/".
QString normalisedBase(QStringView base) {
    QString b = base.trimmed().toString();
    if (!b.isEmpty() && !b.endsWith(u'/'))
        b += u'/';
    return b;
}

ServerAddress::ServerAddress(QString base) : m_base(normalisedBase(base)) {}

QByteArray ServerAddress::script(QStringView scriptName, QStringView query) const {
    // The script name is encoded as a segment, but the query is not, so "/" and "?" inside the
    // query stay raw.
    return m_base.toUtf8() + "korvalo/DATA/" + encodePathSegment(scriptName) + '?' + encodeQueryText(query);
}

QByteArray ServerAddress::accountFile(QStringView folder, QStringView path) const {
    return m_base.toUtf8() + "korvalo/DATA/" + encodePathSegment(folder) + '/' + encodeSegments(path);
}

QByteArray ServerAddress::updateFile(QStringView name) const {
    return m_base.toUtf8() + "korvalo/update/" + encodePathSegment(name);
}

QByteArray ServerAddress::rootFile(QStringView name) const {
    return m_base.toUtf8() + "korvalo/" + encodePathSegment(name);
}

} // namespace korvalo
