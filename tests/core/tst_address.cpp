#include "core/server_address.h"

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
        // A peer server stores the query as it arrives: every character a query may
        // hold travels raw, so the value it stores is the value that was sent.
        QTest::newRow("portal address") << QStringLiteral("https://portal.example/login?x=1&y=2")
                                        << QByteArray("https://portal.example/login?x=1&y=2");
        QTest::newRow("all sub-delimiters and @")
            << QStringLiteral("!$&'()*+,;=:@/?") << QByteArray("!$&'()*+,;=:@/?");
        QTest::newRow("unreserved") << QStringLiteral("A-z_0.9~") << QByteArray("A-z_0.9~");
        QTest::newRow("fragment and percent") << QStringLiteral("x#y 50%") << QByteArray("x%23y%2050%25");
        QTest::newRow("characters no query may hold")
            << QStringLiteral("\"<>\\^`{|}[]") << QByteArray("%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D");
        QTest::newRow("control characters")
            << QStringLiteral("a\r\nb\tc\x7F") << QByteArray("a%0D%0Ab%09c%7F");
        QTest::newRow("umlaut as one Windows-1252 byte")
            << QStringLiteral("M\u00FCller \u20AC") << QByteArray("M%FCller%20%80");
        QTest::newRow("dots in a query stay") << QStringLiteral("../x") << QByteArray("../x");
    }
    void queryEscaping() {
        QFETCH(QString, value);
        QFETCH(QByteArray, encoded);
        QCOMPARE(encodeQueryText(value), encoded);
    }

    void pathSegmentEscaping_data() {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("file name") << QStringLiteral("AB12C.ini") << QByteArray("AB12C.ini");
        QTest::newRow("slash and question mark") << QStringLiteral("a/b?c") << QByteArray("a%2Fb%3Fc");
        QTest::newRow("dot") << QStringLiteral(".") << QByteArray("%2E");
        QTest::newRow("dot dot") << QStringLiteral("..") << QByteArray("%2E%2E");
        QTest::newRow("three dots") << QStringLiteral("...") << QByteArray("%2E%2E%2E");
        QTest::newRow("dots inside stay") << QStringLiteral("..a..") << QByteArray("..a..");
        QTest::newRow("blank and hash") << QStringLiteral("a b#") << QByteArray("a%20b%23");
        QTest::newRow("sub-delimiters stay") << QStringLiteral("a+b&c=d") << QByteArray("a+b&c=d");
    }
    void pathSegmentEscaping() {
        QFETCH(QString, segment);
        QFETCH(QByteArray, encoded);
        QCOMPARE(encodePathSegment(segment), encoded);
    }

    void addresses() {
        const ServerAddress address(QStringLiteral("http://127.0.0.1:8470"));
        QCOMPARE(address.base(), QStringLiteral("http://127.0.0.1:8470/"));
        QCOMPARE(address.script(u"showflics.cgi", u"K4711"),
                 QByteArray("http://127.0.0.1:8470/korvalo/DATA/showflics.cgi?K4711"));
        QCOMPARE(address.script(u"mainini.cgi", u"demo;a,b,https://h/p?q,c"),
                 QByteArray("http://127.0.0.1:8470/korvalo/DATA/mainini.cgi?demo;a,b,https://h/p?q,c"));
        QCOMPARE(address.accountFile(u"demo", u"data/AB12C.ini"),
                 QByteArray("http://127.0.0.1:8470/korvalo/DATA/demo/data/AB12C.ini"));
        // A key taken from the server cannot climb out of the account folder.
        QCOMPARE(address.accountFile(u"demo", u"timestamp/../../x.ini"),
                 QByteArray("http://127.0.0.1:8470/korvalo/DATA/demo/timestamp/%2E%2E/%2E%2E/x.ini"));
        QCOMPARE(address.accountFile(u"..", u"x?.ini"),
                 QByteArray("http://127.0.0.1:8470/korvalo/DATA/%2E%2E/x%3F.ini"));
        QCOMPARE(address.accountFile(u"de/mo", u"main.ini"),
                 QByteArray("http://127.0.0.1:8470/korvalo/DATA/de%2Fmo/main.ini"));
        QCOMPARE(address.updateFile(u"main_n.ini"),
                 QByteArray("http://127.0.0.1:8470/korvalo/update/main_n.ini"));
        QCOMPARE(address.updateFile(u"../4.2.exe"),
                 QByteArray("http://127.0.0.1:8470/korvalo/update/..%2F4.2.exe"));
        QCOMPARE(address.rootFile(u"oasis2.ini"), QByteArray("http://127.0.0.1:8470/korvalo/oasis2.ini"));
    }
};

QTEST_GUILESS_MAIN(TestAddress)
#include "tst_address.moc"
