#include "core/cp1252.h"

#include <QTest>

using namespace korvalo;

class TestCp1252 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyByteSurvivesARoundTrip() {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        const QString text = fromCp1252(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(toCp1252(text), all);
    }

    void highCodes_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("unicode");
        QTest::newRow("euro") << 0x80 << 0x20AC;
        QTest::newRow("S caron") << 0x8A << 0x0160;
        QTest::newRow("OE") << 0x8C << 0x0152;
        QTest::newRow("z caron") << 0x9E << 0x017E;
        QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
        QTest::newRow("a umlaut") << 0xE4 << 0x00E4;
        QTest::newRow("sharp s") << 0xDF << 0x00DF;
    }
    void highCodes() {
        QFETCH(int, byte);
        QFETCH(int, unicode);
        QCOMPARE(int(cp1252ToUnicode(static_cast<unsigned char>(byte))), unicode);
        QCOMPARE(unicodeToCp1252(char16_t(unicode)), byte);
    }

    void characterOutsideTheCodePageBecomesQuestionMark_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("s cedilla") << QStringLiteral("Ba\u015Fak") << QByteArray("Ba?ak");
        QTest::newRow("cyrillic") << QStringLiteral("\u0416") << QByteArray("?");
        QTest::newRow("emoji is one character") << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
    }
    void characterOutsideTheCodePageBecomesQuestionMark() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toCp1252(text), bytes);
    }
};

QTEST_GUILESS_MAIN(TestCp1252)
#include "tst_cp1252.moc"
