// The pure parts of the support programs: CSV, command lines, setting code texts, and
// the index number of a new guest that the demo data and the editor share.

#include "core/clock.h"
#include "core/key_digit_source.h"
#include "records/codec.h"
#include "records/index_number.h"
#include "tools/cli_args.h"
#include "tools/csv.h"
#include "tools/guest_export.h"

#include <QTest>

using namespace korvalo;

using Rows = QList<QStringList>;

// Calls the CSV, argument, index number and setting text functions directly, without starting any
// process.
class TstToolUnits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void csvParse_data();
    void csvParse();
    void csvRoundTrip();
    void arguments_data();
    void arguments();
    void indexNumber_data();
    void indexNumber();
    void settingText_data();
    void settingText();
};

// rowLines gives the text line on which each row starts, counting line breaks inside quotes.
// errorLine gives the line of the first error, or 0 when the text is readable.
void TstToolUnits::csvParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QList<int>>("rowLines");
    QTest::addColumn<int>("errorLine"); // 0: readable

    QTest::newRow("plain rows, CR LF")
        << QStringLiteral("a,b,c\r\n1,2,3\r\n")
        << Rows{{u"a"_qs, u"b"_qs, u"c"_qs}, {u"1"_qs, u"2"_qs, u"3"_qs}} << QList<int>{1, 2} << 0;
    QTest::newRow("LF and no final break")
        << QStringLiteral("a,b\n1,2") << Rows{{u"a"_qs, u"b"_qs}, {u"1"_qs, u"2"_qs}} << QList<int>{1, 2}
        << 0;
    QTest::newRow("comma and doubled quotes in quotes")
        << QStringLiteral("\"x, \"\"y\"\"\",z\r\n") << Rows{{u"x, \"y\""_qs, u"z"_qs}} << QList<int>{1} << 0;
    QTest::newRow("line breaks inside quotes are kept as they are")
        << QStringLiteral("\"a\r\nb\",\"c\nd\"\r\ne,f\r\n")
        << Rows{{u"a\r\nb"_qs, u"c\nd"_qs}, {u"e"_qs, u"f"_qs}} << QList<int>{1, 4} << 0;
    QTest::newRow("empty fields") << QStringLiteral(",,\r\n\"\",x\r\n")
                                  << Rows{{QString(), QString(), QString()}, {QString(), u"x"_qs}}
                                  << QList<int>{1, 2} << 0;
    QTest::newRow("byte order mark and empty lines")
        << (QChar(0xFEFF) + QStringLiteral("Müller,ş\r\n\r\nb\r\n"))
        << Rows{{QStringLiteral("Müller"), QStringLiteral("ş")}, {u"b"_qs}} << QList<int>{1, 3} << 0;
    QTest::newRow("quote never closed") << QStringLiteral("h\r\na,\"b\r\nc") << Rows{} << QList<int>{} << 2;
    QTest::newRow("quote inside an unquoted field")
        << QStringLiteral("a,b\"c\r\n") << Rows{} << QList<int>{} << 1;
    QTest::newRow("text after the closing quote")
        << QStringLiteral("\"a\nb\",c\n\"d\"x,y\n") << Rows{} << QList<int>{} << 3;
}

void TstToolUnits::csvParse() {
    QFETCH(QString, text);
    QFETCH(Rows, rows);
    QFETCH(QList<int>, rowLines);
    QFETCH(int, errorLine);
    const csv::Table table = csv::parse(text);
    QCOMPARE(table.errorLine, errorLine);
    QCOMPARE(table.ok(), errorLine == 0);
    QCOMPARE(table.rows, rows);
    QCOMPARE(table.rowLines, rowLines);
}

