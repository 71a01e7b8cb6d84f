// The branch settings panel through its controls, against the reference data server:
// opening, loading a branch's file (defaults, coded values, the window-option rules),
// saving in the file's order with the untouched keys kept, refusals, lost replies and
// an unreachable server.

#include "core/key_digit_source.h"
#include "io/profile_store.h"
#include "records/codec.h"
#include "tests/settings/settings_console.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QStringListModel>

using namespace korvalo;
using namespace korvalo::test;

namespace {

const QString kSaved = u"Hinweis: Die Daten wurden erfolgreich an den Server gesenden und stehen nach dem "
                       u"Neustart der Filial-Software zur Verfügung."_s;
const QString kUploadFailed = u"Fehler: Fehler beim Upload !!!"_s;
const QString kChooseBranch = u"Hinweis: Bitte zuerst Filiale auswählen."_s;
const QString kNotFound = u"Hinweis: Keine Konfiguration gefunden."_s;

QString xFile(const QString& key) {
    return u"x"_s + key + u".ini"_s;
}

void openPanel(SettingsConsole& c) {
    SettingsConsole::click(c.ui().Settings);
    QVERIFY(c.shown(c.ui().setuppic));
}

// Chooses row of List2 with a click.
void clickBranch(SettingsConsole& c, int row) {
    userClickRow(c.branch().List2, row);
}

int selectedRow(const QAbstractItemView* view) {
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool checked(SettingsConsole& c, const char* name) {
    return c.branch().findChild<QCheckBox*>(QString::fromLatin1(name))->isChecked();
}

QString text(SettingsConsole& c, const char* name) {
    return c.branch().findChild<QLineEdit*>(QString::fromLatin1(name))->text();
}

// A branch file as the server keeps it; coded values encoded here.
QByteArray fullFile(KeyDigitSource& keys) {
    return (u"[clients],Fset=1,COVIDLOG=0,LocalBlock=1,OASIS=1,OASISUser="_s +
            Encode_Setting(SettingBranchOasisUser, u"filialUser"_s, keys) + u",OASISpwd="_s +
            Encode_Setting(SettingBranchOasisPassword, u"filialPw"_s, keys) +
            u",OASISUserNr=007,OASISSite=https://o.example/web,win=1,automin=0,nomin=1,winb=0,noclose=1,K2=0,"
            u"L5=0,fa=1,pass="_s +
            Encode_Setting(SettingBranchMenuPassword, u"menü"_s, keys) +
            u",extra=a%20b,[settings],CGIP=10.0.0.5,CGP1=81,CGP2=4551,CGP3=5551,CGCam=2,CGUser=cam,"
            u"CGpwd=cam;pw,CG=1,RIP=12,RP=86,R1=1,R2=0,R1S=4,R2S=7,Ra=1,I1=1,I2=0,FPaktiv=0"_s)
        .toLatin1();
}

} // namespace

class TestBranchSettingsUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With a branch chosen in the main window the panel chooses it and loads its file.
    void openWithBranchChosen() {
        SettingsConsole c;
        c.setServerFile(xFile(u"AB12C"_s), fullFile(c.h.keys));
        QVERIFY(c.start());
        c.main->chooseBranch(0);
        openPanel(c);
        for (QWidget* hidden : {static_cast<QWidget*>(c.ui().Settings),
                                static_cast<QWidget*>(c.ui().Settings2), static_cast<QWidget*>(c.ui().RX)})
            QVERIFY(!c.shown(hidden));
        QCOMPARE(selectedRow(c.branch().List2), 0);
        QCOMPARE(selectedRow(c.ui().lics), 0); // the main window's branch stays chosen
        QCOMPARE(c.branch().fdetails->text(), u"12345   Neustadt   AB12C"_s);
        QCOMPARE(c.branch().flizenz->text(), u"AB12C"_s);
        QCOMPARE(c.branch().meldungs->text(), QString());
        QCOMPARE(c.takeMessages(), QStringList());

        // Every control as the file says, coded values decoded, hidden ones included.
        for (const char* on : {"Fset", "localblock", "OASISaktiv", "Check4", "nomin", "noclose", "FaceAktiv",
                               "CGaktiv", "Raktiv", "I1"})
            QVERIFY2(checked(c, on), on);
        for (const char* off : {"CovidLogFile", "Check3", "winblock", "K2", "lfive", "I2", "FPaktiv"})
            QVERIFY2(!checked(c, off), off);
        QCOMPARE(text(c, "OASISUser"), u"filialUser"_s);
        QCOMPARE(text(c, "OASISpwd"), u"filialPw"_s);
        QCOMPARE(text(c, "pwdn1"), u"menü"_s);
        QCOMPARE(text(c, "OASISUserNr"), u"007"_s);
        QCOMPARE(text(c, "OASISSite"), u"https://o.example/web"_s);
        QCOMPARE(text(c, "CGpwd"), u"cam;pw"_s);
        QCOMPARE(text(c, "RP"), u"86"_s);
        QCOMPARE(text(c, "R1sec"), u"4"_s);
        QVERIFY(!c.shown(c.branch().Fset));
        QVERIFY(!c.shown(c.branch().FPaktiv));

        SettingsConsole::click(c.branch().Picture1);
        QVERIFY(!c.shown(c.ui().setuppic));
        QVERIFY(c.shown(c.ui().Settings) && c.shown(c.ui().Settings2) && c.shown(c.ui().RX));
    }

