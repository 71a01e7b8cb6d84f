/*
 * Tests the guest-record codec in both directions. Fields are escaped into storage tokens, each
 * field is scrambled with a key digit, and the fields are joined into a "---"-separated record
 * line. Decoding needs only the account's key digit and returns nothing for a damaged line.
 * Decoded records come back with the German tokens already restored, so a record must be escaped
 * again before it is re-encoded. Setting values have their own encode and decode pair, and a
 * damaged setting reads as non-empty text. The token table is checked for duplicate tokens and for
 * tokens that contain one another.
 */
#include "core/cp1252.h"
#include "core/key_digit_source.h"
#include "records/codec.h"
#include "records/token_table.h"

#include <QSet>
#include <QTest>

using namespace korvalo;

namespace {

// kAccount ends in the digit 1, so accountKeyDigit gives 1 for it, as accountDigit_data shows;
// kBranch and kToday reappear in the status that Encode_Record fills in.
const QString kAccount = QStringLiteral("K4711");
const QString kBranch = QStringLiteral("AB12C");
const QDate kToday(2026, 12, 15);

// Every field is filled with something a test depends on: umlauts and ß for escaping, long free
// text in the phone field, digits inside the block reason, "7xy" for the placeholder rule, and a
// four-part status. The record comes back unescaped; each test escapes it itself when it needs to.
GuestRecord sampleRecord() {
    GuestRecord r;
    r[FieldIndex] = QStringLiteral("MUELLERHANS01061980");
    r[FieldFamilyName] = QStringLiteral("Müller");
    r[FieldFirstNames] = QStringLiteral("Hans Peter");
    r[FieldBirthName] = QStringLiteral("Müller");
    r[FieldNickname] = QStringLiteral("H");
    r[FieldBirthDate] = QStringLiteral("01.06.1980");
    r[FieldBirthplace] = QStringLiteral("Köln");
    r[FieldPostcode] = QStringLiteral("50667");
    r[FieldTown] = QStringLiteral("Köln");
    r[FieldStreet] = QStringLiteral("Hohe Straße");
    r[FieldPhone] = QStringLiteral("0221 123456 / Kaffee schwarz, spielt gern Roulette am Freitag");
    r[FieldHouseNumber] = QStringLiteral("7xy");
    r[FieldDocument] = QStringLiteral("Personalausweis");
    r[FieldChipCard] = QString();
    r[FieldBlockReason] = QStringLiteral("Randale123im123Spielraum");
    r[FieldStatus] = QStringLiteral("01.02.2020;AB12C;2;-");
    return r;
}

// The fields of a record line; none when it is no record.
std::optional<GuestRecord> decodedFields(const QString& line) {
    // Only the account's digit is passed, because every other field carries its own key digit as
    // its first byte.
    const std::optional<DecodedGuest> decoded = Decode_RecordLine(line, accountKeyDigit(kAccount));
    return decoded ? std::optional<GuestRecord>(decoded->record()) : std::nullopt;
}

} // namespace

class TestCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordRoundTrip() {
        GuestRecord record = sampleRecord();
        Escape_Fields(record);
        RandomKeyDigits keys;
        const EncodedRecord encoded = Encode_Record(record, kAccount, kBranch, kToday, keys);
        // The list text is the escaped record joined by joinListLine, so it is built before any
        // scrambling.
        QCOMPARE(encoded.listText, joinListLine(record));
        QVERIFY(encoded.recordLine.startsWith(encoded.encodedIndex + QStringLiteral("---")));
        // Fifteen separators for the sixteen fields; a line with one fewer ("fifteen fields" in
        // damagedLinesGiveNothing_data) does not decode.
        QCOMPARE(encoded.recordLine.count(QStringLiteral("---")), 15);

