// Reading the head-office settings file main.ini.

#include "core/clock.h"
#include "core/key_digit_source.h"
#include "records/codec.h"
#include "settings/main_ini.h"

#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

// Tests parseMainIni, which turns a reply of up to seven comma-separated fields into a MainIni
// with a loaded flag, the raw text, the decoded values and the names of damaged fields. The data
// rows build coded fields with Encode_Setting and fixed key digits, so the parser must decode them
// back to the plain texts the rows expect. parse checks the loaded flag, raw text and values;
// damagedValues checks the damaged list, needsPasswordPrompt and promptPasswords;
// errorStatusLoadsNothing passes a Reply carrying an HTTP status.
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
        // The field order is the three passwords, site, user, user number and password, as in the
        // values column; the site is plain text and its "%20" is expected to vanish rather than
        // become a space, as the all list shows.
        const QString full =
            QStringList{pwd1, pwd2, pwd3, u"https://portal%20eins.example/a%20b"_s, user, u"001"_s, password}
                .join(u',');

        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("values"); // PWD1 PWD2 PWD3 OASISseite OASIS1 OASISBN OASIS2
        // Seven null strings, one per field, stand for a reply where nothing is set.
        const QStringList none(7);
        // An HTML error page is not loaded, so parse also expects an empty raw text for it.
        QTest::newRow("error page") << u"<HTML><BODY>404</BODY></HTML>"_s << false << none;
        // A null reply still counts as loaded, with every field empty.
        QTest::newRow("no reply") << QString() << true << none;
        QTest::newRow("seven empty values") << u",,,,,,"_s << true << none;
        const QStringList all{u"Admin1"_s,   u"Daten2"_s, u"Sperr3"_s,  u"https://portaleins.example/ab"_s,
                              u"Benutzer"_s, u"001"_s,    u"Passwört"_s};
        QTest::newRow("all values") << full << true << all;
        QTest::newRow("line break at the end") << full + u"\r\n"_s << true << all;
        // A coded value that is there but decodes to nothing is damaged, never unset.
        QTest::newRow("damaged full password") << u"55-78-,,,,,,"_s << true << none;
        // Fields without valid codes come out empty, while the plain site field "a%20b" still
        // yields "ab".
        QTest::newRow("damaged: no codes")
            << u"abc,x-y-,300-,a%20b,,,-"_s << true << QStringList{{}, {}, {}, u"ab"_s, {}, {}, {}};
        // A reply with only three fields leaves the four OASIS fields empty.
        QTest::newRow("only the passwords")
            << QStringList{pwd1, pwd2, pwd3}.join(u',') << true
            << QStringList{u"Admin1"_s, u"Daten2"_s, u"Sperr3"_s, {}, {}, {}, {}};
    }
    void parse() {
        QFETCH(QString, reply);
        QFETCH(bool, loaded);
        QFETCH(QStringList, values);
        const MainIni s = parseMainIni(reply);
        QCOMPARE(s.loaded, loaded);
        // raw keeps the reply text only when it was loaded; otherwise it must be empty.
        QCOMPARE(s.raw, loaded ? reply : QString());
        QCOMPARE(QStringList({s.fullPassword, s.dataPassword, s.blocksPassword, s.oasisSite, s.oasisUser,
                              s.oasisUserNr, s.oasisPassword}),
                 values);
    }

    // Which holders count as damaged, and what the password prompt then does.
    void damagedValues_data() {
        SequenceKeyDigits keys{4, 9, 2};
        const QString pwd1 = Encode_Setting(SettingFullPassword, u"Admin1"_s, keys);
        const QString pwd2 = Encode_Setting(SettingDataPassword, u"Daten2"_s, keys);
        const QString pwd3 = Encode_Setting(SettingBlocksOnlyPassword, u"Sperr3"_s, keys);
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("damaged");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<QStringList>("promptPasswords");
        // Three null strings for the full, data and blocks prompt passwords.
        const QStringList none(3);
        QTest::newRow("no passwords") << u",,,,,,"_s << QStringList() << false << none;
        QTest::newRow("three passwords") << QStringList{pwd1, pwd2, pwd3}.join(u',') << QStringList() << true
                                         << QStringList{u"Admin1"_s, u"Daten2"_s, u"Sperr3"_s};
        // Only the service code opens a console whose full-access password is damaged.
        QTest::newRow("full password decodes to nothing")
            << QStringList{u"55-78-"_s, pwd2, pwd3}.join(u',') << QStringList{u"PWD1"_s} << true << none;
        // Plain text in the full-password field counts as damaged PWD1: the prompt still appears,
        // but with no passwords.
        QTest::newRow("full password no code text")
            << u"Admin,,,,,,"_s << QStringList{u"PWD1"_s} << true << none;
        // A damaged data password blanks only that prompt password; the other two stay usable.
        QTest::newRow("data password damaged")
            << QStringList{pwd1, u"55-78-"_s, pwd3}.join(u',') << QStringList{u"PWD2"_s} << true
            << QStringList{u"Admin1"_s, {}, u"Sperr3"_s};
        // Damaged OASIS fields are listed, but no password field is set, so no prompt is asked
        // for.
        QTest::newRow("OASIS values damaged")
            << u",,,,55-78-,,999-"_s << QStringList{u"OASIS1"_s, u"OASIS2"_s} << false << none;
    }
    void damagedValues() {
        QFETCH(QString, reply);
        QFETCH(QStringList, damaged);
        QFETCH(bool, prompt);
        QFETCH(QStringList, promptPasswords);
        const MainIni s = parseMainIni(reply);
        QCOMPARE(s.damaged, damaged);
        QCOMPARE(s.needsPasswordPrompt(), prompt);
        const ConsolePasswords p = s.promptPasswords();
        QCOMPARE(QStringList({p.full, p.data, p.blocks}), promptPasswords);
    }

    // A reply with an error status loads nothing, whatever its text.
    void errorStatusLoadsNothing() {
        SequenceKeyDigits keys{4, 9, 2};
        const QString pwd1 = Encode_Setting(SettingFullPassword, u"Admin1"_s, keys);
        const MainIni missing = parseMainIni(Reply{u"<html><body>404 Not Found</body></html>"_s, true, 404});
        QVERIFY(!missing.loaded);
        QVERIFY(!missing.needsPasswordPrompt());
        // A 500 status loads nothing even though the body is a valid coded password.
        QVERIFY(!parseMainIni(Reply{pwd1, true, 500}).loaded);
        // The same body with status 200 loads and decodes it.
        const MainIni found = parseMainIni(Reply{pwd1, true, 200});
        QVERIFY(found.loaded);
        QCOMPARE(found.fullPassword, u"Admin1"_s);
    }
};

QTEST_MAIN(TestMainIni)
#include "tst_main_ini.moc"
