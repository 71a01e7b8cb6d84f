#include "core/cp1252.h"

#include <array>

namespace korvalo {

namespace {

// 0x80..0x9F; undefined positions keep the C1 control of the same number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

char16_t cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return char16_t(byte);
}

int unicodeToCp1252(char16_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return ch;
    for (int i = 0; i < int(kHighControls.size()); ++i) {
        if (kHighControls[i] == ch)
            return 0x80 + i;
    }
    return -1;
}

QString firstOutsideCp1252(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            return text.sliced(i, 2).toString();
        if (unicodeToCp1252(c) < 0)
            return text.sliced(i, 1).toString();
    }
    return {};
}

QString outsideCp1252Refusal(QStringView box, QStringView character) {
    return QStringLiteral("Das Feld \"%1\" enthält das Zeichen \"%2\", das nicht gespeichert werden kann. "
                          "Bitte ersetzen Sie es.")
        .arg(box, character);
}

QByteArray toCp1252(QStringView text) {
    QByteArray out;
    out.resize(text.size());
    char* dst = out.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        // A character beyond the basic plane is one "?", not one per surrogate.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        const int b = unicodeToCp1252(c);
        *dst++ = char(b < 0 ? '?' : b);
    }
    out.truncate(dst - out.data());
    return out;
}

QString fromCp1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (char b : bytes)
        *dst++ = QChar(cp1252ToUnicode(static_cast<unsigned char>(b)));
    return out;
}

} // namespace korvalo
