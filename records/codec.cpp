/*
 * Turns guest records and setting values into stored code text and back again. Scramble_Field
 * shifts each Windows-1252 byte by an amount built from a key digit, the clear tail's value and
 * the byte's position, and appendCodes writes the resulting bytes as decimal numbers joined by
 * "-"; Encode_Record then joins the sixteen fields with "---". Decoding runs the other way:
 * decodeRecordLine parses the codes, unscrambleInto undoes the shift, and writeListField writes
 * each field into one list line whose field offsets DecodedGuest keeps. Settings use the same
 * scrambler with their setting code in place of a field number, so with any nonzero code the key
 * digit is stored.
 */
#include "records/codec.h"

#include "core/clock.h"
#include "core/cp1252.h"
#include "core/key_digit_source.h"
#include "records/token_table.h"

#include <QVarLengthArray>

namespace korvalo {

namespace {

const QString kSeparator = QStringLiteral("---");

// Reads the leading decimal digits only: "42" gives 42, "7a" gives 7 and "a7" gives 0.
int tailValue(QByteArrayView tail) {
    int v = 0;
    for (char c : tail) {
        if (c < '0' || c > '9')
            break;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Masking with 0xFF keeps the shift within a byte. For K = 3 and V = 42 the first position shifts
// by 11 + 51 + 126 + 7 = 195, and each further position adds 7.
inline unsigned shiftOf(int k, int v, qsizetype p) {
    return unsigned(11 + 17 * k + 3 * v + 7 * p) & 0xFFu;
}

// Unscrambles full (key digit included) into out; false when the key digit is no digit.
template <typename Out> bool unscrambleInto(const unsigned char* full, qsizetype len, Out& out) {
    // The buffer is cleared first, so one reused for an earlier field keeps nothing stale.
    out.clear();
    if (len == 0)
        return true;
    if (full[0] < '0' || full[0] > '9')
        return false;
    // A lone key digit means an empty text; a length of 2 is also read as empty.
    if (len <= 2)
        return true;
    if (len == 3) {
        // A one-character text: key digit, its shifted copy, itself in clear.
        out.push_back(full[2]);
        return true;
    }
    // V is recomputed from the last two bytes, the clear tail, exactly as Scramble_Field computed
    // it; the shifted bytes lie between the key digit and that tail.
    const int k = full[0] - '0';
    const int v = tailValue(QByteArrayView(reinterpret_cast<const char*>(full + len - 2), 2));
    for (qsizetype p = 1; p <= len - 3; ++p)
        out.push_back(static_cast<unsigned char>((full[p] - shiftOf(k, v, p)) & 0xFFu));
    return true;
}

void appendCodes(QString& out, QByteArrayView bytes, QChar separator, bool trailing) {
    // Digits come out least significant first and are copied back in reverse: 157 fills buf with
    // 7, 5, 1 and appends "157". A byte has at most three digits.
    char buf[4];
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        unsigned v = static_cast<unsigned char>(bytes[i]);
        int n = 0;
        do {
            buf[n++] = char('0' + v % 10);
            v /= 10;
        } while (v);
        while (n)
            out += QLatin1Char(buf[--n]);
        // With trailing false a separator goes only between codes (bytes 65 and 157 give
        // "65-157"); with trailing true every code is followed by one ("65-157-").
        if (trailing || i + 1 < bytes.size())
            out += separator;
    }
}

// Writes a plain field into a list line, German tokens back to their letters.
char16_t* writeListField(char16_t* dst, const unsigned char* bytes, qsizetype len) {
    char16_t* const start = dst;
    for (qsizetype i = 0; i < len; ++i) {
        const unsigned char b = bytes[i];
        // A '1' after "ue", "oe", "ae" or "ss" written in this field turns the pair into ü, ö, ä
        // or ß, so "Mue1ller" becomes "Müller". The look-back never reaches before this field's
        // start, and so never into the previous field's "---". Any other '1' is written as it is.
        if (b == '1' && dst - start >= 2) {
            const char16_t a = dst[-2];
            const char16_t c = dst[-1];
            char16_t letter = 0;
            if (c == u'e')
                letter = a == u'u' ? u'\u00FC' : a == u'o' ? u'\u00F6' : a == u'a' ? u'\u00E4' : 0;
            else if (c == u's' && a == u's')
                letter = u'\u00DF';
            if (letter) {
                dst[-2] = letter;
                --dst;
                continue;
            }
        }
        *dst++ = cp1252ToUnicode(b);
    }
    // The caller's buffer must have room for at least len more characters.
    return dst;
}

} // namespace

// Uses the last character of the account id as a digit: "AB7" gives 7, while "AB", an id ending in
// anything other than a digit, or an empty id gives 0.
int accountKeyDigit(QStringView accountId) {
    if (accountId.isEmpty())
        return 0;
    const QChar last = accountId.back();
    return (last.unicode() >= u'0' && last.unicode() <= u'9') ? last.unicode() - u'0' : 0;
}

// The output is the key digit character (only when fieldCode is not 0), then the n shifted bytes,
// then the last min(2, n) plain bytes unchanged. For plain "Ab" with K = 2, V is 0 and the shifts
// are 52 and 59, giving '2', 117, 157, 'A', 'b'.
QByteArray Scramble_Field(int fieldCode, QByteArrayView plain, int keyDigit) {
    const qsizetype n = plain.size();
    const QByteArrayView tail = plain.last(qMin<qsizetype>(2, n));
    const int v = tailValue(tail);
    QByteArray out;
    out.reserve(n + 3);
    if (fieldCode != 0)
        out += char('0' + keyDigit);
    for (qsizetype p = 1; p <= n; ++p)
        out += char((static_cast<unsigned char>(plain[p - 1]) + shiftOf(keyDigit, v, p)) & 0xFFu);
    out += tail;
    return out;
}

std::optional<QByteArray> Unscramble_Field(int fieldCode, QByteArrayView scrambled, int accountDigit) {
    QByteArray full;
    // Field 0 is stored without its key digit, so the account digit is put back in front before
    // unscrambling.
    if (fieldCode == 0)
        full += char('0' + accountDigit);
    full += scrambled;
    QVarLengthArray<unsigned char, 256> out;
    if (!unscrambleInto(reinterpret_cast<const unsigned char*>(full.constData()), full.size(), out))
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(out.constData()), out.size());
}

void Escape_Fields(GuestRecord& record) {
    for (QString& field : record)
        field = escapeTokens(field);
}

void Unescape_Fields(GuestRecord& record) {
    for (QString& field : record) {
        field = decodeTokens(field, TokenRows::All);
        // The comparison happens after token decoding, so only a field that decodes to exactly
        // "xy" is emptied.
        if (field == QLatin1StringView("xy"))
            field.clear();
    }
}

QString encodeFieldCodes(QByteArrayView scrambled) {
    QString out;
    // Reserves room for up to three digits plus a dash per byte.
    out.reserve(scrambled.size() * 4);
    appendCodes(out, scrambled, u'-', false);
    return out;
}

EncodedRecord Encode_Record(GuestRecord& record, QStringView accountId, QStringView branchKey,
                            const QDate& today, KeyDigitSource& keys) {
    // The status is filled before the list text and the codes are made, so both carry the new
    // status and the caller's record keeps it.
    if (record[FieldStatus].isEmpty())
        record[FieldStatus] = formatDate(today) + u';' + branchKey.toString() + QStringLiteral(";0");
    EncodedRecord result;
    result.listText = joinListLine(record);
    // Field 0 uses this fixed digit, so the same index number and account always give the same
    // encodedIndex. Every other field draws a digit from keys, once per field, in the order 1 to
    // 15.
    const int fixedDigit = accountKeyDigit(accountId);
    result.recordLine.reserve(1024);
    for (int i = 0; i < kGuestFieldCount; ++i) {
        const int k = i == 0 ? fixedDigit : keys.nextKeyDigit();
        const QString codes = encodeFieldCodes(Scramble_Field(i, toCp1252(record[i]), k));
        // Field 0's codes open recordLine and are also returned as encodedIndex. "---" goes only
        // between fields, with none after field 15.
        if (i == 0)
            result.encodedIndex = codes;
        else
            result.recordLine += kSeparator;
        result.recordLine += codes;
    }
    return result;
}

// Gives the decoder access to a guest's parts.
class DecodedGuestBuilder {
public:
    // Returns references, so the decoder writes straight into a guest's private line and offsets.
    static QString& line(DecodedGuest& g) { return g.m_line; }
    static std::array<qint32, kGuestFieldCount + 1>& starts(DecodedGuest& g) { return g.m_start; }
};

namespace {

bool isDigit(unsigned c) {
    return c >= '0' && c <= '9';
}

// One decoder for record lines held as text or as the bytes of a file.
template <typename Ch>
std::optional<DecodedGuest> decodeRecordLine(const Ch* s, qsizetype n, int accountDigit) {
    DecodedGuest guest;
    QString& out = DecodedGuestBuilder::line(guest);
    auto& starts = DecodedGuestBuilder::starts(guest);
    // Every plain character costs at least two characters of code text ("d-"), so
    // half the line plus the separators bounds the list line.
    out = QString(n / 2 + 4 * kGuestFieldCount, Qt::Uninitialized);
    // Writing goes through a raw pointer into the preallocated text, so the size bound above must
    // hold; nothing here grows the string.
    char16_t* const outStart = reinterpret_cast<char16_t*>(out.data());
    char16_t* dst = outStart;
    QVarLengthArray<unsigned char, 1024> scrambled;
    QVarLengthArray<unsigned char, 1024> plain;
    qsizetype pos = 0;
    for (int field = 0; field < kGuestFieldCount; ++field) {
        if (field > 0) {
            // Each field after the first must begin with "---", so a line that ends before sixteen
            // fields gives nothing. Text after the sixteenth field's closing "---" is not read.
            if (pos + 3 > n || s[pos] != '-' || s[pos + 1] != '-' || s[pos + 2] != '-')
                return std::nullopt;
            pos += 3;
        }
        scrambled.clear();
        // Field 0 carries no key digit in the line, so the account digit is added as its first
        // byte.
        if (field == 0)
            scrambled.push_back(static_cast<unsigned char>('0' + accountDigit));
        // Codes joined by single "-"; the field ends at "---" or at the end of the
        // line. A code is the number at its start: blanks before it and anything after
        // its digits (a stray blank, a decimal part, which rounds) do not count.
        bool expectCode = true; // at the field's start or right after a "-"
        bool sawDash = false;
        while (pos < n) {
            const unsigned c = s[pos];
            if (isDigit(c)) {
                unsigned v = 0;
                while (pos < n && isDigit(s[pos])) {
                    // Digits after v reaches 1000 are dropped, so a long run cannot overflow and
                    // still ends above 255: "1234567" stops at 1234 and is rejected.
                    if (v < 1000)
                        v = v * 10 + (unsigned(s[pos]) - '0');
                    ++pos;
                }
                if (pos < n && s[pos] != '-') {
                    // The rest of the code: a decimal part rounds, anything else is ignored.
                    if (s[pos] == '.' && pos + 1 < n && unsigned(s[pos + 1]) >= '5' &&
                        unsigned(s[pos + 1]) <= '9')
                        ++v;
                    while (pos < n && s[pos] != '-') {
                        if (s[pos] == '<')
                            return std::nullopt; // part of an error page
                        ++pos;
                    }
                }
                if (v > 255)
                    return std::nullopt;
                scrambled.push_back(static_cast<unsigned char>(v));
                expectCode = false;
            } else if (c == '-') {
                // A code followed directly by "---" ends the field, so "65-157---" gives the two
                // codes 65 and 157.
                if (pos + 2 < n && s[pos + 1] == '-' && s[pos + 2] == '-')
                    break; // "---" ends the field
                // This covers two dashes in a row, as in "65--157", and a dash at the start of a
                // field.
                if (expectCode)
                    return std::nullopt; // an empty code
                expectCode = true;
                sawDash = true;
                ++pos;
            } else if (c == ' ' || c == '\t') {
                ++pos; // blanks before a code
            } else if (c == '<') {
                return std::nullopt; // part of an error page
            } else {
                // A code that does not start with a number counts as 0.
                while (pos < n && s[pos] != '-') {
                    if (s[pos] == '<')
                        return std::nullopt;
                    ++pos;
                }
                // For example, "x5" counts as code 0, and everything up to the next "-" is
                // skipped.
                scrambled.push_back(0);
                expectCode = false;
            }
        }
        // sawDash tells a field that ends on a dash, such as "65-" at the end of the line, apart
        // from a field with no codes at all, which is allowed.
        if (expectCode && sawDash)
            return std::nullopt; // a "-" at the end of the field
        // Fails when the first code is not 48 to 57, that is, not a digit character; for field 0
        // that byte comes from accountDigit.
        if (!unscrambleInto(scrambled.constData(), scrambled.size(), plain))
            return std::nullopt;
        // The offset is recorded before writing, so entry i is where field i starts in the list
        // line.
        starts[size_t(field)] = qint32(dst - outStart);
        dst = writeListField(dst, plain.constData(), plain.size());
        *dst++ = u'-';
        *dst++ = u'-';
        *dst++ = u'-';
    }
    // The size estimate is an upper bound, so truncating and squeezing leave exactly the written
    // text.
    out.truncate(dst - outStart);
    out.squeeze();
    // This closing entry lets field 15 be measured like the others: the next start, minus the
    // three dashes, minus its own start.
    starts[kGuestFieldCount] = qint32(out.size());
    return guest;
}

} // namespace

std::optional<DecodedGuest> Decode_RecordLine(QStringView line, int accountDigit) {
    return decodeRecordLine(line.utf16(), line.size(), accountDigit);
}

std::optional<DecodedGuest> Decode_RecordLine(QByteArrayView line, int accountDigit) {
    // Bytes are read as unsigned char, so each one compares by its value from 0 to 255.
    return decodeRecordLine(reinterpret_cast<const unsigned char*>(line.data()), line.size(), accountDigit);
}

DecodedGuest::DecodedGuest(const GuestRecord& fields) {
    // Adds three characters per field for the "---" that follows each one.
    qsizetype length = 3 * kGuestFieldCount;
    for (const QString& f : fields)
        length += f.size();
    m_line.reserve(length);
    for (int i = 0; i < kGuestFieldCount; ++i) {
        // The offsets follow the same layout as decodeRecordLine's, but the fields go in as given,
        // without turning tokens into letters.
        m_start[size_t(i)] = qint32(m_line.size());
        m_line += fields[size_t(i)];
        m_line += kSeparator;
    }
    m_start[kGuestFieldCount] = qint32(m_line.size());
}

GuestRecord DecodedGuest::record() const {
    GuestRecord fields;
    // A null guest gives sixteen empty fields.
    if (isNull())
        return fields;
    for (int i = 0; i < kGuestFieldCount; ++i)
        fields[size_t(i)] = field(i).toString();
    return fields;
}

// Uses the same layout as DecodedGuest::line(), without replacing tokens.
QString joinListLine(const GuestRecord& record) {
    QString out;
    for (const QString& field : record) {
        out += field;
        out += kSeparator;
    }
    return out;
}

QString Encode_Setting(int settingCode, QStringView value, KeyDigitSource& keys) {
    // With a nonzero setting code the drawn key digit is stored as the first byte, and a "-"
    // follows every code.
    const QByteArray scrambled = Scramble_Field(settingCode, toCp1252(value), keys.nextKeyDigit());
    QString out;
    appendCodes(out, scrambled, u'-', true);
    return out;
}

QString Decode_Setting(int settingCode, QStringView codeText) {
    // Line ends and blanks around a stored value are no part of it.
    codeText = codeText.trimmed();
    if (codeText.isEmpty())
        return {};
    QByteArray scrambled;
    // tokenize also yields the empty part after the trailing "-", and that part is skipped.
    for (QStringView part : codeText.tokenize(u'-')) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        unsigned v = 0;
        for (QChar c : part) {
            if (c.unicode() < u'0' || c.unicode() > u'9')
                break;
            // The cap at 1000 keeps long digit runs from overflowing. A part reads as its leading
            // digits, so "12a" is 12 and "x" is 0.
            v = qMin(v * 10 + (c.unicode() - u'0'), 1000u);
        }
        // A code above 255 becomes the byte '?', so the value is damaged but does not turn empty.
        scrambled += char(v > 255 ? '?' : v);
    }
    const std::optional<QByteArray> plain = Unscramble_Field(settingCode, scrambled);
    // Unscrambling fails only when the first code is not a digit character; in that case the code
    // text itself is returned.
    if (!plain)
        return codeText.toString(); // damaged: never reads as "not set"
    return fromCp1252(*plain);
}

std::optional<QString> Decode_SettingField(int settingCode, QStringView codeText) {
    codeText = codeText.trimmed();
    if (codeText.isEmpty())
        return QString();
    QByteArray scrambled;
    for (QStringView part : codeText.tokenize(u'-')) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        // Unlike Decode_Setting, every character of a part must be a digit and there may be at
        // most three: "12a" or "0012" marks the field as damaged.
        if (part.size() > 3)
            return std::nullopt;
        unsigned v = 0;
        for (QChar c : part) {
            if (c.unicode() < u'0' || c.unicode() > u'9')
                return std::nullopt;
            v = v * 10 + (c.unicode() - u'0');
        }
        if (v > 255)
            return std::nullopt;
        scrambled += char(v);
    }
    const std::optional<QByteArray> plain = Unscramble_Field(settingCode, scrambled);
    // A text that holds only its key digit decodes to empty and counts as damaged here, while an
    // empty code text already gave an empty value above.
    if (!plain || plain->isEmpty())
        return std::nullopt;
    return fromCp1252(*plain);
}

} // namespace korvalo
