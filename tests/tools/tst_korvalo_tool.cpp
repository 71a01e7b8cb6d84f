// korvalo_tool run as a process: guest data to CSV and back, setting values, and the
// refusal of bad input.

#include "core/cp1252.h"
#include "core/server_limits.h"
#include "records/codec.h"
#include "records/index_number.h"
#include "tests/tools/program_runner.h"
#include "tools/csv.h"
#include "tools/guest_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace korvalo;
using test::runProgram;

using Rows = QList<QStringList>;

namespace {

// Program name passed to runProgram; every test here starts korvalo_tool as a separate process and
// checks only its exit code, standard output and standard error.
const QString kTool = QStringLiteral("korvalo_tool");

// Builds the text that encode reads on standard input: the caption row from guestFieldCaptions,
// then each row, all as CSV and UTF-8, so a test only has to supply the data rows.
QByteArray csvOf(const Rows& rows) {
    QString text = csv::formatRow(tool::guestFieldCaptions());
    for (const QStringList& row : rows)
        text += csv::formatRow(row);
    return text.toUtf8();
}

// Returns one guest row of 16 fields: the index, 14 fixed fields and the status. The fixed fields
// hold non-ASCII letters, commas, quotes and a CR LF inside the phone field, so both CSV quoting
// and the encoding are exercised in every round trip; badInput_data removes or adds one field to
// get 15 or 17.
QStringList guest(const QString& index, const QString& status) {
    return {index,
            QStringLiteral("Kılıçdaroğlu-Lüdenscheidt"),
            QStringLiteral("Hans \"Hansi\" Peter"),
            QStringLiteral("Dvořák"),
            QStringLiteral("Der, Lange"),
            QStringLiteral("01.06.1980"),
            QStringLiteral("Wrocław"),
            QStringLiteral("44135"),
            QStringLiteral("Düsseldorf"),
            QStringLiteral("Hauptstraße"),
            QStringLiteral("0171 1234567\r\nKaffee, schwarz; \"ohne\" Zucker"),
            QStringLiteral("12a"),
            QStringLiteral("Führerschein"),
            QStringLiteral("04A1B2C3D4"),
            QStringLiteral("Spieler123wünscht123Sperre"),
            status};
}

} // namespace

// Each private slot is one QTest case; the _data slots supply the table rows that QTest feeds to
// the slot of the same name without the suffix.
class TstKorvaloTool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodeThenDecodeGivesTheFields();
    void decodeCountsUnreadableLines();
    void encodeWarnsAboutRecordsTooLongForTheServer();
    void settingsRoundTrip();
    void badInput_data();
    void badInput();
    void updateKeysAndPackages();
};