// formatRow followed by parse must return every field unchanged: blanks, empty fields, commas,
// quotes, CR LF and LF alone.
void TstToolUnits::csvRoundTrip() {
    const Rows rows = {
        {u"plain"_qs, QString(), u" blanks "_qs, u"a,b"_qs},
        {u"\"quoted\""_qs, u"two\r\nlines"_qs, u"lf\nonly"_qs, QStringLiteral("Kılıç ł ő ə")},
        {u","_qs, u"\""_qs, u"\r\n"_qs, u"x"_qs},
    };
    QString text;
    for (const QStringList& row : rows)
        text += csv::formatRow(row);
    QVERIFY(!text.contains(u"plain,,\" blanks \""_qs)); // blanks alone need no quotes
    const csv::Table table = csv::parse(text);
    QVERIFY2(table.ok(), qPrintable(table.error));
    QCOMPARE(table.rows, rows);
}

// cli::parse is called with "account" as an option that takes a value and "force" as a flag; each
// row gives the expected results or a part of the error text.
void TstToolUnits::arguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("positional");
    QTest::addColumn<QString>("account"); // value of --account
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QString>("error"); // part of the error text, empty: none

    QTest::newRow("command and option")
        << QStringList{u"decode"_qs, u"--account"_qs, u"K4711"_qs} << QStringList{u"decode"_qs} << u"K4711"_qs
        << QStringList{} << QString();
    // Only the first '=' separates name from value, so the value is "K1=2".
    QTest::newRow("option with =") << QStringList{u"--account=K1=2"_qs, u"encode"_qs}
                                   << QStringList{u"encode"_qs} << u"K1=2"_qs << QStringList{} << QString();
    QTest::newRow("flag") << QStringList{u"--force"_qs} << QStringList{} << QString()
                          << QStringList{u"force"_qs} << QString();
    // Everything after "--" is positional, even text that looks like an option.
    QTest::newRow("-- ends the options")
        << QStringList{u"x"_qs, u"--"_qs, u"--account"_qs} << QStringList{u"x"_qs, u"--account"_qs}
        << QString() << QStringList{} << QString();
    QTest::newRow("value missing") << QStringList{u"decode"_qs, u"--account"_qs} << QStringList{} << QString()
                                   << QStringList{} << u"braucht einen Wert"_qs;
    QTest::newRow("unknown option") << QStringList{u"--acount"_qs, u"K1"_qs} << QStringList{} << QString()
                                    << QStringList{} << u"Unbekannte Option --acount"_qs;
    // The same option given twice is an error, even when the two forms differ.
    QTest::newRow("given twice") << QStringList{u"--account"_qs, u"a"_qs, u"--account=b"_qs} << QStringList{}
                                 << QString() << QStringList{} << u"mehrfach"_qs;
    QTest::newRow("flag with a value") << QStringList{u"--force=1"_qs} << QStringList{} << QString()
                                       << QStringList{} << u"nimmt keinen Wert"_qs;
}

void TstToolUnits::arguments() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, positional);
    QFETCH(QString, account);
    QFETCH(QStringList, flags);
    QFETCH(QString, error);
    const cli::Arguments parsed = cli::parse(args, {u"account"_qs}, {u"force"_qs});
    // When an error is expected, only its message is checked.
    if (!error.isEmpty()) {
        QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
        return;
    }
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QCOMPARE(parsed.positional, positional);
    QCOMPARE(parsed.value(u"account"_qs), account);
    QCOMPARE(parsed.flags, flags);
}

