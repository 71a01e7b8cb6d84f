// Branch list entries, the list order, reading and decoding a branch's guest file,
// display texts, result entries and the block test of the lists.

#include "core/clock.h"
#include "core/cp1252.h"
#include "core/key_digit_source.h"
#include "records/branch_registry.h"
#include "records/codec.h"
#include "records/guest_list.h"
#include "records/record_status.h"
#include "testkit/guest_fixture.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace korvalo;

namespace {

const QString kAccount = QStringLiteral("K4711");
// Every block end in the status rows is judged against this fixed day, so 14.12.2026 has already
// passed, while 15.12.2026 and 16.12.2026 still count as in force.
const QDate kToday(2026, 12, 15);

// Reads the literal as UTF-8, so umlauts and accents written in the source arrive as their letters
// and not as single bytes.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QStringList list(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        out << s(item);
    return out;
}

// Only index, names, birth date, town and status vary. The birth name repeats the family name, the
// town doubles as birthplace, and postcode, street and house number are fixed, so two guests
// differ only in what a test passes.
GuestRecord guest(const QString& index, const QString& family, const QString& first, const QString& birth,
                  const QString& town, const QString& status) {
    return test::makeGuest({.index = index,
                            .family = family,
                            .first = first,
                            .birthName = family,
                            .birthDate = birth,
                            .birthplace = town,
                            .postcode = QStringLiteral("06108"),
                            .town = town,
                            .street = QStringLiteral("Marktplatz"),
                            .houseNumber = QStringLiteral("12"),
                            .status = status});
}

// A fresh key source is built on every call, so each call starts from the same digits and the same
// record always yields the same line. That is why duplicated guests further down give
// byte-identical lines. Only the line text of the encoder's result is used.
QString recordLine(GuestRecord record) {
    SequenceKeyDigits keys{3, 7, 1, 9, 4};
    return Encode_Record(record, kAccount, u"AB12C", kToday, keys).recordLine;
}

} // namespace

