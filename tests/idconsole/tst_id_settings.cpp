// The keys the ID console writes into a branch's settings file.

#include "core/clock.h"
#include "core/key_digit_source.h"
#include "idconsole/id_settings.h"
#include "records/codec.h"

#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

class TestIdSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Order, OASIS always "1", check boxes as "1"/"0", coded values decodable, empty
    // boxes empty, typed values named for the refusal of ",".
    void writes() {
        SequenceKeyDigits keys{3, 7, 1, 9, 4};
        IdPanelValues v;
        v.logFile = true;
        v.oasisUser = u"idUser"_s;
        v.oasisUserNr = u"002"_s;
        v.oasisSite = u"https://portal.example/oasisweb/index.xhtml"_s;
        v.fullScreen = true;
        const QList<SettingWrite> w = idSettingWrites(v, keys);
        QStringList order;
        for (const SettingWrite& s : w) {
            QCOMPARE(s.section, u"clients"_s);
            order << s.key;
        }
        QCOMPARE(order, (QStringList{u"log"_s, u"OASIS"_s, u"OASISUser"_s, u"OASISpwd"_s, u"OASISUserNr"_s,
                                     u"OASISSite"_s, u"OASISs"_s, u"FullS"_s, u"win"_s, u"pass"_s}));
        QCOMPARE(w[0].value, u"1"_s);
        QCOMPARE(w[1].value, u"1"_s);
        QCOMPARE(Decode_Setting(SettingBranchOasisUser, w[2].value), u"idUser"_s);
        QCOMPARE(w[3].value, QString()); // empty password box
        QCOMPARE(w[4].value, u"002"_s);
        QCOMPARE(w[5].value, v.oasisSite);
        QCOMPARE(w[6].value, u"0"_s);
        QCOMPARE(w[7].value, u"1"_s);
        QCOMPARE(w[9].value, QString());

        v.logFile = false;
        v.oasisSite = u"a,b"_s;
        const QList<SettingWrite> refused = idSettingWrites(v, keys);
        QCOMPARE(refused[0].value, u"0"_s);
        QCOMPARE(refused[1].value, u"1"_s); // whatever the panel says
        QCOMPARE(unsendableSetting(refused)->key, u"OASISSite"_s);
    }

    // Only the key of that section changes its spelling; values and other lines stay.
    void keySpelling_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("upper case") << u"[clients]\r\nLOG=1\r\nOASIS=1\r\n"_s
                                    << u"[clients]\r\nlog=1\r\nOASIS=1\r\n"_s;
        QTest::newRow("other section")
            << u"[other]\r\nLOG=1\r\n[Clients]\r\nLog=0"_s << u"[other]\r\nLOG=1\r\n[Clients]\r\nlog=0"_s;
        QTest::newRow("longer key, value with LOG")
            << u"[clients]\r\nLOGS=LOG=1"_s << u"[clients]\r\nLOGS=LOG=1"_s;
    }
    void keySpelling() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(withKeySpelling(in, u"clients", u"log"), out);
    }
};

QTEST_GUILESS_MAIN(TestIdSettings)
#include "tst_id_settings.moc"
