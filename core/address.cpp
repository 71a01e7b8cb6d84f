#include "core/address.h"

#include "core/cp1252.h"

namespace korvalo {

namespace {

bool keptAsIs(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
           b == '.' || b == '_' || b == '~' || b == ';' || b == ',' || b == ':' || b == '=';
}

QByteArray encodeSegments(QStringView path) {
    QByteArray out;
    bool first = true;
    for (QStringView segment : path.tokenize(u'/')) {
        if (!first)
            out += '/';
        first = false;
        // "." and ".." would let a value climb out of its folder.
        if (!segment.isEmpty() && segment.count(u'.') == segment.size())
            out += QByteArray("%2E").repeated(segment.size());
        else
            out += encodeQueryText(segment);
    }
    return out;
}

} // namespace

QByteArray encodeQueryText(QStringView text) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = toCp1252(text);
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (keptAsIs(b)) {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0xF];
        }
    }
    return out;
}

QString normalisedBase(QStringView base) {
    QString b = base.trimmed().toString();
    if (!b.isEmpty() && !b.endsWith(u'/'))
        b += u'/';
    return b;
}

ServerAddress::ServerAddress(QString base) : m_base(normalisedBase(base)) {}

QByteArray ServerAddress::script(QStringView scriptName, QStringView query) const {
    return m_base.toUtf8() + "korvalo/DATA/" + encodeQueryText(scriptName) + '?' + encodeQueryText(query);
}

QByteArray ServerAddress::accountFile(QStringView folder, QStringView path) const {
    return m_base.toUtf8() + "korvalo/DATA/" + encodeQueryText(folder) + '/' + encodeSegments(path);
}

QByteArray ServerAddress::updateFile(QStringView name) const {
    return m_base.toUtf8() + "korvalo/update/" + encodeQueryText(name);
}

QByteArray ServerAddress::rootFile(QStringView name) const {
    return m_base.toUtf8() + "korvalo/" + encodeQueryText(name);
}

} // namespace korvalo
