// The pure rules of the settings: main.ini as it is sent, the branch settings file
// (download, save order, upload text) and the lines of the local OASIS logins.

#include "core/clock.h"
#include "core/key_digit_source.h"
#include "oasis/oasis_login.h"
#include "records/codec.h"
#include "settings/branch_settings_rules.h"
#include "settings/main_ini.h"

#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

class TestSettingsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Which input main.ini refuses, and with which text.
    void mainIniRefusal_data() {
        // The seven columns fill HeadOfficeInput in this order; an empty refusal means the input
        // is accepted.
        QTest::addColumn<QStringList>("input"); // pwdm pwds pwdd OASISseite OASISB OASISBN OASISP
        QTest::addColumn<QString>("refusal");
        const QString admin = u"Admin-Passwort zu kurz ! Mind. 4 Zeichen"_s;
        const QString user = u"User-Passwort zu kurz ! Mind. 4 Zeichen"_s;
        // QStringList(7) holds seven empty strings: nothing typed is accepted.
        QTest::newRow("nothing") << QStringList(7) << QString();
        QTest::newRow("three passwords")
            << QStringList{u"Adm1"_s, u"Dat2"_s, u"Spe3"_s, {}, {}, {}, {}} << QString();
        // A lone full password draws the user-password text, a lone blocks password (below) the
        // admin text, so a partly filled set of passwords is refused.
        QTest::newRow("only the full password") << QStringList{u"Admin1"_s, {}, {}, {}, {}, {}, {}} << user;
        QTest::newRow("full password short")
            << QStringList{u"Adm"_s, u"Daten2"_s, u"Sperr3"_s, {}, {}, {}, {}} << admin;
        QTest::newRow("only the blocks password")
            << QStringList{{}, {}, u"Sperr3"_s, {}, {}, {}, {}} << admin;
        QTest::newRow("blocks password short")
            << QStringList{u"Admin1"_s, u"Daten2"_s, u"Spe"_s, {}, {}, {}, {}} << user;
        // Plain fields travel as typed in a comma-separated line, so a comma or line break would
        // add fields; the refusal names the field by its label.
        QTest::newRow("comma in the address")
            << QStringList{{}, {}, {}, u"https://a.example/x,y"_s, {}, {}, {}}
            << u"Das Feld \"Adresse\" darf kein Komma und keinen Zeilenumbruch enthalten."_s;
        QTest::newRow("line break in the user number")
            << QStringList{{}, {}, {}, {}, {}, u"00\n1"_s, {}}
            << u"Das Feld \"Benutzernummer\" darf kein Komma und keinen Zeilenumbruch enthalten."_s;
        // Coded values travel as digits: a comma in them splits nothing.
        QTest::newRow("comma in coded values")
            << QStringList{u"Ad,min"_s, u"Da,ten"_s, u"Sp,err"_s, {}, u"Us,er"_s, {}, u"Pa,ss"_s}
            << QString();
    }
    void mainIniRefusal() {
        QFETCH(QStringList, input);
        QFETCH(QString, refusal);
        const HeadOfficeInput in{input[0], input[1], input[2], input[3], input[4], input[5], input[6]};
        // nullopt becomes an empty string so accepted rows compare against the empty refusal.
        QCOMPARE(korvalo::mainIniRefusal(in).value_or(QString()), refusal);
    }

    // What is sent reads back as what was typed; too short OASIS values go empty.
    void mainIniLineReadsBack() {
        SequenceKeyDigits keys{2, 8, 5};
        const HeadOfficeInput in{u"Admin,1"_s, u"Daten2"_s, u"Sperr3"_s, u"https://portal.example/o"_s,
                                 u"ab"_s,      u"001"_s,    u"Geheimß"_s};
        const QString line = mainIniLine(in, keys);
        // Seven fields give exactly six commas even though the full password contains one, because
        // coded values carry no raw comma.
        QCOMPARE(line.count(u','), 6);
        const MainIni back = parseMainIni(line);
        QCOMPARE(back.fullPassword, u"Admin,1"_s);
        QCOMPARE(back.dataPassword, u"Daten2"_s);
        QCOMPARE(back.blocksPassword, u"Sperr3"_s);
        QCOMPARE(back.oasisSite, in.oasisSite);
        QCOMPARE(back.oasisUser, QString()); // two characters are sent empty
        // The user field is empty in the raw line too, not only after parsing.
        QCOMPARE(line.split(u',').at(4), QString());
        QCOMPARE(back.oasisUserNr, u"001"_s);
        // A character beyond Latin letters (ß) survives coding and decoding.
        QCOMPARE(back.oasisPassword, u"Geheimß"_s);
        // Empty input stays empty in every field rather than being coded.
        QCOMPARE(mainIniLine(HeadOfficeInput{}, keys), u",,,,,,"_s);
    }

    void checkValues_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("checked");
        // A value is checked when its leading number is 1: blanks before are skipped, text after
        // the digits is ignored, and "01" reads as 1 while "11" and "2" do not.
        QTest::newRow("1") << u"1"_s << true;
        QTest::newRow("0") << u"0"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blank before") << u" 1"_s << true;
        QTest::newRow("text after") << u"1abc"_s << true;
        QTest::newRow("01") << u"01"_s << true;
        QTest::newRow("2") << u"2"_s << false;
        QTest::newRow("11") << u"11"_s << false;
        QTest::newRow("text") << u"ja"_s << false;
    }
    void checkValues() {
        QFETCH(QString, value);
        QFETCH(bool, checked);
        QCOMPARE(isCheckedValue(value), checked);
    }

    void downloadAndUploadText() {
        const QString reply = u"[clients],Fset=1,R2=,win=0,,[settings],CGpwd=a b,RP=\r\n"_s;
        const QString ini = filialIniFromReply(reply);
        // Each comma becomes a CRLF, the double comma gives an empty line, and the trailing CRLF
        // of the reply is dropped.
        QCOMPARE(ini, u"[clients]\r\nFset=1\r\nR2=\r\nwin=0\r\n\r\n[settings]\r\nCGpwd=a b\r\nRP="_s);
        // Lines shorter than 4 characters (blank lines, "R2=") are left out.
        QCOMPARE(branchUploadText(ini + u"\r\n"_s), u";[clients],Fset=1,win=0,[settings],CGpwd=a b"_s);
        // Empty text gives an empty result, not a lone ";".
        QCOMPARE(branchUploadText(QString()), QString());
    }

    // The order in which saving writes the keys, with OASIS on and off.
    void writeOrder_data() {
        QTest::addColumn<bool>("oasis");
        QTest::addColumn<QStringList>("keys");
        // The keys after the OASIS group are the same whether OASIS is on or off.
        const QStringList tail{u"L5"_s,   u"win"_s,  u"automin"_s, u"nomin"_s,  u"winb"_s,  u"noclose"_s,
                               u"K2"_s,   u"fa"_s,   u"pass"_s,    u"CG"_s,     u"CGIP"_s,  u"CGP1"_s,
                               u"CGP2"_s, u"CGP3"_s, u"CGCam"_s,   u"CGUser"_s, u"CGpwd"_s, u"RIP"_s,
                               u"RP"_s,   u"R1S"_s,  u"FPaktiv"_s};
        // Only with OASIS on is OASISUserNr written, between OASISpwd and OASISSite.
        QTest::newRow("OASIS on") << true
                                  << QStringList{u"COVIDLOG"_s, u"OASIS"_s,       u"OASISUser"_s,
                                                 u"OASISpwd"_s, u"OASISUserNr"_s, u"OASISSite"_s} +
                                         tail;
        QTest::newRow("OASIS off") << false
                                   << QStringList{u"COVIDLOG"_s, u"OASIS"_s, u"OASISUser"_s, u"OASISpwd"_s,
                                                  u"OASISSite"_s} +
                                          tail;
    }
    void writeOrder() {
        QFETCH(bool, oasis);
        QFETCH(QStringList, keys);
        BranchPanelValues v;
        v.oasisActive = oasis;
        v.oasisUser = u"benutzer"_s;
        v.oasisPassword = u"pw"_s;
        v.oasisUserNr = u"002"_s;
        v.oasisSite = u"https://o.example"_s;
        SequenceKeyDigits digits{3};
        const QList<SettingWrite> writes = branchSettingWrites(v, digits);
        QStringList written;
        for (const SettingWrite& w : writes) {
            written << w.key;
            // Keys up to and including "pass" go to [clients], the rest to [settings]: with OASIS
            // on "pass" is at index 14, so the first 15 writes must be in clients; with OASIS off
            // it is the first 14.
            QCOMPARE(w.section, written.size() <= keys.indexOf(u"pass"_s) + 1 ? u"clients"_s : u"settings"_s);
        }
        QCOMPARE(written, keys);
        // A default panel still writes FPaktiv as 1.
        QCOMPARE(writes.last().value, u"1"_s); // FPaktiv
        const auto value = [&writes](const QString& key) {
            for (const SettingWrite& w : writes)
                if (w.key == key)
                    return w.value;
            return u"<none>"_s;
        };
        if (oasis) {
            // User and password are written coded and decode back to what was typed, while the
            // site is written as it stands.
            QCOMPARE(Decode_Setting(SettingBranchOasisUser, value(u"OASISUser"_s)), u"benutzer"_s);
            QCOMPARE(Decode_Setting(SettingBranchOasisPassword, value(u"OASISpwd"_s)), u"pw"_s);
            QCOMPARE(value(u"OASISSite"_s), v.oasisSite);
        } else {
            // With OASIS off, OASIS is written as 0 and the other three are written empty even
            // though the panel holds values, so switching off clears them.
            for (const QString& key : {u"OASIS"_s, u"OASISUser"_s, u"OASISpwd"_s, u"OASISSite"_s})
                QCOMPARE(value(key), key == u"OASIS" ? u"0"_s : QString());
        }
        QCOMPARE(value(u"pass"_s), QString()); // an empty box gives an empty coded value
        QVERIFY(!unsendableSetting(writes));
        v.cameraUser = u"a,b"_s;
        // A comma in a plain field makes the settings unsendable, and the result names the field
        // by its label.
        QCOMPARE(unsendableSetting(branchSettingWrites(v, digits))->typedIn, u"Kamera Benutzername"_s);
        v.cameraUser.clear();
        v.menuPassword = u"me,nu"_s; // coded: travels as digits
        // The menu password is coded, so its comma does no harm.
        QVERIFY(!unsendableSetting(branchSettingWrites(v, digits)));
    }

    void oasisLoginLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("parts"); // label user userNr password; empty: skipped
        // Lines of 10 characters or fewer are skipped; at 11 a line missing its last part still
        // parses, with an empty password.
        QTest::newRow("10 characters") << u"ab---c---d"_s << QStringList();
        QTest::newRow("11 characters")
            << u"ab---c---de"_s << QStringList{u"ab"_s, u"c"_s, u"de"_s, QString()};
        // The label is percent-decoded, so %20 becomes a space.
        QTest::newRow("whole") << u"Filiale%20Nord---user1---001---geheim"_s
                               << QStringList{u"Filiale Nord"_s, u"user1"_s, u"001"_s, u"geheim"_s};
        // Only the first three separators split the line; any further "---" stays in the password.
        QTest::newRow("password with ---")
            << u"Nord---u---001---ge---heim"_s << QStringList{u"Nord"_s, u"u"_s, u"001"_s, u"ge---heim"_s};
        // A long line without separators becomes a label alone.
        QTest::newRow("any 11 characters") << u"ohne trenner"_s << QStringList{u"ohne trenner"_s, {}, {}, {}};
    }
    void oasisLoginLines() {
        QFETCH(QString, line);
        QFETCH(QStringList, parts);
        const std::optional<LocalOasisLogin> login = parseOasisLoginLine(line);
        QCOMPARE(login.has_value(), !parts.isEmpty());
        if (!login)
            return;
        // The extra parentheses keep the commas of the braced list from splitting the macro
        // arguments.
        QCOMPARE((QStringList{login->label, login->login.user, login->login.userNr, login->login.password}),
                 parts);
    }

    void oasisLoginOrderAndStorable() {
        QList<LocalOasisLogin> list;
        // insertOasisLogin returns the index where the new entry landed in the sorted list.
        const auto add = [&list](const QString& label, const QString& user) {
            return insertOasisLogin(list,
                                    LocalOasisLogin{label, OasisLogin{user, u"001"_s, u"pw"_s}, {}, false});
        };
        QCOMPARE(add(u"Nord"_s, u"b"_s), 0);
        // Ä sorts with A, so "Ärger" goes before "Nord".
        QCOMPARE(add(u"Ärger"_s, u"x"_s), 0); // as German dictionaries sort
        // Equal labels are ordered by user: with Ärger and Nord/b in the list, Nord/a lands at 1.
        QCOMPARE(add(u"Nord"_s, u"a"_s), 1);
        // The list is now Ärger, Nord/a, Nord/b; an identical Nord/b goes after its twin, at 3.
        QCOMPARE(add(u"Nord"_s, u"b"_s), 3); // an equal line goes after
        // line() joins label, user, number and password with "---".
        QCOMPARE(list.at(1).line(), u"Nord---a---001---pw"_s);

        // unstorableOasisField names the first field that cannot be stored: "---" in the label,
        // user or password, or a line break in the number; nullopt when all can be stored.
        QCOMPARE(unstorableOasisField(u"Nord"_s, {u"u"_s, u"001"_s, u"p"_s}), std::nullopt);
        QCOMPARE(unstorableOasisField(u"No---rd"_s, {}), std::optional<QString>(u"Speichern unter"_s));
        QCOMPARE(unstorableOasisField(u"Nord"_s, {u"u---"_s, {}, {}}),
                 std::optional<QString>(u"Benutzername"_s));
        QCOMPARE(unstorableOasisField(u"Nord"_s, {{}, u"0\n1"_s, {}}),
                 std::optional<QString>(u"Benutzernummer"_s));
        QCOMPARE(unstorableOasisField(u"Nord"_s, {{}, {}, u"a---b"_s}),
                 std::optional<QString>(u"Passwort"_s));

        const OasisLogin global{u"g"_s, u"001"_s, u"gp"_s};
        const OasisLogin local{u"l"_s, u"002"_s, u"lp"_s};
        // A local login that has a user wins; with an empty local user the global login is used,
        // and the site passes through unchanged.
        QCOMPARE(chooseOasisAccess(u"site"_s, global, local), (OasisAccess{u"site"_s, local}));
        QCOMPARE(chooseOasisAccess(u"site"_s, global, OasisLogin{{}, u"002"_s, u"lp"_s}),
                 (OasisAccess{u"site"_s, global}));
    }
};

// The rules need no application object, so no QApplication is created.
QTEST_APPLESS_MAIN(TestSettingsRules)
#include "tst_settings_rules.moc"