        const auto fields = decodedFields(encoded.recordLine);
        QVERIFY(fields);
        // Lines read straight from a file's bytes decode alike.
        QCOMPARE(Decode_RecordLine(QByteArrayView(encoded.recordLine.toLatin1()), accountKeyDigit(kAccount)),
                 Decode_RecordLine(encoded.recordLine, accountKeyDigit(kAccount)));
        // The decoded fields equal the unescaped sample because decoding restores the German
        // tokens (ü, ö, ä, ß) and the sample holds no other special letters.
        GuestRecord expected = sampleRecord();
        expected[FieldNickname] = QStringLiteral("H"); // one-letter fields survive
        for (int i = 0; i < kGuestFieldCount; ++i)
            QCOMPARE(fields->at(i), expected.at(i));
    }

    void sameIndexSameCodesOtherFieldsDiffer() {
        GuestRecord a = sampleRecord();
        GuestRecord b = sampleRecord();
        // Different key sequences must change the record line but not the encoded index or the
        // decoded fields.
        SequenceKeyDigits keysA{1, 2, 3, 4, 5, 6, 7, 8, 9};
        SequenceKeyDigits keysB{9, 8, 7, 6, 5, 4, 3, 2, 1};
        const EncodedRecord ea = Encode_Record(a, kAccount, kBranch, kToday, keysA);
        const EncodedRecord eb = Encode_Record(b, kAccount, kBranch, kToday, keysB);
        QCOMPARE(ea.encodedIndex, eb.encodedIndex);
        QVERIFY(ea.recordLine != eb.recordLine);
        QCOMPARE(decodedFields(ea.recordLine), decodedFields(eb.recordLine));

        // Encoding the decoded record again addresses the same stored record.
        GuestRecord again = *decodedFields(ea.recordLine);
        // Escaping is needed again because decoding has already turned tokens such as ue1 back
        // into letters.
        Escape_Fields(again);
        RandomKeyDigits keys;
        QCOMPARE(Encode_Record(again, kAccount, kBranch, kToday, keys).encodedIndex, ea.encodedIndex);
    }

    void emptyStatusGetsTodaysStatus() {
        GuestRecord r = sampleRecord();
        // Encode_Record writes the missing status back into its argument: today's date, the branch
        // and kind 0, joined by ';'.
        r[FieldStatus].clear();
        RandomKeyDigits keys;
        Encode_Record(r, kAccount, kBranch, kToday, keys);
        QCOMPARE(r[FieldStatus], QStringLiteral("15.12.2026;AB12C;0"));
    }

    // With two or more input bytes the scrambled field is three bytes longer, with one byte it is
    // two longer, and an empty field is the key digit alone; for example, "Haus 99" (7) gives 10.
    void fieldLengths_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("scrambledLength");
        QTest::newRow("empty") << QString() << 1;
        QTest::newRow("one character") << QStringLiteral("H") << 3;
        QTest::newRow("two characters") << QStringLiteral("Al") << 5;
        QTest::newRow("digits in tail") << QStringLiteral("Haus 99") << 10;
        QTest::newRow("high bytes") << QStringLiteral("\u00FF\u00FE\u20AC\u00E4") << 7;
        QTest::newRow("long free text") << QString(3000, QChar(0xFF)) << 3003;
    }
    void fieldLengths() {
        QFETCH(QString, plain);
        QFETCH(int, scrambledLength);
        const QByteArray bytes = toCp1252(plain);
        // Several field codes and every key digit 1..9 are tried; the first byte of the output is
        // that digit as a character, and Unscramble_Field reads the key back from it.
        for (int code : {1, 10, 14, 15, 92, 99}) {
            for (int k = 1; k <= 9; ++k) {
                const QByteArray s = Scramble_Field(code, bytes, k);
                QCOMPARE(s.size(), scrambledLength);
                QCOMPARE(s.front(), char('0' + k));
                // value_or turns a failed unscramble into a visible mismatch instead of
                // dereferencing an empty optional.
                QCOMPARE(Unscramble_Field(code, s).value_or("<none>"), bytes);
            }
        }
        // Field 0 keeps no key digit: the account's digit stands in for it.
        for (int digit = 0; digit <= 9; ++digit) {
            // Field 0 stores no leading key digit, so its output is one byte shorter and the digit
            // (0 allowed) must be handed to Unscramble_Field.
            const QByteArray s = Scramble_Field(0, bytes, digit);
            QCOMPARE(s.size(), scrambledLength - 1);
            QCOMPARE(Unscramble_Field(0, s, digit).value_or("<none>"), bytes);
        }
    }

    void accountDigit_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("digit");
        // The digit is the last character of the account when that is a digit, otherwise 0;
        // "K4711" gives 1, "K47A" and the empty account give 0.
        QTest::newRow("last is digit") << QStringLiteral("K4711") << 1;
        QTest::newRow("last is letter") << QStringLiteral("K47A") << 0;
        QTest::newRow("empty") << QString() << 0;
    }
    void accountDigit() {
        QFETCH(QString, account);
        QFETCH(int, digit);
        QCOMPARE(accountKeyDigit(account), digit);
        GuestRecord r = sampleRecord();
        RandomKeyDigits keys;
        const EncodedRecord e = Encode_Record(r, account, kBranch, kToday, keys);
        // A record encoded for the account decodes with that digit alone and gives back the index.
        QCOMPARE(Decode_RecordLine(e.recordLine, digit)->index(), r[FieldIndex]);
    }

    void tokens_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("readBack");
        // Small German letters become a two-letter base plus "1"; capital umlauts are stored as
        // themselves.
        QTest::newRow("german") << QStringLiteral("üöäß") << QStringLiteral("ue1oe1ae1ss1")
                                << QStringLiteral("üöäß");
        QTest::newRow("capital umlauts not escaped")
            << QStringLiteral("ÄÖÜ") << QStringLiteral("ÄÖÜ") << QStringLiteral("ÄÖÜ");
        // Some capitals share the token of their small letter and so read back small, for example
        // Ĝ stored as gg1 and read back as ĝ.
        QTest::newRow("g circumflex both cases")
            << QStringLiteral("\u011C\u011D") << QStringLiteral("gg1gg1") << QStringLiteral("\u011D\u011D");
        QTest::newRow("schwa capital")
            << QStringLiteral("\u018F") << QStringLiteral("ee8") << QStringLiteral("\u018F");
        QTest::newRow("schwa small") << QStringLiteral("\u0259") << QStringLiteral("eey1")
                                     << QStringLiteral("\u0259");
        QTest::newRow("e dot both cases")
            << QStringLiteral("\u0116\u0117") << QStringLiteral("ee5ee5") << QStringLiteral("\u0117\u0117");
        QTest::newRow("s acute never ss7")
            << QStringLiteral("\u015A") << QStringLiteral("ss3") << QStringLiteral("\u015B");
        // Text that happens to match a token is not protected and reads back as the letter.
        QTest::newRow("typed token turns into letter")
            << QStringLiteral("aa1") << QStringLiteral("aa1") << QStringLiteral("\u0101");
        QTest::newRow("e acute is its own code")
            << QStringLiteral("é") << QStringLiteral("é") << QStringLiteral("é");
        // A letter with neither a token nor a Windows-1252 code is stored unchanged but reads back
        // as "?".
        QTest::newRow("outside the table")
            << QStringLiteral("\u0416") << QStringLiteral("\u0416") << QStringLiteral("?");
        QTest::newRow("four-character token")
            << QStringLiteral("\u1EAB") << QStringLiteral("aax1") << QStringLiteral("\u1EAB");
    }
    void tokens() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, readBack);
        GuestRecord r = sampleRecord();
        r[FieldPhone] = typed;
        Escape_Fields(r);
        QCOMPARE(r[FieldPhone], stored);
        RandomKeyDigits keys;
        const EncodedRecord e = Encode_Record(r, kAccount, kBranch, kToday, keys);
        GuestRecord back = *decodedFields(e.recordLine);
        Unescape_Fields(back);
        QCOMPARE(back[FieldPhone], readBack);
    }

    void listLineRestoresOnlyGermanTokens() {
        GuestRecord r = sampleRecord();
        r[FieldFamilyName] = QStringLiteral("Şükrü Öztürk");
        Escape_Fields(r);
        // Ş becomes ss2 and ü becomes ue1; Ö keeps its own code.
        QCOMPARE(r[FieldFamilyName], QStringLiteral("ss2ue1krue1 Öztue1rk"));
        RandomKeyDigits keys;
        const EncodedRecord e = Encode_Record(r, kAccount, kBranch, kToday, keys);
        const GuestRecord listed = *decodedFields(e.recordLine);
        // The decoded record restores only the German tokens, so ss2 stays until Decode_Tokens
        // turns it into ş, small as the shared token gives.
        QCOMPARE(listed[FieldFamilyName], QStringLiteral("ss2ükrü Öztürk"));
        QCOMPARE(Decode_Tokens(listed[FieldFamilyName]), QStringLiteral("şükrü Öztürk"));
    }

    // Any field may hold dashes anywhere, "---" included: the fields come back as
    // they went in, and the list line shows them joined.
    void dashesInFields_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("house number is a dash") << int(FieldHouseNumber) << QStringLiteral("-");
        QTest::newRow("phone is a dash") << int(FieldPhone) << QStringLiteral("-");
        QTest::newRow("phone ends in a dash") << int(FieldPhone) << QStringLiteral("0171-");
        QTest::newRow("street starts with dashes") << int(FieldStreet) << QStringLiteral("--Weg");
        QTest::newRow("three dashes in the name") << int(FieldFamilyName) << QStringLiteral("---");
        QTest::newRow("separator inside a reason") << int(FieldBlockReason) << QStringLiteral("a---b----c");
        QTest::newRow("block without end") << int(FieldStatus) << QStringLiteral("01.02.2020;AB12C;2;-");
        QTest::newRow("document ends in dashes") << int(FieldDocument) << QStringLiteral("Reisepass--");
    }
    void dashesInFields() {
        QFETCH(int, field);
        QFETCH(QString, value);
        GuestRecord plain = sampleRecord();
        plain[FieldNickname] = QStringLiteral("Hi");
        plain[size_t(field)] = value;
        GuestRecord r = plain;
        Escape_Fields(r);
        RandomKeyDigits keys;
        const EncodedRecord e = Encode_Record(r, kAccount, kBranch, kToday, keys);
        const std::optional<DecodedGuest> guest = Decode_RecordLine(e.recordLine, accountKeyDigit(kAccount));
        QVERIFY(guest);
        // The decoded record equals the plain one without Unescape_Fields, and a DecodedGuest
        // built from the plain record compares equal to it too.
        QCOMPARE(guest->record(), plain);
        QCOMPARE(guest->field(field), value);
        QCOMPARE(guest->line(), joinListLine(plain));
        QVERIFY(DecodedGuest(plain) == *guest);
    }

    // A stray character in a code does not lose the guest: each code is the number at
    // its start.
    void strayCharactersInCodes_data() {
        QTest::addColumn<QString>("damaged");
        GuestRecord r = sampleRecord();
        SequenceKeyDigits keys{5};
        const QString good = Encode_Record(r, kAccount, kBranch, kToday, keys).recordLine;
        // secondField is where the second field's codes start, just after the first separator;
        // codeEnd is the dash that ends that field's first code, where the blank or letter is
        // inserted.
        const qsizetype secondField = good.indexOf(QStringLiteral("---")) + 3;
        const qsizetype codeEnd = good.indexOf(u'-', secondField + 1);
        QTest::newRow("trailing blank") << good + u' ';
        QTest::newRow("blank after a code") << QString(good).insert(codeEnd, u' ');
        QTest::newRow("blank before a code") << QString(good).insert(secondField, u' ');
        QTest::newRow("letter after a code") << QString(good).insert(codeEnd, u'x');
        QTest::newRow("carriage return at the end") << good + u'\r';
    }
    void strayCharactersInCodes() {
        QFETCH(QString, damaged);
        GuestRecord r = sampleRecord();
        SequenceKeyDigits keys{5};
        const QString good = Encode_Record(r, kAccount, kBranch, kToday, keys).recordLine;
        const auto fields = decodedFields(damaged);
        QVERIFY(fields);
        // Each damaged line decodes to exactly the fields of the good line, through the string and
        // the byte-view overloads alike.
        QCOMPARE(*fields, *decodedFields(good));
        QCOMPARE(Decode_RecordLine(QByteArrayView(damaged.toLatin1()), accountKeyDigit(kAccount))->record(),
                 *fields);
    }

    void unescapeEmptiesPlaceholders() {
        GuestRecord r;
        // Only a field that is exactly "xy" is emptied by Unescape_Fields; "xyz" and "7xy" stay as
        // they are.
        r[FieldPostcode] = QStringLiteral("xy");
        r[FieldTown] = QStringLiteral("xyz");
        r[FieldHouseNumber] = QStringLiteral("7xy");
        Unescape_Fields(r);
        QCOMPARE(r[FieldPostcode], QString());
        QCOMPARE(r[FieldTown], QStringLiteral("xyz"));
        QCOMPARE(r[FieldHouseNumber], QStringLiteral("7xy"));
    }

    void damagedLinesGiveNothing_data() {
        QTest::addColumn<QString>("line");
        GuestRecord r = sampleRecord();
        RandomKeyDigits keys;
        const QString good = Encode_Record(r, kAccount, kBranch, kToday, keys).recordLine;
        QTest::newRow("error page") << QStringLiteral("<HTML><BODY>404</BODY></HTML>");
        // A '<' anywhere rejects the whole line, so an error page or markup never decodes as a
        // guest.
        QTest::newRow("markup inside") << QString(good).insert(10, u'<');
        QTest::newRow("fifteen fields") << good.left(good.lastIndexOf(QStringLiteral("---")));
        // The last two characters of the second field's first code are replaced by "999", giving a
        // code above 255 that fits no byte.
        QTest::newRow("code above 255") << QString(good).replace(
            good.indexOf(u'-', good.indexOf(QStringLiteral("---")) + 3) - 2, 2, QStringLiteral("999"));
        // Every separator is shortened to two dashes, so no field boundary is left.
        QTest::newRow("double dash") << QString(good).replace(QStringLiteral("---"), QStringLiteral("--"));
        QTest::newRow("four dashes") << QString(good).replace(good.indexOf(QStringLiteral("---")), 3,
                                                              QStringLiteral("----"));
        QTest::newRow("trailing dash") << good + u'-';
        QTest::newRow("empty") << QString();
    }
    void damagedLinesGiveNothing() {
        QFETCH(QString, line);
        QVERIFY(!Decode_RecordLine(line, accountKeyDigit(kAccount)).has_value());
    }

    void settings_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("value");
        QTest::newRow("full password") << int(SettingFullPassword) << QStringLiteral("geheim");
        QTest::newRow("one character") << int(SettingDataPassword) << QStringLiteral("x");
        QTest::newRow("empty") << int(SettingBlocksOnlyPassword) << QString();
        QTest::newRow("umlaut and digits")
            << int(SettingGlobalOasisPassword) << QStringLiteral("Pässwort-2026!");
        QTest::newRow("branch menu") << int(SettingBranchMenuPassword) << QStringLiteral("1234");
    }
    void settings() {
        QFETCH(int, code);
        QFETCH(QString, value);
        RandomKeyDigits keys;
        // The setting text holds only digits and dashes and ends in '-'.
        const QString text = Encode_Setting(code, value, keys);
        QVERIFY(text.endsWith(u'-'));
        for (QChar c : text)
            QVERIFY(c.isDigit() || c == u'-');
        QCOMPARE(Decode_Setting(code, text), value);
        // As the last value of a file line it may carry the line end.
        QCOMPARE(Decode_Setting(code, text + QStringLiteral("\r\n")), value);
    }

    void damagedSettingNeverReadsAsUnset() {
        // Only empty input or a bare line end decodes to an empty value.
        QCOMPARE(Decode_Setting(SettingFullPassword, QString()), QString());
        QCOMPARE(Decode_Setting(SettingFullPassword, QStringLiteral("\r\n")), QString());
        // Malformed text decodes to something non-empty, so damage never looks like an unset
        // password.
        QVERIFY(!Decode_Setting(SettingFullPassword, QStringLiteral("abc")).isEmpty());
        QVERIFY(!Decode_Setting(SettingFullPassword, QStringLiteral("999-")).isEmpty());
    }

    // Tokens must be unique, must end in a digit, and no token may lie inside another, so
    // replacing one token can never match part of a different one.
    void tokenTableIsConsistent() {
        QSet<QString> tokens;
        for (const StorageToken& row : StorageTokenTable()) {
            const QString token = QString::fromLatin1(row.token);
            QVERIFY2(!tokens.contains(token), row.token);
            tokens.insert(token);
            QVERIFY(token.back().isDigit());
        }
        for (const QString& a : tokens) {
            for (const QString& b : tokens)
                QVERIFY2(a == b || !a.contains(b), qPrintable(a + u' ' + b));
        }
    }
};

QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
