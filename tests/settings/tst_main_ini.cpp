// Reading the head-office settings file main.ini.

#include "core/clock.h"
#include "records/codec.h"
#include "settings/main_ini.h"

#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

class TestMainIni : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data() {
        SequenceKeyDigits keys{4, 9, 2};
        const QString pwd1 = Encode_Setting(SettingFullPassword, u"Admin1"_s, keys);
        const QString pwd2 = Encode_Setting(SettingDataPassword, u"Daten2"_s, keys);
        const QString pwd3 = Encode_Setting(SettingBlocksOnlyPassword, u"Sperr3"_s, keys);
        const QString user = Encode_Setting(SettingGlobalOasisUser, u"Benutzer"_s, keys);
        const QString password = Encode_Setting(SettingGlobalOasisPassword, u"Passwört"_s, keys);
        const QString full =
            QStringList{pwd1, pwd2, pwd3, u"https://portal%20eins.example/a%20b"_s, user, u"001"_s, password}
                .join(u',');

        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("values"); // PWD1 PWD2 PWD3 OASISseite OASIS1 OASISBN OASIS2
        const QStringList none(7);
        QTest::newRow("error page") << u"<HTML><BODY>404</BODY></HTML>"_s << false << none;
        QTest::newRow("no reply") << QString() << true << none;
        QTest::newRow("seven empty values") << u",,,,,,"_s << true << none;
        const QStringList all{u"Admin1"_s,   u"Daten2"_s, u"Sperr3"_s,  u"https://portaleins.example/ab"_s,
                              u"Benutzer"_s, u"001"_s,    u"Passwört"_s};
        QTest::newRow("all values") << full << true << all;
        QTest::newRow("line break at the end") << full + u"\r\n"_s << true << all;
        QTest::newRow("only the passwords")
            << QStringList{pwd1, pwd2, pwd3}.join(u',') << true
            << QStringList{u"Admin1"_s, u"Daten2"_s, u"Sperr3"_s, {}, {}, {}, {}};
    }
    void parse() {
        QFETCH(QString, reply);
        QFETCH(bool, loaded);
        QFETCH(QStringList, values);
        const HeadOfficeSettings s = parseMainIni(reply);
        QCOMPARE(s.loaded, loaded);
        QCOMPARE(s.raw, loaded ? reply : QString());
        QCOMPARE(QStringList({s.fullPassword, s.dataPassword, s.blocksPassword, s.oasisSite, s.oasisUser,
                              s.oasisUserNr, s.oasisPassword}),
                 values);
    }
};

QTEST_MAIN(TestMainIni)
#include "tst_main_ini.moc"
