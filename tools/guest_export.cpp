/*
 * Converts a branch's guest data between stored record lines and CSV, and checks the command-line
 * values that go with it. decodeGuestData splits the bytes into lines, decodes each one with the
 * account's key digit, unescapes the fields and writes one CSV row per record. encodeGuestCsv
 * works the other way: it parses the CSV and checks the header and field counts. It then warns
 * about characters that Windows-1252 cannot hold, escapes the fields, fills an empty index number
 * and encodes each row. It also warns when the upload request for a row would be too long. The
 * check and parse functions let the caller refuse bad values before any codec function runs.
 */
#include "tools/guest_export.h"

#include "core/cp1252.h"
#include "core/key_digit_source.h"
#include "core/server_address.h"
#include "core/server_limits.h"
#include "records/codec.h"
#include "records/index_number.h"
#include "records/token_table.h"
#include "tools/csv.h"

namespace korvalo::tool {

// The full address is built with a placeholder origin, and the origin's length is then subtracted,
// so only the path and query remain. The count starts at the "/" that follows the origin.
qsizetype uploadTargetBytes(QStringView accountId, QStringView branchKey, QStringView recordLine) {
    // The address the console sends to store the record, without scheme and host.
    constexpr QStringView origin = u"http://host";
    const QByteArray address =
        ServerAddress(origin.toString() + u'/')
            .script(u"addclientF.cgi",
                    accountId.toString() + u';' + branchKey.toString() + u';' + recordLine.toString());
    // The origin is ASCII, so its character count equals its byte count in the encoded address.
    return address.size() - origin.size();
}

// The order must match GuestRecord's field order. decodeGuestData writes the record's fields in
// iteration order under these captions, and encodeGuestCsv puts column i into record[i].
const QStringList& guestFieldCaptions() {
    // This is a function-local static: it is built once on the first call and shared by every
    // later call.
    static const QStringList captions = {
        QStringLiteral("Index Nummer"),
        QStringLiteral("Familienname"),
        QStringLiteral("Vorname/n"),
        QStringLiteral("Geburtsname"),
        QStringLiteral("Spitzname / Aliasname"),
        QStringLiteral("Geburtsdatum"),
        QStringLiteral("Geburtsort"),
        QStringLiteral("PLZ"),
        QStringLiteral("Wohnort"),
        QStringLiteral("Strasse"),
        QStringLiteral("Telefon / Lieblingsgetränk / Vorlieben"),
        QStringLiteral("Hausnr."),
        QStringLiteral("Ausweisdokument"),
        QStringLiteral("Chipkarte"),
        QStringLiteral("Sperrgrund"),
        QStringLiteral("Status"),
    };
    return captions;
}

DecodeResult decodeGuestData(QByteArrayView data, QStringView accountId) {
    DecodeResult result;
    // The key digit depends only on the account, so it is worked out once and used for every line.
    const int digit = accountKeyDigit(accountId);
    result.csv = csv::formatRow(guestFieldCaptions());
    int lineNumber = 0;
    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype end = data.indexOf('\n', pos);
        // A last line without a newline runs to the end of the data.
        if (end < 0)
            end = data.size();
        QByteArrayView raw = data.sliced(pos, end - pos);
        // For the last line this may go one past the size, which ends the loop.
        pos = end + 1;
        ++lineNumber;
        // Stripping the CR lets CR LF files and LF files decode the same way.
        if (raw.endsWith('\r'))
            raw.chop(1);
        // Whitespace-only lines are neither rows nor unreadable lines.
        if (raw.trimmed().isEmpty())
            continue;
        // The stored bytes are Windows-1252 and are turned into Unicode before decoding.
        const std::optional<DecodedGuest> guest = Decode_RecordLine(fromCp1252(raw), digit);
        std::optional<GuestRecord> record;
        if (guest)
            record = guest->record();
        // A line counts as unreadable both when decoding fails and when the decoded guest yields
        // no record.
        if (!record) {
            result.unreadableLines.append(lineNumber);
            continue;
        }
        // The CSV holds unescaped text; encodeGuestCsv escapes it again on the way back.
        Unescape_Fields(*record);
        result.csv += csv::formatRow(QStringList(record->begin(), record->end()));
        ++result.rows;
    }
    return result;
}

// The check runs on the escaped form because that is what gets stored. Each lost character is
// listed once, in order of first occurrence.
QString unstorableCharacters(QStringView text) {
    QString lost;
    const QString escaped = escapeTokens(text);
    for (QChar c : escaped) {
        // unicodeToCp1252 returns a negative value for a character that has no Windows-1252 code.
        if (unicodeToCp1252(c.unicode()) < 0 && !lost.contains(c))
            lost += c;
    }
    return lost;
}

