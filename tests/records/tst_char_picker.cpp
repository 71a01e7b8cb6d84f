// The special-character picker: its letters can all be stored, TC shows their
// codes, and a click goes to the right field.

#include "core/cp1252.h"
#include "records/char_picker.h"
#include "records/token_table.h"

#include <QSet>
#include <QTest>

using namespace korvalo;
using namespace korvalo::picker;

// Each test calls only the picker's free functions and the storage token table, so no QApplication
// is built (QTEST_APPLESS_MAIN).
class TestCharPicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void table() {
        const auto letters = ZeichenU();
        QCOMPARE(letters.size(), std::size_t(174));
        QList<int> expected;
        // The indexes 1..178 without the four gaps give the 174 letters counted above; building
        // the list in ascending order also checks that ZeichenU yields its letters sorted by
        // index.
        for (int i = 1; i <= 178; ++i) {
            if (i != 44 && i != 65 && i != 98 && i != 137)
                expected << i;
        }
        QList<int> indexes;
        QSet<char16_t> seen;
        for (const PickerLetter& l : letters) {
            indexes << l.index;
            // The failure message carries the index of the first repeated letter.
            QVERIFY2(!seen.contains(l.letter), qPrintable(QString::number(l.index)));
            seen.insert(l.letter);
        }
        QCOMPARE(indexes, expected);
        QCOMPARE(letterAt(44), std::nullopt);
        QCOMPARE(letterAt(179), std::nullopt);
        QCOMPARE(letterAt(178), std::optional<char16_t>(u'ẓ'));
    }

    // Every letter survives storage: as its own Windows-1252 code or as a token, and
    // exactly the listed letters keep their own code.
    void everyLetterCanBeStored() {
        const QString ownCode = QStringLiteral("áâàåãéêèçíîìïæÆóôòØúûùñëðÐ");
        QSet<char16_t> tokenLetters;
        for (const StorageToken& t : StorageTokenTable()) {
            tokenLetters.insert(t.decoded);
            for (char16_t c : t.encodedFrom) {
                if (c != 0)
                    tokenLetters.insert(c);
            }
        }
        for (const PickerLetter& l : ZeichenU()) {
            const QString letter(QChar(l.letter));
            const QString name = QString::number(l.index) + u' ' + letter;
            QVERIFY2(unicodeToCp1252(l.letter) >= 0 || tokenLetters.contains(l.letter), qPrintable(name));
            // escapeTokens leaving the one-letter string unchanged means the letter is stored as
            // itself; comparing both ways checks that exactly the letters of ownCode do this.
            const bool keepsOwnCode = escapeTokens(letter) == letter;
            QVERIFY2(keepsOwnCode == ownCode.contains(letter), qPrintable(name));
        }
    }

    void codeShown() {
        // codeText gives the letter's Unicode code point in decimal: 225 for á, 382 for ž.
        QCOMPARE(codeText(1), QStringLiteral("225"));  // á
        QCOMPARE(codeText(92), QStringLiteral("382")); // ž
        // An index with no letter gives an empty text.
        QCOMPARE(codeText(65), QString());
    }

    void target_data() {
        QTest::addColumn<int>("poshelper");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("field");
        // poshelper 0 is the search field, 1..15 are the record fields of the same number, and 16
        // or a negative value is None with field 0.
        QTest::newRow("start: search field") << 0 << int(Target::Kind::SearchField) << 0;
        QTest::newRow("family name") << 1 << int(Target::Kind::RecordField) << 1;
        QTest::newRow("birth name") << 3 << int(Target::Kind::RecordField) << 3;
        QTest::newRow("last field") << 15 << int(Target::Kind::RecordField) << 15;
        QTest::newRow("no such field") << 16 << int(Target::Kind::None) << 0;
        QTest::newRow("negative") << -1 << int(Target::Kind::None) << 0;
    }
    void target() {
        QFETCH(int, poshelper);
        QFETCH(int, kind);
        QFETCH(int, field);
        const Target t = targetOf(poshelper);
        QCOMPARE(int(t.kind), kind);
        QCOMPARE(t.field, field);
    }

    // Birth name last focused, then ž and á: appended in that order.
    void lettersAppendInOrder() {
        QString birthName = QStringLiteral("Kova");
        // letterAt is dereferenced unchecked because 92 and 1 are filled indexes, as table()
        // shows.
        for (int index : {92, 1})
            birthName = appendLetter(birthName, *letterAt(index));
        QCOMPARE(birthName, QStringLiteral("Kovažá"));
    }
};

QTEST_APPLESS_MAIN(TestCharPicker)
#include "tst_char_picker.moc"