    // A changed box is not dropped silently: choosing another branch or closing the
    // panel asks first; "Nein" keeps the branch, the panel and the input.
    void unsavedInputIsAskedAbout() {
        SettingsConsole c;
        c.setServerFile(xFile(u"AB12C"_s), fullFile(c.h.keys));
        QVERIFY(c.start());
        c.main->chooseBranch(0);
        openPanel(c);
        QCOMPARE(selectedRow(c.branch().List2), 0);
        QVERIFY(!checked(c, "K2"));
        SettingsConsole::click(c.branch().K2);
        QVERIFY(checked(c, "K2"));

        QStringList asked;
        bool discard = false;
        bool yesByDefault = false;
        Dialogs::setMessageHandler([&](const Dialogs::Message& box) {
            asked << box.title + u": "_s + box.text;
            yesByDefault |= box.kind == Dialogs::Kind::Question && box.defaultButton == Dialogs::Default::Yes;
            return box.kind == Dialogs::Kind::Question ? discard : true;
        });
        const QString question = u"Frage: Ungespeicherte Eingaben verwerfen?"_s;
        const int requests = int(c.watched.requests.size());
        QVERIFY(userClickRow(c.branch().List2, 1));
        QCOMPARE(asked, QStringList{question});
        QCOMPARE(selectedRow(c.branch().List2), 0);
        QCOMPARE(c.branch().flizenz->text(), u"AB12C"_s);
        QVERIFY(checked(c, "K2"));
        QCOMPARE(int(c.watched.requests.size()), requests); // nothing loaded

        asked.clear();
        SettingsConsole::click(c.branch().Picture1);
        QCOMPARE(asked, QStringList{question});
        QVERIFY(c.shown(c.ui().setuppic));
        QVERIFY(checked(c, "K2"));

        // "Ja": the other branch is loaded.
        asked.clear();
        discard = true;
        QVERIFY(userClickRow(c.branch().List2, 1));
        QCOMPARE(asked, (QStringList{question, u"Hinweis: Keine Konfiguration gefunden."_s}));
        QCOMPARE(c.branch().flizenz->text(), u"ZW22B"_s);
        QVERIFY(!checked(c, "K2"));

        // Loaded and untouched: closing asks nothing.
        asked.clear();
        SettingsConsole::click(c.branch().Picture1);
        QVERIFY(asked.isEmpty());
        QVERIFY(!c.shown(c.ui().setuppic));
        QVERIFY(!yesByDefault);
    }