// Three rows go through encode and back through decode with the same account: one with a quoted
// index holding a comma and a full status, one with an empty status and one with an empty index.
// The decoded rows must equal the input, except for the two fields the tool fills in.
void TstKorvaloTool::encodeThenDecodeGivesTheFields() {
    QStringList other = guest(u"IDX2"_qs, QString()); // empty status: today's status
    // Names from further alphabets, so more than one set of non-ASCII letters passes through the
    // codec.
    other[1] = QStringLiteral("Məmmədov");
    other[2] = QStringLiteral("Ayşe Ähnlich José");
    other[6] = QStringLiteral("Szőke, Nguyễn");
    // Empty index: encode has to build one itself and say so on standard error.
    QStringList noIndex = guest(QString(), u"03.04.2021;XY9Z1;5;31.12.2026"_qs);
    noIndex[14] = QStringLiteral("Spielpause123-123selbst123ausgesprochen");
    const Rows input = {guest(u"IDX1\"quoted\",comma"_qs, u"01.02.2020;AB12C;3;-"_qs), other, noIndex};

    // --today fixes the date, so the status that encode writes for the empty-status row is known
    // in advance (01.02.2026 below).
    const test::ProgramResult encoded = runProgram(kTool,
                                                   {u"encode"_qs, u"--account"_qs, u"K4711"_qs, u"--key"_qs,
                                                    u"AB12C"_qs, u"--today"_qs, u"01.02.2026"_qs},
                                                   csvOf(input));
    QVERIFY2(encoded.finished && encoded.exitCode == 0, encoded.err.constData());
    // Splitting on LF gives one more piece than there are lines: three lines that each end with CR
    // LF give four pieces, the last one empty.
    const QList<QByteArray> lines = encoded.out.split('\n');
    QCOMPARE(lines.size(), 4); // three lines, each ending with CR LF
    for (int i = 0; i < 3; ++i) {
        QVERIFY(lines.at(i).endsWith('\r'));
        // With 16 fields per record, 15 separators are expected, one between each pair of
        // neighbouring fields.
        QCOMPARE(lines.at(i).count("---"), 15);
        // chopped(1) drops the trailing CR; what remains may hold only digits and dashes.
        for (char c : lines.at(i).chopped(1))
            QVERIFY2((c >= '0' && c <= '9') || c == '-', lines.at(i).constData());
    }
    QVERIFY2(encoded.err.contains("Index Nummer war leer"), encoded.err.constData());

    const test::ProgramResult decoded =
        runProgram(kTool, {u"decode"_qs, u"--account"_qs, u"K4711"_qs}, encoded.out);
    QVERIFY2(decoded.finished && decoded.exitCode == 0, decoded.err.constData());
    // A clean decode writes nothing at all to standard error.
    QVERIFY(decoded.err.isEmpty());
    const csv::Table table = csv::parse(QString::fromUtf8(decoded.out));
    QVERIFY2(table.ok(), qPrintable(table.error));
    // The caption row plus the three guests.
    QCOMPARE(table.rows.size(), 4);
    QCOMPARE(table.rows.at(0), tool::guestFieldCaptions());

    Rows expected = input;
    // The empty status comes back as the --today date, the --key value and 0.
    expected[1][FieldStatus] = u"01.02.2026;AB12C;0"_qs;
    // The test predicts the index that encode makes by running the same two library steps on the
    // noIndex fields: Escape_Fields first, then Make_IndexNumber.
    GuestRecord escaped;
    for (int i = 0; i < kGuestFieldCount; ++i)
        escaped[i] = noIndex.at(i);
    Escape_Fields(escaped);
    expected[2][FieldIndex] = Make_IndexNumber(escaped);
    // Pins the exact value, so a change in Escape_Fields or Make_IndexNumber fails here too, and
    // not only when tool and test disagree.
    QCOMPARE(expected[2][FieldIndex], u"HKKtHrDk01061980Ww45DfHe"_qs);
    QCOMPARE(table.rows.mid(1), expected);
}

// Two good records are mixed with bad lines. Decode must keep the good rows, name each unreadable
// line by its number and end with exit code 3.
void TstKorvaloTool::decodeCountsUnreadableLines() {
    const test::ProgramResult encoded = runProgram(
        kTool, {u"encode"_qs, u"--account"_qs, u"K4711"_qs, u"--key"_qs, u"AB12C"_qs},
        csvOf({guest(u"A1"_qs, u"01.02.2020;AB12C;0"_qs), guest(u"A2"_qs, u"01.02.2020;AB12C;0"_qs)}));
    QCOMPARE(encoded.exitCode, 0);
    const QList<QByteArray> lines = encoded.out.split('\n');
    // Line 2 is an error page, line 4 is cut short, line 5 is empty, line 6 has a code above 255.
    QByteArray damaged = lines.at(1);
    damaged.replace("---", "---999-");
    const QByteArray data = lines.at(0) + "\n<HTML><BODY>404</BODY></HTML>\r\n" + lines.at(1) +
                            "\n1-2-3\r\n\r\n" + damaged + "\n";
    const test::ProgramResult decoded = runProgram(kTool, {u"decode"_qs, u"--account"_qs, u"K4711"_qs}, data);
    QVERIFY(decoded.finished);
    // Exit code 3 means some lines were decoded and others were not; it differs from 1 and 2,
    // which badInput uses for input and usage errors.
    QCOMPARE(decoded.exitCode, 3);
    QVERIFY2(decoded.err.contains("3 Zeilen konnten nicht gelesen werden (Zeilen 2, 4, 6)"),
             decoded.err.constData());
    const csv::Table table = csv::parse(QString::fromUtf8(decoded.out));
    // The caption row plus A1 and A2; the damaged copy of A2 gives no row.
    QCOMPARE(table.rows.size(), 3);
    QCOMPARE(table.rows.at(1).at(0), u"A1"_qs);
    QCOMPARE(table.rows.at(2).at(0), u"A2"_qs);
}

