#include "core/address.h"

#include <QTest>

using namespace korvalo;

class TestAddress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queryEscaping_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("plain separators stay")
            << QStringLiteral("K4711;AB12C;65-98---55") << QByteArray("K4711;AB12C;65-98---55");
        QTest::newRow("blank") << QStringLiteral("15.12.2026 10:00:00")
                               << QByteArray("15.12.2026%2010:00:00");
        QTest::newRow("cannot add a parameter") << QStringLiteral("a&b=c") << QByteArray("a%26b=c");
        QTest::newRow("cannot end the query") << QStringLiteral("x#y?z") << QByteArray("x%23y%3Fz");
        QTest::newRow("percent and plus") << QStringLiteral("50%+1") << QByteArray("50%25%2B1");
        QTest::newRow("no path") << QStringLiteral("../../etc/passwd")
                                 << QByteArray("..%2F..%2Fetc%2Fpasswd");
        QTest::newRow("brackets") << QStringLiteral("[x]") << QByteArray("%5Bx%5D");
        QTest::newRow("line break") << QStringLiteral("a\r\nb") << QByteArray("a%0D%0Ab");
        QTest::newRow("umlaut as one Windows-1252 byte")
            << QStringLiteral("M\u00FCller") << QByteArray("M%FCller");
        QTest::newRow("unreserved") << QStringLiteral("A-z_0.9~:,") << QByteArray("A-z_0.9~:,");
    }
    void queryEscaping() {
        QFETCH(QString, value);
        QFETCH(QByteArray, encoded);
        QCOMPARE(encodeQueryText(value), encoded);
    }

    void addresses() {
        const ServerAddress address(QStringLiteral("http://127.0.0.1:8470"));
        QCOMPARE(address.base(), QStringLiteral("http://127.0.0.1:8470/"));
        QCOMPARE(address.script(u"showflics.cgi", u"K4711"),
                 QByteArray("http://127.0.0.1:8470/korvalo/DATA/showflics.cgi?K4711"));
        QCOMPARE(address.accountFile(u"demo", u"data/AB12C.ini"),
                 QByteArray("http://127.0.0.1:8470/korvalo/DATA/demo/data/AB12C.ini"));
        // A key taken from the server cannot climb out of the account folder.
        QCOMPARE(address.accountFile(u"demo", u"timestamp/../../x.ini"),
                 QByteArray("http://127.0.0.1:8470/korvalo/DATA/demo/timestamp/%2E%2E/%2E%2E/x.ini"));
        QCOMPARE(address.updateFile(u"main_n.ini"),
                 QByteArray("http://127.0.0.1:8470/korvalo/update/main_n.ini"));
        QCOMPARE(address.rootFile(u"oasis2.ini"), QByteArray("http://127.0.0.1:8470/korvalo/oasis2.ini"));
    }
};

QTEST_GUILESS_MAIN(TestAddress)
#include "tst_address.moc"