    // Without a chosen branch the panel waits; saving and FaceAktiv say so.
    void openWithoutBranch() {
        SettingsConsole c;
        QVERIFY(c.start());
        openPanel(c);
        QCOMPARE(selectedRow(c.branch().List2), -1);
        QCOMPARE(c.branch().list2Model->rowCount(), 2);
        QCOMPARE(c.branch().fdetails->text(), u"keine Filial ausgewählt"_s);
        for (const QByteArray& request : std::as_const(c.watched.requests))
            QVERIFY2(!request.contains("/x"), request.constData());
        SettingsConsole::click(c.branch().FaceAktiv);
        QVERIFY(checked(c, "FaceAktiv")); // the box keeps its new state
        QCOMPARE(c.takeMessages(), QStringList{kChooseBranch});
        SettingsConsole::click(c.branch().savefiliale);
        QCOMPARE(c.takeMessages(), QStringList{kChooseBranch});
        QCOMPARE(c.watched.count("addfilialini.cgi"), 0);
    }

    // Missing keys show their defaults; a missing file says so, and saving creates it.
    void defaults_data() {
        QTest::addColumn<QByteArray>("file"); // empty: none on the server
        QTest::newRow("no [settings] section") << QByteArray("[clients],COVIDLOG=1");
        QTest::newRow("no file") << QByteArray();
    }
    void defaults() {
        QFETCH(QByteArray, file);
        SettingsConsole c;
        if (!file.isEmpty())
            c.setServerFile(xFile(u"AB12C"_s), file);
        QVERIFY(c.start());
        openPanel(c);
        clickBranch(c, 0);
        QCOMPARE(c.takeMessages(), file.isEmpty() ? QStringList{kNotFound} : QStringList());
        QCOMPARE(QFileInfo::exists(c.h.folders().filialIni()), !file.isEmpty());
        QCOMPARE((QStringList{text(c, "CGP1"), text(c, "CGP2"), text(c, "CGP3"), text(c, "CGCam"),
                              text(c, "RP"), text(c, "R1sec"), text(c, "OASISUserNr")}),
                 (QStringList{u"80"_s, u"4550"_s, u"5550"_s, u"1"_s, u"85"_s, u"3"_s, u"001"_s}));
        QVERIFY(checked(c, "lfive"));
        QCOMPARE(checked(c, "CovidLogFile"), !file.isEmpty());

        SettingsConsole::click(c.branch().savefiliale);
        QCOMPARE(c.takeMessages(), QStringList{kSaved});
        // "RIP=" and the empty keys of 3 characters ("RP=" would be one) are left out
        // only when shorter than 4 characters.
        const QByteArray saved = c.serverFile(xFile(u"AB12C"_s));
        QCOMPARE(saved,
                 QByteArray("[clients],COVIDLOG=") + (file.isEmpty() ? "0" : "1") +
                     ",OASIS=0,OASISUser=,OASISpwd=,OASISSite=,L5=1,win=0,automin=0,nomin=0,winb=0,"
                     "noclose=0,K2=0,fa=0,pass=,[settings],CG=0,CGIP=,CGP1=80,CGP2=4550,CGP3=5550,CGCam=1,"
                     "CGUser=,CGpwd=,RIP=,RP=85,R1S=3,FPaktiv=1");
    }