void TstKorvaloTool::encodeWarnsAboutRecordsTooLongForTheServer() {
    QStringList fits = guest(u"A1"_qs, u"01.02.2020;AB12C;0"_qs);
    QStringList tooLong = guest(u"A2"_qs, u"01.02.2020;AB12C;0"_qs);
    // 2500 characters in the phone field push the encoded line past kMaxRequestTargetBytes once it
    // is put into an upload target.
    tooLong[FieldPhone] = QString(2500, u'x');
    const test::ProgramResult encoded =
        runProgram(kTool, {u"encode"_qs, u"--account"_qs, u"K4711"_qs, u"--key"_qs, u"AB12C"_qs},
                   csvOf({fits, tooLong}));
    QCOMPARE(encoded.exitCode, 0);
    QCOMPARE(encoded.out.count('\n'), 2); // both lines are written; the long one is named
    // Exactly one warning, so the row that fits is not named.
    QCOMPARE(encoded.err.count("der Datensatz ist zu lang"), 1);
    const QList<QByteArray> lines = encoded.out.split('\n');
    // Checks that the tool's warning agrees with uploadTargetBytes for the same account and key:
    // the first line stays within the limit and the second goes over it. trimmed() removes the CR.
    QVERIFY(tool::uploadTargetBytes(u"K4711", u"AB12C", QString::fromLatin1(lines.at(0).trimmed())) <=
            qsizetype(kMaxRequestTargetBytes));
    QVERIFY(tool::uploadTargetBytes(u"K4711", u"AB12C", QString::fromLatin1(lines.at(1).trimmed())) >
            qsizetype(kMaxRequestTargetBytes));
}

// encode-setting and decode-setting must give back the value unchanged, including a comma, an
// umlaut and a euro sign; decode-setting ends its output with a newline.
void TstKorvaloTool::settingsRoundTrip() {
    // The value as an argument and, for passwords, from the standard input.
    const QString value = QStringLiteral("Geheim, 1ä €");
    const test::ProgramResult fromArg = runProgram(kTool, {u"encode-setting"_qs, u"99"_qs, value});
    QCOMPARE(fromArg.exitCode, 0);
    const QString code = QString::fromUtf8(fromArg.out).trimmed();
    // Setting codes end with a dash, as in the "51-" texts used in badInput_data.
    QVERIFY(code.endsWith(u'-'));
    const test::ProgramResult back = runProgram(kTool, {u"decode-setting"_qs, u"99"_qs, code});
    QCOMPARE(back.exitCode, 0);
    QCOMPARE(QString::fromUtf8(back.out), value + u'\n');

    const test::ProgramResult fromInput =
        runProgram(kTool, {u"encode-setting"_qs, u"96"_qs}, QStringLiteral("Passwort ß\r\nrest").toUtf8());
    QCOMPARE(fromInput.exitCode, 0);
    const QString code96 = QString::fromUtf8(fromInput.out).trimmed();
    // Decoded in-process; the test expects the tool's number 96 to be read back as
    // SettingFullPassword.
    QCOMPARE(Decode_Setting(SettingFullPassword, code96), QStringLiteral("Passwort ß"));
}