class TestGuestList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The length limit is counted on the raw text. For example, "ab%20cd%20e" has 11 raw
    // characters and is kept, although it decodes to the 7 characters "ab cd e". Unlike
    // readRawLines, the error page row shows that markup does not stop this list: only its one
    // long line survives, because "<BODY>" and "</HTML>" are under 11 characters.
    void branchListEntries_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("blanks come back, CR LF") << s("12345---Neustadt%20Halle%202---AB12C---01.02.2020\r\n")
                                                 << list({"12345---Neustadt Halle 2---AB12C---01.02.2020"});
        QTest::newRow("10 characters are no entry, 11 are")
            << s("1234567890\r\n12345678901\r\n") << list({"12345678901"});
        QTest::newRow("length counted before the blanks") << s("ab%20cd%20e\r\n") << list({"ab cd e"});
        // "Berlin Mitte" comes before "berlin" because case is ignored first. After "berlin", the
        // blank (0x20) is compared with the hyphen (0x2D), and the blank is smaller.
        QTest::newRow("sorted whatever order the server sends")
            << s("99999---Zell---ZZ001---01.01.2020\n10115---Berlin%20Mitte---BE001---01.01.2020\n"
                 "10115---berlin---BE002---01.01.2020")
            << list({"10115---Berlin Mitte---BE001---01.01.2020", "10115---berlin---BE002---01.01.2020",
                     "99999---Zell---ZZ001---01.01.2020"});
        QTest::newRow("no reply") << QString() << QStringList();
        QTest::newRow("error page: its long lines")
            << s("<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD>\r\n<BODY>\r\n</HTML>\r\n")
            << list({"<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD>"});
    }
    void branchListEntries() {
        QFETCH(QString, file);
        QFETCH(QStringList, entries);
        QCOMPARE(korvalo::branchListEntries(file), entries);
    }

    // Fields are split at "---". The key is the third field, and the caption joins the first two
    // with three blanks. The date is the fourth field and stays empty when only three fields are
    // given. Fewer than three fields give no entry at all.
    void parseBranchEntry_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("since");
        QTest::newRow("full entry") << s("12345---Neustadt Halle 2---AB12C---01.02.2020") << true
                                    << s("AB12C") << s("12345   Neustadt Halle 2") << s("01.02.2020");
        QTest::newRow("three fields")
            << s("12345---Neustadt---AB12C") << true << s("AB12C") << s("12345   Neustadt") << QString();
        QTest::newRow("two fields: no key")
            << s("12345---Neustadt Halle") << false << QString() << QString() << QString();
        QTest::newRow("no separator")
            << s("12345 Neustadt Halle") << false << QString() << QString() << QString();
    }
    // For a rejected line nothing else is checked. A parsed key must also pass isBranchKey, so the
    // parser and the key test agree.
    void parseBranchEntry() {
        QFETCH(QString, line);
        QFETCH(bool, valid);
        const std::optional<BranchEntry> entry = korvalo::parseBranchEntry(line);
        QCOMPARE(entry.has_value(), valid);
        if (!valid)
            return;
        QTEST(entry->key, "key");
        QTEST(branchCaption(*entry), "caption");
        QTEST(entry->since, "since");
        QVERIFY(isBranchKey(entry->key));
    }

    // Ties are broken on the exact UTF-16 code units, so upper case comes first. "ABC" < "Abc"
    // because 'B' (0x42) is below 'b' (0x62), and "aBc" < "abc" likewise.
    void listOrder_data() {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("case does not count")
            << list({"beta", "Alpha", "ALPHA2", "Beta1"}) << list({"Alpha", "ALPHA2", "beta", "Beta1"});
        QTest::newRow("ties by exact text")
            << list({"abc", "Abc", "ABC", "aBc"}) << list({"ABC", "Abc", "aBc", "abc"});
        // As German dictionaries sort, on every machine: ä with a, ö with o, ß as ss.
        QTest::newRow("umlauts with their letters")
            << list({"Braun", "Bäcker", "Böhm", "Bach"}) << list({"Bach", "Bäcker", "Böhm", "Braun"});
        // "Özdemir" precedes "Ozean" because "ozdemir" < "ozean" once the accent is dropped.
        // "Strasse" and "Straße" fold to the same text, so the exact text decides: 's' (0x73) is
        // below 'ß' (0xDF). "Straße" still precedes "Strasser" because "strasse" is a prefix of
        // "strasser".
        QTest::newRow("accents, ß, exact text breaks ties")
            << list({"Zimmermann", "Özdemir", "Ozean", "Çelik", "Celik", "Straße", "Strasse", "Strasser",
                     "šimon", "Simon", "Zander", "äpfel", "Apfel"})
            << list({"Apfel", "äpfel", "Celik", "Çelik", "Özdemir", "Ozean", "Simon", "šimon", "Strasse",
                     "Straße", "Strasser", "Zander", "Zimmermann"});
        // "12345" comes first because digits precede letters. A double blank sorts before "Meier
        // Udo" because a blank is below 'U', and "Meier Udo" precedes "Meier1" because a blank
        // (0x20) is below '1' (0x31).
        QTest::newRow("blanks and digits") << list({"Meier Udo", "Meier  Udo", "Meier1", "12345"})
                                           << list({"12345", "Meier  Udo", "Meier Udo", "Meier1"});
        QTest::newRow("identical texts stay") << list({"b", "a", "b"}) << list({"a", "b", "b"});
    }
    // The same input must come out the same under the C, German and Swedish default locales, so
    // the order may not depend on the default locale. The expected list is also checked against
    // listTextLess, which ties sortListTexts to that comparison.
    void listOrder() {
        QFETCH(QStringList, input);
        QFETCH(QStringList, sorted);
        for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                      QLocale(QLocale::Swedish, QLocale::Sweden)}) {
            QLocale::setDefault(locale);
            QStringList list = input;
            sortListTexts(list);
            QCOMPARE(list, sorted);
            QVERIFY(std::is_sorted(sorted.cbegin(), sorted.cend(), listTextLess));
        }
        // The default locale is put back to C, so later tests do not run under the Swedish locale
        // left by the loop.
        QLocale::setDefault(QLocale::c());
    }

    // The presorted keys of a large list give the same order as the comparison itself.
    void listOrderMatchesComparison() {
        // Long shared beginnings (across the sixteen-character slices the sort reads),
        // the same letters in other case, and pairs of surrogates (Deseret letters).
        const QStringList letters = {s("a"),
                                     s("A"),
                                     s("b"),
                                     s("Z"),
                                     s("ä"),
                                     s("Ä"),
                                     s("é"),
                                     s("É"),
                                     s(" "),
                                     s("0"),
                                     s("-"),
                                     s("ğ"),
                                     s("Ğ"),
                                     s("\xf0\x90\x90\x80"),
                                     s("\xf0\x90\x90\xa8")};
        // The fixed seed makes the 4000 texts identical on every run, so a failure can be
        // repeated.
        QRandomGenerator random(4711);
        const auto randomText = [&](int len) {
            QString t;
            for (int j = 0; j < len; ++j)
                t += letters.at(int(random.bounded(int(letters.size()))));
            return t;
        };
        // Every text is one of nine random beginnings plus zero to three letters, since bounded(4)
        // gives 0 to 3. Many texts therefore share long prefixes whose lengths sit just below, at
        // and just above 16, 32 and 64.
        QStringList beginnings;
        for (int len : {0, 7, 15, 16, 17, 31, 33, 63, 65})
            beginnings << randomText(len);
        QStringList texts;
        for (int i = 0; i < 4000; ++i) {
            QString t = beginnings.at(int(random.bounded(int(beginnings.size())))) +
                        randomText(int(random.bounded(4)));
            // About half of the texts are upper-cased, which creates pairs that differ only in
            // case and must fall to the exact-text tie break.
            if (random.bounded(2))
                t = t.toUpper();
            texts << t;
        }
        // The bulk sort and a plain std::sort with the pairwise comparison must give the same
        // sequence, element for element.
        QStringList bySort = texts;
        sortListTexts(bySort);
        QStringList byComparison = texts;
        std::sort(byComparison.begin(), byComparison.end(), listTextLess);
        QCOMPARE(bySort, byComparison);

        // The comparison itself: texts without accents and case first, then the exact text.
        const auto plain = [](const QString& t) {
            QString out;
            for (const QChar c : t.normalized(QString::NormalizationForm_D)) {
                if (c.category() != QChar::Mark_NonSpacing)
                    out += c;
            }
            return out.toCaseFolded();
        };
        // The folded forms are compared by code unit first, and only equal folded forms fall back
        // to the exact text. This is an independent model of the order that sortListTexts must
        // reproduce.
        const auto reference = [&](const QString& a, const QString& b) {
            const QString fa = plain(a);
            const QString fb = plain(b);
            return fa != fb ? fa < fb : a < b;
        };
        QStringList byReference = texts;
        std::sort(byReference.begin(), byReference.end(), reference);
        QCOMPARE(bySort, byReference);
    }

    // Lines under 11 characters are skipped. A long line containing markup ends reading, but a
    // short one is dropped before it is ever inspected. Identical lines are kept once, case
    // variants both stay with upper case first, bytes are read as Windows-1252, and "\r\r\n"
    // leaves an empty line that is skipped as short.
    void readRawLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("short lines skipped")
            << QByteArray("1234567890\r\n12345678901\r\n\r\nshort\r\n") << list({"12345678901"});
        QTest::newRow("reading stops at markup")
            << QByteArray("11111111111111\r\n<HTML><BODY>404</BODY>\r\n22222222222222\r\n")
            << list({"11111111111111"});
        QTest::newRow("a short line with markup is only skipped")
            << QByteArray("<br>\r\n11111111111111\r\n") << list({"11111111111111"});
        QTest::newRow("blanks come back")
            << QByteArray("Meier%20Udo%20Halle\r\n") << list({"Meier Udo Halle"});
        QTest::newRow("identical lines once, sorted")
            << QByteArray("33333333333\r\n11111111111\r\n33333333333\r\n22222222222\r\n11111111111")
            << list({"11111111111", "22222222222", "33333333333"});
        QTest::newRow("lines differing in case both stay")
            << QByteArray("abcdefghijkl\nABCDEFGHIJKL\nabcdefghijkl\n")
            << list({"ABCDEFGHIJKL", "abcdefghijkl"});
        QTest::newRow("Windows-1252") << QByteArray("M\xfcller Stra\xdf"
                                                    "e 1\r\n")
                                      << list({"Müller Straße 1"});
        QTest::newRow("lone CR and LF end lines too")
            << QByteArray("22222222222\r11111111111\n33333333333\r\r\n44444444444")
            << list({"11111111111", "22222222222", "33333333333", "44444444444"});
        QTest::newRow("empty file") << QByteArray() << QStringList();
    }
    void readRawLines() {
        QFETCH(QByteArray, file);
        QTEST(korvalo::readRawLines(file), "lines");
    }

    // Reading stays linear in the size of the file, also when its lines end in a lone
    // CR and many of them are the same: 300,000 lines in well under the bound.
    void manyLinesStayLinear() {
        // Each value is 11 digits long and occurs twice, since i % 150000 repeats, so 300,000
        // lines ending in a lone CR must collapse to 150,000 distinct lines. The bound is 10,000
        // ms.
        QByteArray file;
        for (int i = 0; i < 300000; ++i)
            file += QByteArray::number(10000000000LL + i % 150000) + '\r';
        QElapsedTimer timer;
        timer.start();
        const QStringList lines = korvalo::readRawLines(file);
        QCOMPARE(lines.size(), 150000);
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    }

    // The file's lines are sorted on their bytes: the same order as their texts.
    void rawLineOrderMatchesListOrder() {
        // The alphabet mixes both cases, bytes above 0x7F, a blank, a digit and a hyphen, so raw
        // byte order and decoded text order disagree unless the reader sorts on the decoded text
        // order.
        const QByteArray alphabet("aAbBzZ\xc4\xe4\x8a\x9a\xdf 0-");
        QRandomGenerator random(1252);
        const auto randomLine = [&](int len) {
            QByteArray line;
            for (int j = 0; j < len; ++j)
                line += alphabet.at(int(random.bounded(int(alphabet.size()))));
            return line;
        };
        QList<QByteArray> beginnings;
        // Every beginning is at least 11 bytes long and the alphabet has no '<', so no line is
        // skipped and reading never stops early. The expected list is each line decoded once,
        // without repeats, then sorted with sortListTexts.
        for (int len : {11, 31, 32, 33, 70, 127, 129})
            beginnings << randomLine(len);
        QByteArray file;
        QStringList expected;
        for (int i = 0; i < 4000; ++i) {
            const QByteArray line = beginnings.at(int(random.bounded(int(beginnings.size())))) +
                                    randomLine(int(random.bounded(3)));
            file += line + "\r\n";
            if (!expected.contains(fromCp1252(line)))
                expected << fromCp1252(line);
        }
        sortListTexts(expected);
        QCOMPARE(korvalo::readRawLines(file), expected);
    }

    // Decoding straight from the file's bytes lists the same guests, also when the
    // file comes in parts (as it is read) that cut lines and line ends anywhere.
    void fileDecodeMatchesListDecode_data() {
        // A part size of 0 reads the whole file in one readGuestFile call. Any other size feeds a
        // GuestFileReader piece by piece, so a CR and its LF can land in different parts.
        QTest::addColumn<int>("partSize");
        QTest::newRow("whole file") << 0;
        for (const int size : {1, 2, 7, 64, 333, 4096})
            QTest::newRow(qPrintable(u"parts of %1 bytes"_qs.arg(size))) << size;
    }
    void fileDecodeMatchesListDecode() {
        QFETCH(int, partSize);
        QByteArray file;
        const char* const ends[] = {"\n", "\r\n", "\r"};
        for (int i = 0; i < 50; ++i) {
            const QString line = recordLine(guest(u"IDX"_qs + QString::number(i % 40), u"Name"_qs, u"Vor"_qs,
                                                  u"01.01.1970"_qs, u"Ort"_qs, u"01.01.2024;AB12C;0"_qs));
            file += line.toLatin1() + ends[i % 3];
        }
        // "12-34-56-78-90" (14 characters) and "kaputt%20kaputt" (15 raw characters) are long
        // enough to be read, but they decode to no guest; they are the 2 skipped lines. The markup
        // line then ends reading, so the NACH record, which has no line end, is never counted.
        file += "12-34-56-78-90\r\nkaputt%20kaputt\r\n<HTML><BODY>404</BODY></HTML>\r\n" +
                recordLine(guest(u"NACH"_qs, u"Name"_qs, u"Vor"_qs, u"01.01.1970"_qs, u"Ort"_qs,
                                 u"01.01.2024;AB12C;0"_qs))
                    .toLatin1();
        // The digit comes from the same account that recordLine encodes with, so every well-formed
        // line decodes.
        const int digit = accountKeyDigit(kAccount);
        const DecodedGuests fromText = decodeGuestList(korvalo::readRawLines(file), digit);
        DecodedGuests fromBytes;
        if (partSize == 0) {
            fromBytes = readGuestFile(file, digit);
        } else {
            GuestFileReader reader(digit);
            // The last part is cut to what is left of the file, so it may be shorter than
            // partSize. finish() must be called after the final add to yield the guests.
            for (qsizetype at = 0; at < file.size(); at += partSize)
                reader.add(QByteArrayView(file).sliced(at, qMin<qsizetype>(partSize, file.size() - at)));
            fromBytes = reader.finish();
        }
        QCOMPARE(fromBytes.guests, fromText.guests);
        QCOMPARE(fromBytes.skipped, fromText.skipped);
        QCOMPARE(fromBytes.guests.size(), 40); // ten lines twice, none after the markup
        QCOMPARE(fromBytes.skipped, 2);
    }

    // A branch large enough to be worked on in two halves gives the lists that the
    // rules give line by line.
    void largeBranchMatchesLineByLine() {
        const int digit = accountKeyDigit(kAccount);
        const QStringList families = {u"Müller"_qs, u"meier"_qs, u"Öztürk"_qs,
                                      u"Ács"_qs,    u"Zorn"_qs,  u"Li"_qs};
        QByteArray file;
        GuestList expectedGuests;
        for (int i = 0; i < 30000; ++i) {
            // Every 7th guest is blocked with no end. Every 11th that is not a 7th has kind 5
            // ending 14.12.2026, which has passed by kToday. All others have kind 0.
            const QString status = i % 7 == 0    ? u"01.01.2024;AB12C;3;-"_qs
                                   : i % 11 == 0 ? u"01.01.2024;AB12C;5;14.12.2026"_qs
                                                 : u"01.01.2024;AB12C;0"_qs;
            // 7919 shares no factor with 30000 (2^4·3·5^4), so i*7919 % 30000 is a permutation and
            // every index is distinct while not following i. Each 5th guest, where i % 5 == 0,
            // gets town "xy", whose field is empty in the display.
            GuestRecord r = guest(u"ID"_qs + QString::number(i * 7919 % 30000),
                                  families.at(i % families.size()), u"Gast"_qs + QString::number(i % 13),
                                  u"01.01.1970"_qs, i % 5 ? u"Halle"_qs : u"xy"_qs, status);
            const QByteArray line = recordLine(r).toLatin1();
            file += line + "\r\n";
            // These 30 lines are written three times in all: two identical copies, which collapse
            // to one, and one copy with "-999" appended. The appended copies are the 30 extra raw
            // lines (30000 + 30 = 30030) and the 30 skipped lines.
            if (i % 1000 == 0)
                file += line + "\r\n" + line + "-999\r\n"; // twice, and damaged
            expectedGuests << DecodedGuest(r);
        }
        sortGuests(expectedGuests);

        const QStringList raw = korvalo::readRawLines(file);
        QCOMPARE(raw.size(), 30030);
        // Sorted with no equal neighbours means every raw line occurs exactly once.
        QVERIFY(std::is_sorted(raw.cbegin(), raw.cend(), listTextLess));
        QVERIFY(std::adjacent_find(raw.cbegin(), raw.cend()) == raw.cend());

        const DecodedGuests decoded = decodeGuestList(raw, digit);
        QCOMPARE(decoded.skipped, 30);
        QCOMPARE(decoded.guests, expectedGuests);
        QCOMPARE(readGuestFile(file, digit).guests, expectedGuests);

        QStringList expectedResults;
        QStringList expectedBlocked;
        // A display of 10 characters or fewer puts a guest in neither list, even when blocked.
        // Longer displays give a result entry of display and index, and they join the blocked list
        // only when the block is in force on kToday.
        for (const DecodedGuest& line : std::as_const(expectedGuests)) {
            const GuestRecord r = line.record();
            const QString display = korvalo::displayText(r);
            if (display.size() <= 10)
                continue;
            expectedResults << korvalo::resultEntry(display, r[FieldIndex]);
            if (isBlockInForce(r[FieldStatus], kToday))
                expectedBlocked << display;
        }
        sortListTexts(expectedResults);
        sortListTexts(expectedBlocked);
        const GuestViewLists lists = buildGuestViewLists(decoded.guests, kToday);
        QCOMPARE(lists.results.entries(), expectedResults);
        QCOMPARE(lists.blocked, expectedBlocked);
        // About 30000 / 7 ≈ 4286 guests are blocked with no end, so more than 3000 shows the
        // blocked list is really filled.
        QVERIFY(lists.blocked.size() > 3000);
        QCOMPARE(blockedDisplayTexts(decoded.guests, kToday), expectedBlocked);
    }

    // The first variant puts "999" in place of the two characters after the first "---". The
    // second drops everything from the last "---" onward, and the third appends markup.
    void decodeSkipsDamagedLines_data() {
        QTest::addColumn<QString>("damage");
        const QString good = recordLine(guest(u"IDX2"_qs, u"Brandt"_qs, u"Anna"_qs, u"02.02.1980"_qs,
                                              u"Leipzig"_qs, u"01.01.2024;AB12C;0"_qs));
        QString bigCode = good;
        bigCode.replace(bigCode.indexOf(u"---"_qs) + 3, 2, u"999"_qs);
        QTest::newRow("code above 255") << bigCode;
        QTest::newRow("fewer than 16 fields") << good.left(good.lastIndexOf(u"---"_qs));
        QTest::newRow("markup") << good + u"<br>"_qs;
    }
    // Input order is Zorn, damage, Albers, but the output is sorted (Albers before Zorn) and
    // exactly one line is counted as skipped.
    void decodeSkipsDamagedLines() {
        QFETCH(QString, damage);
        const GuestRecord first = guest(u"IDX1"_qs, u"Albers"_qs, u"Karl"_qs, u"01.01.1970"_qs, u"Halle"_qs,
                                        u"01.01.2024;AB12C;0"_qs);
        const GuestRecord third = guest(u"IDX3"_qs, u"Zorn"_qs, u"Ida"_qs, u"03.03.1990"_qs, u"Gera"_qs,
                                        u"01.01.2024;AB12C;2;-"_qs);
        const DecodedGuests decoded =
            decodeGuestList({recordLine(third), damage, recordLine(first)}, accountKeyDigit(kAccount));
        QCOMPARE(decoded.skipped, 1);
        QCOMPARE(decoded.guests, GuestList({DecodedGuest(first), DecodedGuest(third)}));
    }

    // Fields are joined by single blanks. A field that is exactly "xy" becomes empty while its
    // blanks stay, so "Meier Udo  " ends in two blanks. The last row expects "ss4" to come out as
    // "š" and "aa3" as "ą", while "ü" passes unchanged.
    void displayText_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("town");
        QTest::addColumn<QString>("display");
        QTest::newRow("four fields") << s("Meier") << s("Udo") << s("01.01.1970") << s("Halle")
                                     << s("Meier Udo 01.01.1970 Halle");
        QTest::newRow("xy birth date and town are empty")
            << s("Meier") << s("Udo") << s("xy") << s("xy") << s("Meier Udo  ");
        // Only a field that is just "xy" is empty; "xy" inside a name stays.
        QTest::newRow("xy inside names stays")
            << s("Roxy") << s("Xyla xy") << s("1970") << s("Sxyt") << s("Roxy Xyla xy 1970 Sxyt");
        QTest::newRow("fields of just xy are empty")
            << s("xy") << s("xy") << s("1970") << s("Halle") << s("  1970 Halle");
        QTest::newRow("tokens decoded, German letters kept")
            << s("Kowalss4ki") << s("Jüri") << s("1970") << s("Gdaa3sk") << s("Kowalški Jüri 1970 Gdąsk");
    }
    void displayText() {
        QFETCH(QString, family);
        QFETCH(QString, first);
        QFETCH(QString, birth);
        QFETCH(QString, town);
        // The status plays no part in the display text.
        const GuestRecord record = guest(u"I"_qs, family, first, birth, town, u"x;y;0"_qs);
        QTEST(korvalo::displayText(record), "display");
    }

    // The display and the index must both come back intact, even with a trailing blank, runs of
    // blanks inside the display or an empty index. For example, the 26-character display with 40
    // blanks and a 16-character index gives an 82-character entry.
    void resultEntry_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("index");
        QTest::newRow("plain") << s("Meier Udo 01.01.1970 Halle") << s("MEIERUDO01011970");
        QTest::newRow("display ends in a blank") << s("Meier Udo 01.01.1970 ") << s("MEIERUDO01011970");
        QTest::newRow("blanks inside the display") << s("Meier  Udo   1970   Halle") << s("IDX-7");
        QTest::newRow("empty index") << s("Meier Udo 01.01.1970 Halle") << QString();
    }
    void resultEntry() {
        QFETCH(QString, display);
        QFETCH(QString, index);
        const QString entry = korvalo::resultEntry(display, index);
        QCOMPARE(entry, display + QString(40, u' ') + index);
        QCOMPARE(resultEntryIndex(entry), index);
        QCOMPARE(resultEntryDisplay(entry), display);
    }

    // Kind 0 without an end is not blocked, and an end before today lifts the block. An end of
    // today or later, or "-", keeps it. A status that cannot be read counts as in force, but a
    // readable dd.MM.yyyy end that has passed still lifts the block, even with kind "abc" or a
    // fifth part. Invalid dates, short forms and times count as no end.
    void blockTest_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("inForce");
        QTest::newRow("no block") << s("01.02.2020;AB12C;0") << false;
        QTest::newRow("end yesterday") << s("01.02.2020;AB12C;5;14.12.2026") << false;
        QTest::newRow("end today") << s("01.02.2020;AB12C;5;15.12.2026") << true;
        QTest::newRow("end tomorrow") << s("01.02.2020;AB12C;3;16.12.2026") << true;
        QTest::newRow("no end") << s("01.02.2020;AB12C;2;-") << true;
        QTest::newRow("three parts") << s("01.02.2020;AB12C;1") << true;
        // A status the console cannot read is listed as blocked, as the check shows it.
        QTest::newRow("two parts") << s("01.02.2020;AB12C") << true;
        QTest::newRow("empty status") << QString() << true;
        QTest::newRow("kind abc") << s("01.02.2020;AB12C;abc") << true;
        QTest::newRow("empty kind") << s("01.02.2020;AB12C;") << true;
        QTest::newRow("kind abc, end passed") << s("01.02.2020;AB12C;abc;14.12.2026") << false;
        QTest::newRow("kind with text after the number") << s("01.02.2020;AB12C;4x;01.01.2030") << true;
        QTest::newRow("kind outside 0 to 5") << s("01.02.2020;AB12C;7") << true;
        QTest::newRow("five parts, end passed") << s("01.02.2020;AB12C;5;01.01.2020;x") << false;
        QTest::newRow("end no real date") << s("01.02.2020;AB12C;5;31.02.2020") << true;
        QTest::newRow("end short form") << s("01.02.2020;AB12C;5;1.1.2020") << true;
        QTest::newRow("end with time") << s("01.02.2020;AB12C;5;01.01.2020 10:00") << true;
    }
    void blockTest() {
        QFETCH(QString, status);
        QTEST(isBlockInForce(status, kToday), "inForce");
    }

    // Parts are separated by ';' in the order registered, branch key, kind, end. partCount counts
    // them, kind 5 is PlayPause, kind 0 is None, and a three-part status leaves end empty.
    void statusParts() {
        const RecordStatus rs = RecordStatus::parse(u"01.02.2020;AB12C;5;31.12.2026");
        QCOMPARE(rs.partCount, 4);
        QCOMPARE(rs.registered, s("01.02.2020"));
        QCOMPARE(rs.branchKey, s("AB12C"));
        QCOMPARE(rs.kind(), int(BlockKind::PlayPause));
        QCOMPARE(rs.end, s("31.12.2026"));
        const RecordStatus fresh = RecordStatus::parse(u"01.02.2020;AB12C;0");
        QCOMPARE(fresh.partCount, 3);
        QCOMPARE(fresh.kind(), int(BlockKind::None));
        QVERIFY(fresh.end.isEmpty());
    }

    // Only I1 and I4 are in force: I2 has kind 0 and I3 ended yesterday. Results are ordered
    // case-insensitively, so "albers" precedes "Brandt".
    void viewLists() {
        const GuestList guests = {
            DecodedGuest(guest(u"I1"_qs, u"Zorn"_qs, u"Ida"_qs, u"03.03.1990"_qs, u"Gera"_qs,
                               u"01.01.2024;AB12C;2;-"_qs)),
            DecodedGuest(guest(u"I2"_qs, u"albers"_qs, u"Karl"_qs, u"01.01.1970"_qs, u"xy"_qs,
                               u"01.01.2024;AB12C;0"_qs)),
            DecodedGuest(guest(u"I3"_qs, u"Brandt"_qs, u"Anna"_qs, u"02.02.1980"_qs, u"Halle"_qs,
                               u"01.01.2024;AB12C;5;14.12.2026"_qs)),
            // display "Li Bo 1970 " has 11 characters: listed
            DecodedGuest(
                guest(u"I4"_qs, u"Li"_qs, u"Bo"_qs, u"1970"_qs, u"xy"_qs, u"01.01.2024;AB12C;3;-"_qs)),
            // display "Li Bo  Ulm" has 10 characters: blocked, but in neither list
            DecodedGuest(
                guest(u"I5"_qs, u"Li"_qs, u"Bo"_qs, u"xy"_qs, u"Ulm"_qs, u"01.01.2024;AB12C;3;-"_qs)),
        };
        const GuestViewLists lists = buildGuestViewLists(guests, kToday);
        QCOMPARE(lists.results.entries(),
                 QStringList({
                     korvalo::resultEntry(u"albers Karl 01.01.1970 "_qs, u"I2"_qs),
                     korvalo::resultEntry(u"Brandt Anna 02.02.1980 Halle"_qs, u"I3"_qs),
                     korvalo::resultEntry(u"Li Bo 1970 "_qs, u"I4"_qs),
                     korvalo::resultEntry(u"Zorn Ida 03.03.1990 Gera"_qs, u"I1"_qs),
                 }));
        QCOMPARE(lists.blocked, QStringList({u"Li Bo 1970 "_qs, u"Zorn Ida 03.03.1990 Gera"_qs}));
        // The parts alone give the same; a branch of short entries only has none.
        QCOMPARE(blockedDisplayTexts(guests, kToday), lists.blocked);
        // hasResultEntries needs at least one display longer than 10 characters. last(1) holds
        // only I5 with its 10-character display, and the empty list has none.
        QVERIFY(hasResultEntries(guests));
        QVERIFY(!hasResultEntries(guests.last(1)));
        QVERIFY(!hasResultEntries({}));
    }
};

// The macro runs the tests without a GUI application. The .moc include is required because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestGuestList)
#include "tst_guest_list.moc"