    // OASIS switched off and saved: user, password and address empty, the user number
    // and every key the panel does not write exactly as downloaded, FPaktiv "1". A
    // lost reply is told; the server holds the file once; a restart reads it back.
    void saveKeepsTheRest() {
        SettingsConsole c;
        c.setServerFile(xFile(u"AB12C"_s), fullFile(c.h.keys));
        QVERIFY(c.start());
        openPanel(c);
        clickBranch(c, 0);
        SettingsConsole::click(c.branch().OASISaktiv);
        QVERIFY(!checked(c, "OASISaktiv"));
        c.watched.replyLost = "addfilialini.cgi";
        SettingsConsole::click(c.branch().savefiliale);
        QCOMPARE(c.takeMessages(), QStringList{kUploadFailed});

        const QByteArray saved = c.serverFile(xFile(u"AB12C"_s));
        SequenceKeyDigits digits{3};
        const QByteArray before = fullFile(digits); // the coded values differ, the rest not
        QList<QByteArray> lines = saved.split(',');
        QList<QByteArray> original = before.split(',');
        QCOMPARE(lines.size(), original.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QByteArray key = original[i].left(original[i].indexOf('=') + 1);
            QVERIFY2(lines[i].startsWith(key.isEmpty() ? original[i] : key), lines[i].constData());
            if (key == "OASIS=")
                QCOMPARE(lines[i], QByteArray("OASIS=0"));
            else if (key == "OASISUser=" || key == "OASISpwd=" || key == "OASISSite=")
                QCOMPARE(lines[i], key);
            else if (key == "FPaktiv=")
                QCOMPARE(lines[i], QByteArray("FPaktiv=1"));
            else if (key == "pass=")
                QCOMPARE(Decode_Setting(SettingBranchMenuPassword, QString::fromLatin1(lines[i].mid(5))),
                         u"menü"_s);
            else
                QCOMPARE(lines[i], original[i]); // untouched, byte for byte
        }

        SettingsConsole::click(c.branch().savefiliale);
        QCOMPARE(c.takeMessages(), QStringList{kSaved});
        QCOMPARE(c.serverFile(xFile(u"AB12C"_s)).split(',').size(), original.size());

        QVERIFY(c.restart());
        openPanel(c);
        clickBranch(c, 0);
        QVERIFY(!checked(c, "OASISaktiv"));
        QCOMPARE(text(c, "OASISUser"), QString());
        QCOMPARE(text(c, "OASISUserNr"), u"007"_s);
        QVERIFY(checked(c, "Fset"));
    }

    // The server refuses the upload (a key it does not accept).
    void uploadRefused() {
        SettingsConsole c;
        c.h.setBranchList({kBranchA, u"33333---Kurz---AB1---01.01.2020"_s});
        QVERIFY(c.start());
        openPanel(c);
        clickBranch(c, 1);
        QCOMPARE(c.takeMessages(), QStringList{kNotFound});
        SettingsConsole::click(c.branch().savefiliale);
        QCOMPARE(c.takeMessages(), QStringList{kUploadFailed});
    }

    // The rules between the window options by click: the boxes after the click.
    void windowRulesByClick_data() {
        QTest::addColumn<QString>("before"); // automin nomin winb noclose of the file
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("after"); // Check3 nomin winblock noclose
        QTest::newRow("automatisch minimieren") << u"0111"_s << u"Check3"_s << u"1001"_s;
        QTest::newRow("minimieren verbieten") << u"1000"_s << u"nomin"_s << u"0100"_s;
        QTest::newRow("Windows blocken") << u"1000"_s << u"winblock"_s << u"0111"_s;
        QTest::newRow("Windows blocken off") << u"0111"_s << u"winblock"_s << u"0101"_s;
        QTest::newRow("minimieren verbieten off") << u"0100"_s << u"nomin"_s << u"0000"_s;
    }
    void windowRulesByClick() {
        QFETCH(QString, before);
        QFETCH(QString, clicked);
        QFETCH(QString, after);
        SettingsConsole c;
        c.setServerFile(xFile(u"AB12C"_s),
                        u"[clients],noclose=%4,winb=%3,nomin=%2,automin=%1"_s.arg(before[0])
                            .arg(before[1])
                            .arg(before[2])
                            .arg(before[3])
                            .toLatin1());
        QVERIFY(c.start());
        openPanel(c);
        clickBranch(c, 0);
        SettingsConsole::click(c.branch().findChild<QCheckBox*>(clicked));
        const QString now = QString::number(checked(c, "Check3")) + QString::number(checked(c, "nomin")) +
                            QString::number(checked(c, "winblock")) + QString::number(checked(c, "noclose"));
        QCOMPARE(now, after);
    }

