// Rules of the record editor: field checks on leaving, tidying, the key filter, and
// the preparation of new records for storing.

#include "core/clock.h"
#include "records/editor_rules.h"
#include "records/index_number.h"
#include "testkit/guest_fixture.h"

#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;
using namespace korvalo::editor;

namespace {

// Fixed "today" for most rows, so results do not depend on the real date: against 10.06.2026 a
// birth on that day is still under 18, and one day later is in the future.
const QDate kToday(2026, 6, 10);

using test::newGuest;

} // namespace

// Most checks come in pairs: a _data slot fills a table of rows and the slot of the same name runs
// once per row, reading the columns with QFETCH.
class TestEditorRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Leaving the postcode or the birth date: refused texts stay in the field with
    // the message; accepted ones come back tidied.
    void leaveField_data() {
        // Field ids go into the table as plain ints, and are passed back into Leave_Field as ints.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("message"); // empty: accepted

        // Builds one row; the text is given as a UTF-8 C string and turned into a QString here.
        const auto row = [](const char* name, int field, const char* text, QDate today, const QString& msg) {
            QTest::newRow(name) << field << QString::fromUtf8(text) << today << msg;
        };
        // The postcode rows mark the accepted range: 1000 and 99999 pass, while 0999, the
        // three-digit 999 and the six-digit 123456 are refused.
        row("postcode 0999", FieldPostcode, "0999", kToday, kPostcodeCheck);
        row("postcode 1000", FieldPostcode, "1000", kToday, {});
        row("postcode 99999", FieldPostcode, "99999", kToday, {});
        row("postcode 123456", FieldPostcode, "123456", kToday, kPostcodeCheck);
        row("postcode 3 digits", FieldPostcode, "999", kToday, kPostcodeCheck);
        // A decimal point is refused even though "10.5" reads as a number.
        row("postcode with point", FieldPostcode, "10.5", kToday, kPostcodeCheck);
        // An empty postcode is not refused when leaving the field.
        row("postcode empty", FieldPostcode, "", kToday, {});

        // A bare year is accepted from 1911 on; 1910 is refused with the same message as a
        // malformed date.
        row("year 1911", FieldBirthDate, "1911", kToday, {});
        row("year 1910", FieldBirthDate, "1910", kToday, kBirthDateCheck);
        // A single-digit day and month are refused, so a full date needs two digits each.
        row("short date", FieldBirthDate, "1.6.1980", kToday, kBirthDateCheck);
        // 31 February does not exist, so the date check refuses it, not the age check.
        row("no such day", FieldBirthDate, "31.02.1980", kToday, kBirthDateCheck);
        row("adult", FieldBirthDate, "01.06.1980", kToday, {});
        // 18 years holding four leap days are 6574 days: 17.9986 years.
        row("18th birthday, 4 leap days", FieldBirthDate, "01.03.2004", QDate(2022, 3, 1), kUnder18);
        // One day later the span is 6575 days, 18.0014 years, so the same birth date passes.
        row("day after, 4 leap days", FieldBirthDate, "01.03.2004", QDate(2022, 3, 2), {});
        // Five leap days make 6575 days: 18.0014 years.
        row("18th birthday, 5 leap days", FieldBirthDate, "01.01.2004", QDate(2022, 1, 1), {});
        // Zero days old counts as under 18, not as a future date.
        row("born today", FieldBirthDate, "10.06.2026", kToday, kUnder18);
        // One day ahead gives the future-date message instead of the age message.
        row("future date", FieldBirthDate, "11.06.2026", kToday, kBirthDateInFuture);
        row("birth date empty", FieldBirthDate, "", kToday, {});
    }
    // The clock is fixed at 09:00 on the row's day and only its date reaches Leave_Field. The test
    // therefore covers the check, not the reading of the clock.
    void leaveField() {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QDate, today);
        QFETCH(QString, message);

        FixedClock clock(QDateTime(today, QTime(9, 0)));
        const FieldCheck check = Leave_Field(field, text, clock.today());
        QCOMPARE(check.accepted, message.isEmpty());
        QCOMPARE(check.message, message);
        // Only accepted texts are compared; the texts in these rows are already tidy, so they must
        // come back unchanged.
        if (check.accepted)
            QCOMPARE(check.text, text);
    }

    // Pins the age formula at the 18-year line. Both values agree with days divided by 365.25: 18
    // × 365.25 = 6574.5, so 6574 days give 17.9986 and 6575 give 18.0014.
    void ageFormula() {
        QVERIFY(ageInYears(6575) >= 18.0);
        QVERIFY(ageInYears(6574) < 18.0);
        QVERIFY(qAbs(ageInYears(6575) - 18.0014) < 0.0001);
        QVERIFY(qAbs(ageInYears(6574) - 17.9986) < 0.0001);
        // Confirms that the date pairs used in leaveField_data span exactly these day counts.
        QCOMPARE(QDate(2004, 3, 1).daysTo(QDate(2022, 3, 1)), 6574);
        QCOMPARE(QDate(2004, 1, 1).daysTo(QDate(2022, 1, 1)), 6575);
    }

    void tidying_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tidied");
        // Outer blanks go, the underscore becomes a blank, every word start is made upper case,
        // and the double blank before "heide" becomes single.
        QTest::newRow("name") << QStringLiteral("  müller von_der  heide ")
                              << QStringLiteral("Müller Von Der Heide");
        // Each replacement runs once: three blanks become two.
        QTest::newRow("three blanks")
            << QStringLiteral("  müller   von_der  heide ") << QStringLiteral("Müller  Von Der Heide");
        // Thirteen trailing blanks leave one blank behind.
        QTest::newRow("13 blanks at the end")
            << QStringLiteral("abc") + QString(13, u' ') << QStringLiteral("Abc ");
        // Twelve leading blanks leave one; the next row shows that eleven vanish completely.
        // Together they fix the boundary of leading-blank removal.
        QTest::newRow("12 blanks at the start")
            << QString(12, u' ') + QStringLiteral("abc") << QStringLiteral(" Abc");
        QTest::newRow("11 blanks at the start")
            << QString(11, u' ') + QStringLiteral("abc") << QStringLiteral("Abc");
        // A CR LF pair is kept, and the word after it still gets a capital.
        QTest::newRow("line break") << QStringLiteral("cola\r\nbier") << QStringLiteral("Cola\r\nBier");
        // Only the first letter of a word is changed: "mcDonald" keeps its inner capital and "ß"
        // stays as it is.
        QTest::newRow("other case kept")
            << QStringLiteral("straße mcDonald") << QStringLiteral("Straße McDonald");
        // Words of a single letter are capitalised too.
        QTest::newRow("single letters") << QStringLiteral("a b") << QStringLiteral("A B");
    }
    // Tidying is reached through leaving the family-name field; every row must also be accepted
    // there.
    void tidying() {
        QFETCH(QString, text);
        QFETCH(QString, tidied);
        const FieldCheck check = Leave_Field(FieldFamilyName, text, kToday);
        QVERIFY(check.accepted);
        QCOMPARE(check.text, tidied);
    }

    void keyFilter_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("verdict");
        // The verdicts are turned into ints to fit the int column and to compare with
        // int(Filter_Key(...)).
        const int accept = int(KeyVerdict::Accept);
        const int drop = int(KeyVerdict::Drop);
        const int next = int(KeyVerdict::NextField);
        // Return and keypad Enter, both with the text "\r", move on to the next field whatever the
        // field is.
        QTest::newRow("enter in name")
            << int(FieldFamilyName) << int(Qt::Key_Return) << QStringLiteral("\r") << next;
        QTest::newRow("keypad enter in postcode")
            << int(FieldPostcode) << int(Qt::Key_Enter) << QStringLiteral("\r") << next;
        QTest::newRow("letter in name")
            << int(FieldFamilyName) << int(Qt::Key_A) << QStringLiteral("a") << accept;
        QTest::newRow("digit in postcode")
            << int(FieldPostcode) << int(Qt::Key_7) << QStringLiteral("7") << accept;
        QTest::newRow("point in birth date")
            << int(FieldBirthDate) << int(Qt::Key_Period) << QStringLiteral(".") << accept;
        // Keys with printable text that the field does not take are dropped: a letter in the
        // postcode, a blank in the birth date.
        QTest::newRow("letter in postcode")
            << int(FieldPostcode) << int(Qt::Key_A) << QStringLiteral("a") << drop;
        QTest::newRow("blank in birth date")
            << int(FieldBirthDate) << int(Qt::Key_Space) << QStringLiteral(" ") << drop;
        // Ctrl+V, Ctrl+Z and Delete carry a control character: editing, left to the box.
        QTest::newRow("paste in postcode")
            << int(FieldPostcode) << int(Qt::Key_V) << QStringLiteral("\x16") << accept;
        QTest::newRow("undo in birth date")
            << int(FieldBirthDate) << int(Qt::Key_Z) << QStringLiteral("\x1a") << accept;
        QTest::newRow("delete in postcode")
            << int(FieldPostcode) << int(Qt::Key_Delete) << QStringLiteral("\x7f") << accept;
        // Backspace carries "\b", a control character, so it is passed on like the other editing
        // keys.
        QTest::newRow("backspace in postcode")
            << int(FieldPostcode) << int(Qt::Key_Backspace) << QStringLiteral("\b") << accept;
        // Cursor keys carry no text at all and are accepted.
        QTest::newRow("cursor key in birth date")
            << int(FieldBirthDate) << int(Qt::Key_Left) << QString() << accept;
    }
    void keyFilter() {
        QFETCH(int, field);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, verdict);
        // Filter_Key takes the field, the key code and the key's text, and returns a KeyVerdict.
        QCOMPARE(int(Filter_Key(field, key, text)), verdict);
    }

    // Follows nextEditorField for eleven steps from the nickname. The order must match the list,
    // and the step after the phone field must lead back to the nickname.
    void tabOrder() {
        QList<int> visited;
        int field = FieldNickname;
        for (int i = 0; i < 11; ++i) {
            visited << field;
            field = nextEditorField(field);
        }
        QCOMPARE(visited, (QList<int>{FieldNickname, FieldFamilyName, FieldFirstNames, FieldBirthDate,
                                      FieldBirthplace, FieldBirthName, FieldTown, FieldStreet,
                                      FieldHouseNumber, FieldPostcode, FieldPhone}));
        QCOMPARE(field, int(FieldNickname));
        // The status field is outside the cycle and yields -1.
        QCOMPARE(nextEditorField(FieldStatus), -1);
    }

    // With a false first argument the result is true only for a non-empty second text; with true
    // the function returns nullopt and does not decide.
    void saveButtonWhileTyping() {
        QCOMPARE(saveButtonAfterTyping(false, u"AB12C"), std::optional<bool>(true));
        QCOMPARE(saveButtonAfterTyping(false, u""), std::optional<bool>(false));
        QCOMPARE(saveButtonAfterTyping(true, u"AB12C"), std::nullopt);
    }

    // An empty birthplace asks the internal-contact question; after Yes the record is
    // marked INTERN and an empty birth date becomes today.
    void internalContact_data() {
        QTest::addColumn<QString>("birthDate");
        QTest::addColumn<QString>("birthplace");
        QTest::addColumn<QString>("storedBirthDate");
        // An empty birth date is replaced by kToday, written as dd.MM.yyyy.
        QTest::newRow("empty birth date") << QString() << QString() << QStringLiteral("10.06.2026");
        // A bare year is kept as entered.
        QTest::newRow("year kept") << QStringLiteral("1975") << QString() << QStringLiteral("1975");
        QTest::newRow("full date kept")
            << QStringLiteral("01.06.1980") << QStringLiteral("H") << QStringLiteral("01.06.1980");
        // A one-character birth date is replaced by today like an empty one, while the
        // four-character "1975" is kept.
        QTest::newRow("one character")
            << QStringLiteral("1") << QStringLiteral("Halle") << QStringLiteral("10.06.2026");
    }
    // Each row starts from the fixture guest. The birth name is set to a real value so the test
    // can show that Make_InternalContact overwrites it.
    void internalContact() {
        QFETCH(QString, birthDate);
        QFETCH(QString, birthplace);
        QFETCH(QString, storedBirthDate);
        GuestRecord r = newGuest();
        r[FieldBirthDate] = birthDate;
        r[FieldBirthplace] = birthplace;
        r[FieldBirthName] = QStringLiteral("Schulz");
        // With the five-character branch "AB12C" the question is asked for every row; the
        // four-character "AB12" gives NoBranch.
        QCOMPARE(checkCreate(u"AB12C", r), CreateStart::AskInternalContact);
        QCOMPARE(checkCreate(u"AB12", r), CreateStart::NoBranch);

        // After Yes, the birthplace and the birth name both become kInternal, and the birth date
        // is filled as above.
        Make_InternalContact(r, kToday);
        QCOMPARE(r[FieldBirthDate], storedBirthDate);
        QCOMPARE(r[FieldBirthplace], kInternal);
        QCOMPARE(r[FieldBirthName], kInternal);
        // Once marked, the record needs no further question, and Validate_Record returns no
        // message.
        QCOMPARE(checkCreate(u"AB12C", r), CreateStart::Ready);
        QVERIFY(!Validate_Record(r));
    }

    // Escape first, then the birth name, the index number from the escaped fields, and
    // today's status.
    void newRecord() {
        // The fixture guest needs no question, so creation is ready at once.
        GuestRecord r = newGuest();
        QCOMPARE(checkCreate(u"AB12C", r), CreateStart::Ready);
        // Prepare_NewRecord escapes the fields first ("Müller" becomes "Mue1ller") and then copies
        // the escaped family name into the birth name.
        Prepare_NewRecord(r, u"AB12C", kToday);
        QCOMPARE(r[FieldFamilyName], QStringLiteral("Mue1ller"));
        QCOMPARE(r[FieldBirthName], QStringLiteral("Mue1ller"));
        QCOMPARE(r[FieldIndex], QStringLiteral("HMMrHsMr01061980He08HeMt"));
        // The stored index equals Make_IndexNumber on the prepared record, so it is built from the
        // escaped fields.
        QCOMPARE(r[FieldIndex], Make_IndexNumber(r));
        // The status holds today's date, the branch and 0, separated by semicolons.
        QCOMPARE(r[FieldStatus], QStringLiteral("10.06.2026;AB12C;0"));

        // A record built from nothing, with only four fields set, shows which fields feed the
        // index.
        GuestRecord sparse;
        sparse[FieldFamilyName] = QStringLiteral("Li");
        sparse[FieldFirstNames] = QStringLiteral("Wu");
        sparse[FieldBirthDate] = QStringLiteral("1975");
        sparse[FieldBirthplace] = QStringLiteral("INTERN");
        Prepare_NewRecord(sparse, u"AB12C", kToday);
        // Empty fields add nothing; postcode, town and street are still empty here.
        QCOMPARE(sparse[FieldIndex], QStringLiteral("WLLiWuLi1975IN"));
    }

    // Fill_EmptyFields puts kEmptyPlaceholder into empty fields and also into the one-character
    // town. The house number gets "xy" appended.
    void storePreparation() {
        GuestRecord r = newGuest();
        r[FieldPostcode].clear();
        r[FieldTown] = QStringLiteral("H");
        r[FieldStreet].clear();
        r[FieldHouseNumber] = QStringLiteral("5");
        Fill_EmptyFields(r);
        QCOMPARE(r[FieldPostcode], kEmptyPlaceholder);
        QCOMPARE(r[FieldTown], kEmptyPlaceholder);
        QCOMPARE(r[FieldStreet], kEmptyPlaceholder);
        QCOMPARE(r[FieldHouseNumber], QStringLiteral("5xy"));
        Escape_Fields(r);
        // Restore_EditorFields undoes both steps: placeholders become empty, "5xy" becomes "5",
        // and the escaped family name is "Müller" again.
        Restore_EditorFields(r);
        QCOMPARE(r[FieldPostcode], QString());
        QCOMPARE(r[FieldTown], QString());
        QCOMPARE(r[FieldStreet], QString());
        QCOMPARE(r[FieldHouseNumber], QStringLiteral("5"));
        QCOMPARE(r[FieldFamilyName], QStringLiteral("Müller"));

        // A single character in any one of these four fields counts as missing input.
        for (GuestField f : {FieldFamilyName, FieldFirstNames, FieldBirthDate, FieldBirthplace}) {
            GuestRecord missing = newGuest();
            missing[f] = QStringLiteral("x");
            QCOMPARE(Validate_Record(missing), std::optional<QString>(kMissingInput));
        }

        // Letters of the token table travel as tokens; anything else Windows-1252
        // cannot hold is refused, naming the first such field.
        GuestRecord tokens = newGuest();
        // Both names must pass Validate_Record.
        tokens[FieldFamilyName] = QStringLiteral("Łukasiewicz");
        tokens[FieldTown] = QStringLiteral("Šibenik");
        QVERIFY(!Validate_Record(tokens));
        // Each pair is a field and the German label that the refusal message uses for it.
        for (const auto& [field, name] :
             {std::pair{FieldFirstNames, "Vorname/n"}, std::pair{FieldStreet, "Strasse"},
              std::pair{FieldBlockReason, "Grund der Sperre"}}) {
            GuestRecord foreign = newGuest();
            // The text holds a Cyrillic letter and an emoji; the message names only the first of
            // them, the Cyrillic "А".
            foreign[field] = QStringLiteral("Анна \U0001F600");
            QCOMPARE(Validate_Record(foreign),
                     std::optional<QString>(
                         u"Das Feld \"%1\" enthält das Zeichen \"А\", das nicht gespeichert "
                         u"werden kann. Bitte ersetzen Sie es."_s.arg(QString::fromUtf8(name))));
        }
        // An emoji outside the BMP is named whole in the message, both UTF-16 units of it, under
        // the phone field's label.
        GuestRecord emoji = newGuest();
        emoji[FieldPhone] = QStringLiteral("Kaffee \U0001F600");
        QCOMPARE(Validate_Record(emoji),
                 std::optional<QString>(
                     u"Das Feld \"Telefon / Vorlieben\" enthält das Zeichen \"\U0001F600\", das "
                     u"nicht gespeichert werden kann. Bitte ersetzen Sie es."_s));
    }

    void guestListSteps() {
        // Builds a listed guest from only its index, family name and first names.
        const auto g = [](const char* index, const char* family, const char* first = "") {
            GuestRecord r;
            r[FieldIndex] = QString::fromUtf8(index);
            r[FieldFamilyName] = QString::fromUtf8(family);
            r[FieldFirstNames] = QString::fromUtf8(first);
            return DecodedGuest(r);
        };
        GuestList guests = {g("HMMr", "Müller", "Hans"), g("HMMrX", "Müllerx", "Hans"),
                            g("ZZ", "Zabel", "Zoe")};
        // Contained anywhere counts as a duplicate, also as the list writes ü.
        QVERIFY(Check_Duplicate(guests, u"MMr"));
        QVERIFY(Check_Duplicate(guests, u"Mue1ller"));
        QVERIFY(!Check_Duplicate(guests, u"QQ"));
        // Removing compares the whole index number.
        QCOMPARE(Remove_FromList(guests, u"HMMr"), 1);
        QCOMPARE(guests.size(), 2);
        QVERIFY(guests.first() == g("HMMrX", "Müllerx", "Hans"));
        // Tokens in a list line become letters again ("Gross1" becomes "Groß"), and the "---"
        // separators stay.
        QCOMPARE(guestListLine(u"Mue1ller---Gross1---"), QStringLiteral("Müller---Groß---"));
        // insertSorted puts each guest at its place by index, so the list reads AB, HMMrX, MM, ZZ.
        insertSorted(guests, g("AB", "Adam"));
        insertSorted(guests, g("MM", "Mann"));
        QStringList indexes;
        for (const DecodedGuest& guest : guests)
            indexes << guest.index().toString();
        QCOMPARE(indexes, (QStringList{u"AB"_s, u"HMMrX"_s, u"MM"_s, u"ZZ"_s}));
        // A stored record as the list keeps it: German tokens back to letters, field by field.
        GuestRecord escaped;
        escaped[FieldFamilyName] = u"Mue1ller-"_s;
        escaped[FieldPhone] = u"---"_s;
        // listGuest decodes each field of a stored record on its own; a phone field of "---" stays
        // as it is.
        const DecodedGuest listed = listGuest(escaped);
        QCOMPARE(listed.field(FieldFamilyName), u"Müller-"_s);
        QCOMPARE(listed.field(FieldPhone), u"---"_s);
    }

    void documentSelector() {
        // kDocumentChoose maps to nullopt, kDocumentUnknown to an empty text, and a real choice to
        // its document name.
        QCOMPARE(documentField(kDocumentChoose), std::nullopt);
        QCOMPARE(documentField(2), std::optional<QString>(QStringLiteral("Reisepass")));
        QCOMPARE(documentField(kDocumentUnknown), std::optional<QString>(QString()));
        // documentIndexOf is the reverse lookup; an empty name gives -1.
        QCOMPARE(documentIndexOf(u"Führerschein"), 3);
        QCOMPARE(documentIndexOf(u""), -1);
    }
};

// QTEST_APPLESS_MAIN creates no application object, which is enough for these pure rule checks.
QTEST_APPLESS_MAIN(TestEditorRules)
#include "tst_editor_rules.moc"