// Each row gives the arguments, the standard input, the expected exit code and a part of the error
// text. Exit code 2 is used for command-line errors such as a missing option or a bad key. Exit
// code 1 is used for bad input data or unreadable files, where the command line itself was
// accepted.
void TstKorvaloTool::badInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // A valid encode command line, reused by the rows that test the CSV input.
    const QStringList encode = {u"encode"_qs, u"--account"_qs, u"K4711"_qs, u"--key"_qs, u"AB12C"_qs};
    const QByteArray header = csv::formatRow(tool::guestFieldCaptions()).toUtf8();
    // A full 16-field row, the base for the 15- and 17-field cases.
    QStringList row = guest(u"I1"_qs, QString());

    QTest::newRow("no command") << QStringList{} << QByteArray() << 2 << u"Es fehlt der Befehl"_qs;
    QTest::newRow("unknown command") << QStringList{u"export"_qs} << QByteArray() << 2
                                     << u"Unbekannter Befehl"_qs;
    QTest::newRow("unknown option") << QStringList{u"decode"_qs, u"--acount"_qs, u"K4711"_qs} << QByteArray()
                                    << 2 << u"Unbekannte Option --acount"_qs;
    QTest::newRow("option the command does not take")
        << QStringList{u"decode"_qs, u"--account"_qs, u"K4711"_qs, u"--key"_qs, u"AB12C"_qs} << QByteArray()
        << 2 << u"nimmt die Option --key nicht"_qs;
    QTest::newRow("decode without account")
        << QStringList{u"decode"_qs} << QByteArray() << 2 << u"--account fehlt"_qs;
    QTest::newRow("option without value")
        << QStringList{u"decode"_qs, u"--account"_qs} << QByteArray() << 2 << u"braucht einen Wert"_qs;
    QTest::newRow("encode without key")
        << QStringList{u"encode"_qs, u"--account"_qs, u"K4711"_qs} << QByteArray() << 2 << u"--key fehlt"_qs;
    QTest::newRow("key of 4 characters")
        << QStringList{u"encode"_qs, u"--account"_qs, u"K4711"_qs, u"--key"_qs, u"AB12"_qs} << QByteArray()
        << 2 << u"genau 5 Zeichen"_qs;
    QTest::newRow("key of 6 characters")
        << QStringList{u"encode"_qs, u"--account"_qs, u"K4711"_qs, u"--key"_qs, u"AB12CD"_qs} << QByteArray()
        << 2 << u"genau 5 Zeichen"_qs;
    QTest::newRow("key with a separator")
        << QStringList{u"encode"_qs, u"--account"_qs, u"K4711"_qs, u"--key"_qs, u"AB;2C"_qs} << QByteArray()
        << 2 << u"nur Buchstaben"_qs;
    // 31.02.2026 is not a real day, so --today is refused.
    QTest::newRow("no such day") << (encode + QStringList{u"--today"_qs, u"31.02.2026"_qs}) << QByteArray()
                                 << 2 << u"--today"_qs;
    QTest::newRow("empty input") << encode << QByteArray() << 1 << u"leer"_qs;
    QTest::newRow("other header") << encode << QByteArray("Name,Vorname\r\nA,B\r\n") << 1 << u"Kopfzeile"_qs;
    QStringList shortRow = row;
    shortRow.removeLast();
    QTest::newRow("15 fields") << encode << (header + csv::formatRow(shortRow).toUtf8()) << 1
                               << u"Zeile 2 hat 15 Felder; erwartet werden 16."_qs;
    QTest::newRow("17 fields") << encode << (header + csv::formatRow(row + QStringList{u"x"_qs}).toUtf8())
                               << 1 << u"Zeile 2 hat 17 Felder"_qs;
    QTest::newRow("quote never closed")
        << encode << (header + "\"I1,Name\r\n") << 1 << u"CSV-Fehler in Zeile 2"_qs;
    QTest::newRow("quote inside a field")
        << encode << (header + "I1,Na\"me\r\n") << 1 << u"CSV-Fehler in Zeile 2"_qs;
    // The same row converted to Windows-1252, so its non-ASCII letters are no longer valid UTF-8.
    QTest::newRow("not UTF-8") << encode << (header + toCp1252(csv::formatRow(row))) << 1 << u"kein UTF-8"_qs;
    // Only setting numbers 92 to 99 are accepted; 91, 100 and "9a" all get the same message.
    QTest::newRow("setting code 91") << QStringList{u"decode-setting"_qs, u"91"_qs, u"51-"_qs} << QByteArray()
                                     << 2 << u"92 bis 99"_qs;
    QTest::newRow("setting code 100")
        << QStringList{u"encode-setting"_qs, u"100"_qs, u"x"_qs} << QByteArray() << 2 << u"92 bis 99"_qs;
    QTest::newRow("setting code no number")
        << QStringList{u"decode-setting"_qs, u"9a"_qs, u"51-"_qs} << QByteArray() << 2 << u"92 bis 99"_qs;
    QTest::newRow("setting text missing")
        << QStringList{u"decode-setting"_qs, u"99"_qs} << QByteArray() << 2 << u"CODE und TEXT"_qs;
    // The arguments are well formed, but the text is not a setting code, so this is exit code 1
    // rather than 2.
    QTest::newRow("no setting code text") << QStringList{u"decode-setting"_qs, u"99"_qs, u"hallo"_qs}
                                          << QByteArray() << 1 << u"kein Einstellungscode"_qs;
    // Standard input holding only a line break gives an empty value, which is refused.
    QTest::newRow("empty value") << QStringList{u"encode-setting"_qs, u"96"_qs} << QByteArray("\r\n") << 1
                                 << u"Der Wert ist leer"_qs;
    QTest::newRow("keygen without folder")
        << QStringList{u"keygen"_qs} << QByteArray() << 2 << u"--out fehlt"_qs;
    QTest::newRow("pack without tag") << QStringList{u"pack-update"_qs, u"--secret-key"_qs, u"k"_qs, u"a"_qs}
                                      << QByteArray() << 2 << u"--tag fehlt"_qs;
    QTest::newRow("pack with a tag that is a path")
        << QStringList{u"pack-update"_qs, u"--tag"_qs, u"../x"_qs, u"--secret-key"_qs, u"k"_qs, u"a"_qs}
        << QByteArray() << 2 << u"kein zulässiges Kennzeichen"_qs;
    QTest::newRow("pack without files")
        << QStringList{u"pack-update"_qs, u"--tag"_qs, u"M422UP"_qs, u"--secret-key"_qs, u"k"_qs}
        << QByteArray() << 2 << u"Es fehlen die Dateien"_qs;
    QTest::newRow("verify without key")
        << QStringList{u"verify-update"_qs, u"p.exe"_qs} << QByteArray() << 2 << u"--public-key fehlt"_qs;
    QTest::newRow("verify with a missing key file")
        << QStringList{u"verify-update"_qs, u"--public-key"_qs, u"/nonexistent/update.pub"_qs, u"p.exe"_qs}
        << QByteArray() << 1 << u"kann nicht gelesen werden"_qs;
    // These characters have no Windows-1252 form, so the value cannot be stored.
    QTest::newRow("value Windows-1252 cannot hold")
        << QStringList{u"encode-setting"_qs, u"99"_qs, QStringLiteral("漢字")} << QByteArray() << 1
        << u"nicht gespeichert werden"_qs;
}

