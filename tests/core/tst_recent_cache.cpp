#include "core/recent_cache.h"

#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

class TestRecentCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Within the budget the values used longest ago go first; a value too heavy for
    // one entry is not kept (and takes the place of none).
    void keepsWhatWasUsedLast() {
        RecentCache<int> cache(/*maxEach*/ 40, /*maxTotal*/ 100);
        cache.remember(u"A"_s, 1, 30);
        cache.remember(u"B"_s, 2, 30);
        cache.remember(u"C"_s, 3, 30);
        QVERIFY(cache.find(u"A"_s));   // A is now the one used last
        cache.remember(u"D"_s, 4, 30); // 120: B goes
        QVERIFY(!cache.find(u"B"_s));
        QCOMPARE(*cache.find(u"A"_s), 1);
        QCOMPARE(*cache.find(u"C"_s), 3);
        QCOMPARE(*cache.find(u"D"_s), 4);
        QCOMPARE(cache.totalWeight(), 90);

        cache.remember(u"E"_s, 5, 41);
        QVERIFY(!cache.find(u"E"_s));
        QCOMPARE(cache.size(), 3);

        // A key remembered again replaces its value and weight.
        cache.remember(u"C"_s, 33, 10);
        QCOMPARE(*cache.find(u"C"_s), 33);
        QCOMPARE(cache.totalWeight(), 70);
        cache.remember(u"C"_s, 34, 41); // too heavy now: the old value goes as well
        QVERIFY(!cache.find(u"C"_s));
        QCOMPARE(cache.totalWeight(), 60);
    }
};

QTEST_GUILESS_MAIN(TestRecentCache)
#include "tst_recent_cache.moc"