void TstToolUnits::indexNumber_data() {
    QTest::addColumn<QStringList>("fields"); // fields 1 to 9 after the escape
    QTest::addColumn<QString>("index");

    // Trace of "every part": H (first letter of field 2), M (first letter of field 1), Mr, Hs and
    // Mr (first and last letters of fields 1, 2 and 3), 01061980 (field 5), Dd (field 6), 45
    // (first and last digit of 44135), Dd (field 8), He (field 9). Field 4 leaves no trace in the
    // result.
    QTest::newRow("every part") << QStringList{u"Mue1ller"_qs, u"Hans"_qs,       u"Mue1ller"_qs,
                                               u"Hansi"_qs,    u"01.06.1980"_qs, u"Dortmund"_qs,
                                               u"44135"_qs,    u"Dortmund"_qs,   u"Hauptstrasse"_qs}
                                << u"HMMrHsMr01061980Dd45DdHe"_qs;
    QTest::newRow("empty fields give nothing")
        << QStringList{u"Mue1ller"_qs, u"Hans"_qs, QString(), QString(), u"01.06.1980"_qs,
                       u"Dortmund"_qs, QString(),  QString(), QString()}
        << u"HMMrHs01061980Dd"_qs;
    // A one-character field gives that character twice: "A" becomes "AA", "X" becomes "XX".
    QTest::newRow("one character counts as first and last")
        << QStringList{u"Ox"_qs, u"A"_qs,    u"Ox"_qs, QString(), u"1965"_qs,
                       u"X"_qs,  u"1234"_qs, u"Y"_qs,  u"Z"_qs}
        << u"AOOxAAOx1965XX14YYZZ"_qs;
    // Dots are removed from the built result: "A." gives "A" and not "AA", "Str." gives "S", and
    // the date loses its dots.
    QTest::newRow("every dot removed")
        << QStringList{u"Ss2ahin"_qs,     u"A."_qs,    u"Ss2ahin"_qs,     QString(), u"02.03.1970"_qs,
                       u"St. Ingbert"_qs, u"66386"_qs, u"St. Ingbert"_qs, u"Str."_qs}
        << u"ASSnASn02031970St66StS"_qs;
    // The first and last characters are taken as whole code points, so each emoji stays a full
    // surrogate pair.
    QTest::newRow("a character outside the BMP stays whole") << QStringList{QStringLiteral("😀x😀"),
                                                                            u"Jo"_qs,
                                                                            QString(),
                                                                            QString(),
                                                                            u"1970"_qs,
                                                                            QString(),
                                                                            QString(),
                                                                            QString(),
                                                                            QString()}
                                                             << QStringLiteral("J😀😀😀Jo1970");
}

void TstToolUnits::indexNumber() {
    QFETCH(QStringList, fields);
    QFETCH(QString, index);
    GuestRecord record;
    // Field 0 is the index itself, so the nine given fields go to positions 1 to 9.
    for (int i = 0; i < fields.size(); ++i)
        record[i + 1] = fields.at(i);
    // Filled only to show that phone and status do not change the index.
    record[FieldPhone] = u"ignored"_qs;
    record[FieldStatus] = u"01.01.2020;AB12C;0"_qs;
    QCOMPARE(Make_IndexNumber(record), index);
}

void TstToolUnits::settingText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("value");

    // keys is passed to Encode_Setting, which uses it when writing the code; this gives a text in
    // the form the console produces.
    SequenceKeyDigits keys{3};
    const QString encoded = Encode_Setting(SettingBranchMenuPassword, u"Geheim, 1ä"_qs, keys);
    QTest::newRow("written by the console") << encoded << true << QStringLiteral("Geheim, 1ä");
    // The trailing dash may be left out.
    QTest::newRow("without the last -") << encoded.chopped(1) << true << QStringLiteral("Geheim, 1ä");
    // An empty text counts as valid and means the setting is not set.
    QTest::newRow("empty: not set") << QString() << true << QString();
    QTest::newRow("letters") << u"hallo"_qs << false << QString();
    QTest::newRow("code above 255") << u"51-300-"_qs << false << QString();
    // The first code has to be a key digit, and 65 is not accepted as one.
    QTest::newRow("first code no key digit") << u"65-66-"_qs << false << QString();
    // Two dashes in a row leave an empty part, which makes the text invalid.
    QTest::newRow("empty part") << u"51--66-"_qs << false << QString();
    QTest::newRow("only a dash") << u"-"_qs << false << QString();
}

void TstToolUnits::settingText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, value);
    // decodeSettingText returns no value for an invalid text, so has_value() alone tells whether
    // the text was accepted.
    const std::optional<QString> decoded = tool::decodeSettingText(SettingBranchMenuPassword, text);
    QCOMPARE(decoded.has_value(), valid);
    if (valid)
        QCOMPARE(*decoded, value);
}

QTEST_APPLESS_MAIN(TstToolUnits)
#include "tst_tool_units.moc"