// keygen, pack-update and verify-update together: a package verifies with its own
// key only; keys are never overwritten; the secret key is the owner's alone.
void TstKorvaloTool::updateKeysAndPackages() {
    // All keys and packages go into this folder, which is removed when the test ends.
    QTemporaryDir dir;
    const QString keys = dir.filePath(u"keys"_qs);
    test::ProgramResult r = runProgram(kTool, {u"keygen"_qs, u"--out"_qs, keys});
    QCOMPARE(r.exitCode, 0);
    // Every group and other permission bit. The secret key must have none of them set, while the
    // public key must be readable by others.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFileInfo(keys + u"/update.key"_qs).permissions() & others, QFileDevice::Permissions());
    QVERIFY(QFileInfo(keys + u"/update.pub"_qs).permissions() & QFileDevice::ReadOther);
    const QByteArray publicKey = [&] {
        QFile f(keys + u"/update.pub"_qs);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QCOMPARE(publicKey.size(), 65);
    // A second keygen into the same folder fails, and the public key must stay byte for byte as it
    // was (checked below).
    r = runProgram(kTool, {u"keygen"_qs, u"--out"_qs, keys});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("nie überschrieben"));
    QFile f(keys + u"/update.pub"_qs);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), publicKey);

    // Two files of 6 bytes each. The runner is named korvalo_update and marked executable, so that
    // verify-update reports it as "ausführbar".
    const QString runner = dir.filePath(u"korvalo_update"_qs);
    const QString readme = dir.filePath(u"Liesmich.txt"_qs);
    for (const QString& file : {runner, readme}) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("inhalt");
    }
    QVERIFY(QFile::setPermissions(runner, QFile::permissions(runner) | QFileDevice::ExeOwner));
    const QString secret = keys + u"/update.key"_qs;
    // Without --out the package is TAG.exe in the current folder.
    const QString before = QDir::currentPath();
    // The current folder is switched back straight after the run, before any check, so that a
    // failing QCOMPARE cannot leave later tests in the temporary folder.
    QVERIFY(QDir::setCurrent(dir.path()));
    r = runProgram(
        kTool, {u"pack-update"_qs, u"--tag"_qs, u"M422UP"_qs, u"--secret-key"_qs, secret, runner, readme});
    QDir::setCurrent(before);
    QCOMPARE(r.exitCode, 0);
    const QString package = dir.filePath(u"M422UP.exe"_qs);
    QVERIFY(QFileInfo::exists(package));

    // verify-update lists each packed file with its size, and marks the executable one.
    r = runProgram(kTool, {u"verify-update"_qs, u"--public-key"_qs, keys + u"/update.pub"_qs, package});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("korvalo_update (6 Bytes, ausführbar)"), r.out.constData());
    QVERIFY(r.out.contains("Liesmich.txt (6 Bytes)"));
    // The package was made for M422UP, so verifying it against --tag M423UP must fail.
    r = runProgram(kTool, {u"verify-update"_qs, u"--public-key"_qs, keys + u"/update.pub"_qs, u"--tag"_qs,
                           u"M423UP"_qs, package});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("nicht für M423UP"));

    // A second key pair, whose public key does not match the package's signature.
    const QString otherKeys = dir.filePath(u"other"_qs);
    QCOMPARE(runProgram(kTool, {u"keygen"_qs, u"--out"_qs, otherKeys}).exitCode, 0);
    r = runProgram(kTool, {u"verify-update"_qs, u"--public-key"_qs, otherKeys + u"/update.pub"_qs, package});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("Signatur"), r.err.constData());
    // The public key is no secret key.
    r = runProgram(kTool, {u"pack-update"_qs, u"--tag"_qs, u"M422UP"_qs, u"--secret-key"_qs,
                           keys + u"/update.pub"_qs, u"--out"_qs, dir.filePath(u"x.exe"_qs), runner});
    QCOMPARE(r.exitCode, 1);
    // Without the runner a package could never install itself.
    r = runProgram(kTool, {u"pack-update"_qs, u"--tag"_qs, u"M422UP"_qs, u"--secret-key"_qs, secret,
                           u"--out"_qs, dir.filePath(u"x.exe"_qs), readme});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("korvalo_update"));
    // A pack that fails leaves no output file behind.
    QVERIFY(!QFileInfo::exists(dir.filePath(u"x.exe"_qs)));
}

// Every refused run must end, return the expected exit code, write nothing to standard output and
// name the problem on standard error.
void TstKorvaloTool::badInput() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const test::ProgramResult result = runProgram(kTool, args, input);
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY(result.out.isEmpty());
    QVERIFY2(QString::fromUtf8(result.err).contains(message), result.err.constData());
}

QTEST_GUILESS_MAIN(TstKorvaloTool)
#include "tst_korvalo_tool.moc"