    // The same rules fire while a file is loaded, in the order of the keys, also over
    // what the branch shown before left in the boxes.
    void windowRulesByLoading_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("after"); // Check3 nomin winblock noclose
        QTest::newRow("automin and nomin") << QByteArray("[clients],automin=1,nomin=1") << u"0100"_s;
        QTest::newRow("winb without noclose") << QByteArray("[clients],winb=1,noclose=0") << u"0110"_s;
        QTest::newRow("automin and winb") << QByteArray("[clients],automin=1,nomin=0,winb=1") << u"0110"_s;
        QTest::newRow("automin alone") << QByteArray("[clients],automin=1,noclose=1") << u"1001"_s;
    }
    void windowRulesByLoading() {
        QFETCH(QByteArray, file);
        QFETCH(QString, after);
        SettingsConsole c;
        c.setServerFile(xFile(u"AB12C"_s), "[clients],automin=0,nomin=1,winb=1,noclose=1");
        c.setServerFile(xFile(u"ZW22B"_s), file);
        QVERIFY(c.start());
        openPanel(c);
        clickBranch(c, 0);
        clickBranch(c, 1);
        const QString now = QString::number(checked(c, "Check3")) + QString::number(checked(c, "nomin")) +
                            QString::number(checked(c, "winblock")) + QString::number(checked(c, "noclose"));
        QCOMPARE(now, after);
        QCOMPARE(c.takeMessages(), QStringList());
    }

    // FaceAktiv is checked only for exactly "1"; loading never complains.
    void faceAktiv_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("checked");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("01") << QByteArray("01") << false;
        QTest::newRow("blank before") << QByteArray("%201") << false;
    }
    void faceAktiv() {
        QFETCH(QByteArray, value);
        QFETCH(bool, checked);
        SettingsConsole c;
        c.setServerFile(xFile(u"AB12C"_s), "[clients],fa=" + value);
        QVERIFY(c.start());
        openPanel(c);
        clickBranch(c, 0);
        QCOMPARE(::checked(c, "FaceAktiv"), checked);
        SettingsConsole::click(c.branch().FaceAktiv);
        QCOMPARE(c.takeMessages(), QStringList()); // a branch is chosen
    }

    // The server cannot be reached while a branch loads, or a page (a hotel login, a
    // proxy's) comes in place of the branch's file: the panel says so and does not
    // save defaults over the branch's real settings; a completed load ends that.
    void unreachableServer_data() {
        QTest::addColumn<bool>("page");
        QTest::newRow("server stopped") << false;
        QTest::newRow("page in place of the file") << true;
    }
    void unreachableServer() {
        QFETCH(bool, page);
        SettingsConsole c;
        const QByteArray file = "[clients],COVIDLOG=1,K2=1,[settings],CGP1=8080";
        c.setServerFile(xFile(u"AB12C"_s), "[clients],COVIDLOG=1");
        c.setServerFile(xFile(u"ZW22B"_s), file);
        QVERIFY(c.start());
        openPanel(c);
        clickBranch(c, 0);
        QVERIFY(checked(c, "CovidLogFile"));

        if (page)
            c.setServerFile(xFile(u"ZW22B"_s), "<!DOCTYPE html>\n<html><body>Bitte anmelden</body></html>");
        else
            QCOMPARE(c.h.server.stop(), 0);
        clickBranch(c, 1);
        QCOMPARE(c.branch().flizenz->text(), u"ZW22B"_s);
        QVERIFY(c.branch().meldungs->text().startsWith(u"Der Server ist nicht erreichbar"_s));
        QVERIFY(!QFileInfo::exists(c.h.folders().filialIni()));
        QCOMPARE(c.takeMessages(), QStringList()); // no "Keine Konfiguration gefunden."
        SettingsConsole::click(c.branch().savefiliale);
        const QStringList refused = c.takeMessages();
        QCOMPARE(refused.size(), 1);
        QVERIFY(
            refused.first().startsWith(u"Hinweis: Die Einstellungen dieser Filiale wurden nicht geladen"_s));
        QCOMPARE(c.watched.count("addfilialini.cgi"), 0);

        if (page)
            c.setServerFile(xFile(u"ZW22B"_s), file);
        else
            QVERIFY(c.h.server.start());
        clickBranch(c, 1); // the same row again loads it again
        QCOMPARE(c.branch().meldungs->text(), QString());
        QVERIFY(checked(c, "K2"));
        QCOMPARE(text(c, "CGP1"), u"8080"_s);
        SettingsConsole::click(c.branch().savefiliale);
        QCOMPARE(c.takeMessages(), QStringList{kSaved});
        QVERIFY(c.serverFile(xFile(u"ZW22B"_s)).contains(",K2=1,"));
        QVERIFY(c.serverFile(xFile(u"ZW22B"_s)).contains(",CGP1=8080,"));
    }

    // What is typed into a value is checked before filial.ini or the server change: a
    // "," (or a line break) in a value that travels as typed would split it on the
    // server, and a character Windows-1252 cannot hold would be stored as "?" (coded
    // values too). Refused, naming the box; a value of the code page is stored and read
    // back as typed.
    void typedValueChecked_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");   // empty: accepted
        QTest::addColumn<QString>("thenTyped"); // after a refusal, stored and read back
        const auto comma = [](const QString& caption) {
            return u"Hinweis: Das Feld \"%1\" darf kein Komma und keinen Zeilenumbruch enthalten."_s.arg(
                caption);
        };
        const auto unstorable = [](const QString& caption) {
            return u"Hinweis: Das Feld \"%1\" enthält das Zeichen \"Ł\", das nicht gespeichert werden kann. "
                   u"Bitte ersetzen Sie es."_s.arg(caption);
        };
        const QString kComma = u"a,b"_s;
        QTest::newRow("comma: OASIS address")
            << u"OASISSite"_s << kComma << comma(u"OASIS Adresse"_s) << QString();
        QTest::newRow("comma: OASIS user number")
            << u"OASISUserNr"_s << kComma << comma(u"OASIS Benutzernummer"_s) << QString();
        QTest::newRow("comma: camera address")
            << u"CGIP"_s << kComma << comma(u"KAMERON IP-Adresse"_s) << QString();
        QTest::newRow("comma: camera password")
            << u"CGpwd"_s << kComma << comma(u"Kamera Passwort"_s) << QString();
        QTest::newRow("comma: relay address")
            << u"RIP"_s << kComma << comma(u"Relais IP-Adresse"_s) << QString();
        QTest::newRow("comma: relay time")
            << u"R1sec"_s << kComma << comma(u"Relais aktiv für"_s) << QString();
        QTest::newRow("comma: menu password, coded") << u"pwdn1"_s << kComma << QString() << QString();
        QTest::newRow("comma: OASIS password, coded") << u"OASISpwd"_s << kComma << QString() << QString();
        const QString kPolish = u"Łukasz"_s;
        const QString kGerman = u"Jürgen"_s;
        QTest::newRow("Ł: camera user, as typed")
            << u"CGUser"_s << kPolish << unstorable(u"Kamera Benutzername"_s) << kGerman;
        QTest::newRow("Ł: OASIS address, as typed")
            << u"OASISSite"_s << kPolish << unstorable(u"OASIS Adresse"_s) << kGerman;
        QTest::newRow("Ł: OASIS user, coded")
            << u"OASISUser"_s << kPolish << unstorable(u"OASIS Benutzername"_s) << kGerman;
        QTest::newRow("Ł: OASIS password, coded")
            << u"OASISpwd"_s << kPolish << unstorable(u"OASIS Passwort"_s) << kGerman;
        QTest::newRow("Ł: menu password, coded")
            << u"pwdn1"_s << kPolish << unstorable(u"Passwort für Einstellmenü"_s) << kGerman;
    }
    void typedValueChecked() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, thenTyped);
        SettingsConsole c;
        c.setServerFile(xFile(u"AB12C"_s), "[clients],OASIS=1,OASISUserNr=001");
        QVERIFY(c.start());
        openPanel(c);
        clickBranch(c, 0);
        const QByteArray filial = ConsoleHarness::readLocal(c.h.folders().filialIni());
        // Saved, then read back after a restart as it was typed.
        const auto storedAsTyped = [&](const QString& value) {
            QCOMPARE(c.takeMessages(), QStringList{kSaved});
            c.main.reset();
            QVERIFY(c.start());
            openPanel(c);
            clickBranch(c, 0);
            QCOMPARE(text(c, box.toLatin1().constData()), value);
        };
        SettingsConsole::type(c.branch().findChild<QLineEdit*>(box), typed);
        SettingsConsole::click(c.branch().savefiliale);
        if (refusal.isEmpty()) {
            storedAsTyped(typed);
            return;
        }
        QCOMPARE(c.takeMessages(), QStringList{refusal});
        QCOMPARE(c.watched.count("addfilialini.cgi"), 0);
        QCOMPARE(ConsoleHarness::readLocal(c.h.folders().filialIni()), filial);
        QCOMPARE(c.serverFile(xFile(u"AB12C"_s)), QByteArray("[clients],OASIS=1,OASISUserNr=001"));
        if (thenTyped.isEmpty())
            return;
        SettingsConsole::type(c.branch().findChild<QLineEdit*>(box), thenTyped);
        SettingsConsole::click(c.branch().savefiliale);
        storedAsTyped(thenTyped);
    }

    // A blank comes back from the server as "%20": the panel shows a blank, and saving
    // sends the blank, never the escape as text.
    void blankInValue() {
        SettingsConsole c;
        c.setServerFile(xFile(u"AB12C"_s), "[clients],OASIS=1,OASISSite=https://o.example/a%20b,[settings],"
                                           "CGUser=Max%20Muster");
        QVERIFY(c.start());
        openPanel(c);
        clickBranch(c, 0);
        QCOMPARE(text(c, "CGUser"), u"Max Muster"_s);
        QCOMPARE(text(c, "OASISSite"), u"https://o.example/a b"_s);
        SettingsConsole::type(c.branch().CGIP, u"Kasse 1"_s);
        SettingsConsole::click(c.branch().savefiliale);
        QCOMPARE(c.takeMessages(), QStringList{kSaved});
        const QByteArray stored = c.serverFile(xFile(u"AB12C"_s));
        QVERIFY2(stored.contains(",CGUser=Max%20Muster,"), stored.constData());
        QVERIFY(!stored.contains("%2520"));

        c.main.reset();
        QVERIFY(c.start());
        openPanel(c);
        clickBranch(c, 0);
        QCOMPARE(text(c, "CGUser"), u"Max Muster"_s);
        QCOMPARE(text(c, "CGIP"), u"Kasse 1"_s);
        QCOMPARE(text(c, "OASISSite"), u"https://o.example/a b"_s);
    }

    void maskingButtons() {
        SettingsConsole c;
        QVERIFY(c.start());
        openPanel(c);
        for (auto [box, button] : {std::pair{c.branch().OASISpwd, c.branch().Command5},
                                   std::pair{c.branch().pwdn1, c.branch().Command12}}) {
            QCOMPARE(box->echoMode(), QLineEdit::Password);
            SettingsConsole::click(button);
            QCOMPARE(box->echoMode(), QLineEdit::Normal);
            SettingsConsole::click(button);
            QCOMPARE(box->echoMode(), QLineEdit::Password);
        }
    }
};

QTEST_MAIN(TestBranchSettingsUi)
#include "tst_branch_settings_ui.moc"