// The output lines are collected locally and assigned only after every row has passed, so any
// error leaves result.lines empty. Warnings never stop the conversion.
EncodeResult encodeGuestCsv(QStringView csvText, QStringView accountId, QStringView branchKey,
                            const QDate& today, KeyDigitSource& keys) {
    EncodeResult result;
    const csv::Table table = csv::parse(csvText);
    if (!table.ok()) {
        result.error = QStringLiteral("CSV-Fehler in Zeile %1: %2").arg(table.errorLine).arg(table.error);
        return result;
    }
    const QStringList& captions = guestFieldCaptions();
    // Input with no rows at all is refused. A header with no data rows succeeds with zero rows and
    // empty output.
    if (table.rows.isEmpty()) {
        result.error =
            QStringLiteral("Die Eingabe ist leer; erwartet wird eine Kopfzeile mit den 16 Spalten.");
        return result;
    }
    // Each caption is trimmed before comparing, so spaces around it are tolerated. Spelling, case
    // and order must match exactly.
    QStringList header = table.rows.first();
    for (QString& h : header)
        h = h.trimmed();
    if (header != captions) {
        result.error = QStringLiteral("Die Kopfzeile passt nicht. Erwartet werden die 16 Spalten: %1")
                           .arg(captions.join(QStringLiteral(", ")));
        return result;
    }

    QString lines;
    // Row 0 is the header. rowLines gives each row's line in the input, and all messages use it.
    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const QStringList& fields = table.rows.at(r);
        const int line = table.rowLines.at(r);
        // A single row with the wrong number of fields stops the whole conversion.
        if (fields.size() != kGuestFieldCount) {
            result.error = QStringLiteral("Zeile %1 hat %2 Felder; erwartet werden %3.")
                               .arg(line)
                               .arg(fields.size())
                               .arg(kGuestFieldCount);
            return result;
        }
        GuestRecord record;
        for (int i = 0; i < kGuestFieldCount; ++i) {
            record[i] = fields.at(i);
            // The check runs on the unescaped value because unstorableCharacters does its own
            // escaping.
            const QString lost = unstorableCharacters(record[i]);
            if (!lost.isEmpty())
                result.warnings.append(
                    QStringLiteral("Zeile %1, Feld \"%2\": die Zeichen \"%3\" werden als \"?\" "
                                   "gespeichert.")
                        .arg(line)
                        .arg(captions.at(i), lost));
        }
        // Escaping comes before the index number is made, so Make_IndexNumber sees the escaped
        // fields.
        Escape_Fields(record);
        if (record[FieldIndex].isEmpty()) {
            record[FieldIndex] = Make_IndexNumber(record);
            result.warnings.append(
                QStringLiteral("Zeile %1: die Index Nummer war leer und wurde aus den Daten "
                               "erzeugt: %2")
                    .arg(line)
                    .arg(record[FieldIndex]));
        }
        const EncodedRecord encoded = Encode_Record(record, accountId, branchKey, today, keys);
        // This is the length of the request that would store this line. Going over the limit only
        // adds a warning; the line is still written.
        const qsizetype target = uploadTargetBytes(accountId, branchKey, encoded.recordLine);
        if (target > qsizetype(kMaxRequestTargetBytes))
            result.warnings.append(QStringLiteral("Zeile %1: der Datensatz ist zu lang für den Datenserver "
                                                  "(Adresse %2 Bytes, höchstens %3); die Konsole kann ihn "
                                                  "nicht speichern.")
                                       .arg(line)
                                       .arg(target)
                                       .arg(kMaxRequestTargetBytes));
        lines += encoded.recordLine;
        lines += QStringLiteral("\r\n");
        ++result.rows;
    }
    result.lines = lines;
    return result;
}

// The key must be exactly 5 UTF-16 units, each an ASCII digit or letter of either case. For
// example, "AB12x" passes, while "AB-12" and "AB12" fail.
QString checkBranchKey(QStringView key) {
    if (key.size() != 5)
        return QStringLiteral("Der Filialschlüssel muss genau 5 Zeichen haben (\"%1\" hat %2).")
            .arg(key.toString())
            .arg(key.size());
    for (QChar c : key) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!ok)
            return QStringLiteral(
                       "Der Filialschlüssel darf nur Buchstaben A-Z und Ziffern enthalten: \"%1\".")
                .arg(key.toString());
    }
    return {};
}

// The ";" is refused because uploadTargetBytes joins the account, branch key and record line with
// ";".
QString checkAccountId(QStringView accountId) {
    if (accountId.isEmpty())
        return QStringLiteral("Die Kontokennung (--account) ist leer.");
    for (QChar c : accountId) {
        if (c.isSpace() || c.unicode() < 0x20 || c == u';')
            return QStringLiteral("Die Kontokennung enthält unzulässige Zeichen: \"%1\".")
                .arg(accountId.toString());
    }
    return {};
}

// The text must be exactly two digits inside the bounds of the two setting enumerators. "95" gives
// 95; "9", "095" and "91" give nothing.
std::optional<int> parseSettingCode(QStringView text) {
    if (text.size() != 2 || !text[0].isDigit() || !text[1].isDigit())
        return std::nullopt;
    const int code = (text[0].unicode() - u'0') * 10 + (text[1].unicode() - u'0');
    if (code < SettingGlobalOasisPassword || code > SettingBranchMenuPassword)
        return std::nullopt;
    return code;
}

// An empty text stands for an unset value and decodes to an empty string. Otherwise the syntax is
// checked first: parts are split at "-", each has 1 to 3 decimal digits and is at most 255, and
// the first part is the code of an ASCII digit character, 48 to 57. "49-200-" and "49-200" pass;
// "-", "49--1" and "47-1" fail. Only then does Decode_Setting run.
std::optional<QString> decodeSettingText(int settingCode, QStringView text) {
    if (text.isEmpty())
        return QString();
    int index = 0;
    const QList<QStringView> parts = text.split(u'-');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView part = parts.at(i);
        if (part.isEmpty()) {
            // An empty part is allowed only as the last part and never as the first, so a lone "-"
            // is refused.
            if (i + 1 == parts.size() && i > 0)
                continue; // the "-" after the last code
            return std::nullopt;
        }
        if (part.size() > 3)
            return std::nullopt;
        int v = 0;
        for (QChar c : part) {
            if (c.unicode() < u'0' || c.unicode() > u'9')
                return std::nullopt;
            v = v * 10 + (c.unicode() - u'0');
        }
        if (v > 255 || (index == 0 && (v < '0' || v > '9')))
            return std::nullopt;
        ++index;
    }
    return Decode_Setting(settingCode, text);
}

} // namespace korvalo::tool
