// The ID console through its controls, against the reference data server: its branch
// list, loading and saving a branch's settings, a branch without a file, an
// unreachable server and a lost reply, the portal address button, the portal buttons
// with the active login, and the way back to the main window.

#include "idconsole/id_console_window.h"
#include "io/profile_store.h"
#include "oasis/portal_opener.h"
#include "records/codec.h"
#include "settings/branch_settings_panel.h"
#include "settings/head_office_panel.h"
#include "tests/settings/settings_console.h"

#include <QGroupBox>
#include <QItemSelectionModel>
#include <QStringListModel>

using namespace korvalo;
using namespace korvalo::test;

namespace {

const QString kIdA = u"33333---Ausweisstadt---ID33A---01.03.2022"_s;
const QString kIdB = u"11111---Bahnhof%20Nord---ID11B---05.05.2023"_s;
const QString kSaved = u"Hinweis: Die Daten wurden erfolgreich an den Server gesenden und stehen nach dem "
                       u"Neustart der Filial-Software zur Verfügung."_s;
const QString kNotLoaded = u"Der Server ist nicht erreichbar - die Einstellungen dieser Filiale wurden nicht "
                           u"geladen. Bitte die Filiale erneut auswählen."_s;

// A console whose ID console is shown and active.
struct IdConsole {
    IdConsole() {
        c.h.server.writeFile(c.h.serverAccountFile(u"flicsID.ini"_s),
                             (kIdA + u"\r\nkurz\r\n"_s + kIdB + u"\r\n"_s).toLatin1());
    }
    bool start() {
        if (!c.start())
            return false;
        id = buildIdConsole(*c.h.context, *c.main);
        c.main->hide();
        id->show();
        id->activateWindow();
        return QTest::qWaitForWindowActive(id.get());
    }
    // The settings file of an ID branch as the server keeps it.
    void setFile(const QString& key, const QString& user, const QString& extra = {}) {
        c.setServerFile(u"x"_s + key + u".ini"_s,
                        (u"[clients],LOG=1,OASIS=0,OASISUser="_s +
                         Encode_Setting(SettingBranchOasisUser, user, c.h.keys) + u",OASISpwd="_s +
                         Encode_Setting(SettingBranchOasisPassword, u"pw-"_s + user, c.h.keys) +
                         u",OASISUserNr=004,OASISSite=https://o.example/web,OASISs=1,FullS=0,win=1,pass="_s +
                         Encode_Setting(SettingBranchMenuPassword, u"menü"_s, c.h.keys) + extra)
                            .toLatin1());
    }
    // The server's file as key -> value (coded values decoded).
    QMap<QString, QString> serverValues(const QString& key) const {
        QMap<QString, QString> values;
        const QString text = QString::fromLatin1(c.serverFile(u"x"_s + key + u".ini"_s)).trimmed();
        for (const QString& item : text.split(u',')) {
            const qsizetype eq = item.indexOf(u'=');
            if (eq < 0)
                continue;
            const QString k = item.left(eq);
            QString v = item.mid(eq + 1);
            if (!v.isEmpty() && k == u"OASISUser"_s)
                v = Decode_Setting(SettingBranchOasisUser, v);
            if (!v.isEmpty() && k == u"OASISpwd"_s)
                v = Decode_Setting(SettingBranchOasisPassword, v);
            if (!v.isEmpty() && k == u"pass"_s)
                v = Decode_Setting(SettingBranchMenuPassword, v);
            values.insert(k, v);
        }
        return values;
    }
    void choose(int row) { userClickRow(id->List2, row); }
    static void click(QWidget* w) { SettingsConsole::click(w); }

    SettingsConsole c;
    std::unique_ptr<IdConsoleWindow> id;
};

} // namespace

class TestIdConsoleUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The list from showflicsID.cgi, a branch's values on the panel, and saving: "log"
    // for "LOG", OASIS "1", unknown keys kept.
    void loadChooseSave() {
        IdConsole t;
        t.setFile(u"ID33A"_s, u"idUser"_s, u",extra=a%20b"_s);
        QVERIFY(t.start());
        QCOMPARE(t.id->list2Model->stringList(),
                 (QStringList{u"11111---Bahnhof Nord---ID11B---05.05.2023"_s, kIdA}));
        QCOMPARE(t.id->licsModel->stringList(), t.id->list2Model->stringList());
        QVERIFY(QFileInfo::exists(t.c.h.folders().flicsBidIni()));
        QVERIFY(!t.id->setuppic->isVisibleTo(t.id.get()));
        QCOMPARE(t.id->versinfo->text(), t.c.ui().versinfo->text());
        // The version line is the console's, not a copy taken once.
        t.c.main->state().setVersionLine(u"Version 9.9.9"_s);
        QCOMPARE(t.id->versinfo->text(), u"Version 9.9.9"_s);

        t.choose(1);
        QVERIFY(t.id->setuppic->isVisibleTo(t.id.get()));
        QCOMPARE(t.id->fdetails->text(), u"33333   Ausweisstadt   ID33A"_s);
        QCOMPARE(t.id->meldungs->text(), QString());
        QVERIFY(t.id->Logfile->isChecked());
        QCOMPARE(t.id->OASISUser->text(), u"idUser"_s);
        QCOMPARE(t.id->OASISpwd->text(), u"pw-idUser"_s);
        QCOMPARE(t.id->OASISUserNr->text(), u"004"_s);
        QCOMPARE(t.id->OASISSite->text(), u"https://o.example/web"_s);
        QVERIFY(t.id->OASISsofort->isChecked() && t.id->WinStart->isChecked() && !t.id->FullS->isChecked());
        QCOMPARE(t.id->pwdn1->text(), u"menü"_s);
        QCOMPARE(t.c.takeMessages(), QStringList());

        // The mask buttons say what a click shows: "abc" while masked, "***" while shown.
        for (auto [box, button] :
             {std::pair{t.id->OASISpwd, t.id->Command5}, std::pair{t.id->pwdn1, t.id->Command12}}) {
            QCOMPARE(box->echoMode(), QLineEdit::Password);
            QCOMPARE(button->text(), u"abc"_s);
            IdConsole::click(button);
            QCOMPARE(box->echoMode(), QLineEdit::Normal);
            QCOMPARE(button->text(), u"***"_s);
        }

        // A letter filial.ini cannot hold is refused, naming the box; nothing is sent.
        SettingsConsole::type(t.id->OASISUser, u"Łukasz"_s);
        IdConsole::click(t.id->savefiliale);
        QCOMPARE(t.c.takeMessages(),
                 QStringList{u"Hinweis: Das Feld \"OASIS Benutzername\" enthält das Zeichen \"Ł\", das nicht "
                             u"gespeichert werden kann. Bitte ersetzen Sie es."_s});
        QCOMPARE(t.c.watched.count("addfilialini.cgi"), 0);
        SettingsConsole::type(t.id->OASISUser, u"idUser"_s);

        IdConsole::click(t.id->FullS);
        SettingsConsole::type(t.id->OASISUserNr, u"009"_s);
        IdConsole::click(t.id->savefiliale);
        QCOMPARE(t.c.takeMessages(), QStringList{kSaved});
        const QByteArray stored = t.c.serverFile(u"xID33A.ini"_s);
        QVERIFY2(stored.contains(",log=1,") && !stored.contains("LOG="), stored.constData());
        const QMap<QString, QString> v = t.serverValues(u"ID33A"_s);
        QCOMPARE(v.value(u"OASIS"_s), u"1"_s);
        QCOMPARE(v.value(u"OASISUser"_s), u"idUser"_s);
        QCOMPARE(v.value(u"OASISpwd"_s), u"pw-idUser"_s);
        QCOMPARE(v.value(u"OASISUserNr"_s), u"009"_s);
        QCOMPARE(v.value(u"FullS"_s), u"1"_s);
        QCOMPARE(v.value(u"pass"_s), u"menü"_s);
        QCOMPARE(v.value(u"extra"_s), u"a%20b"_s);
    }

    // A branch without a usable file after another branch: the message, the other
    // branch's values stay, and saving creates the file for the chosen branch.
    void branchWithoutFile_data() {
        QTest::addColumn<bool>("emptyFile"); // false: no file at all
        QTest::addColumn<QString>("message");
        QTest::newRow("no file") << false << u"Hinweis: Keine Konfiguration gefunden."_s;
        QTest::newRow("empty file") << true
                                    << u"Fehler: Keine Konfiguration gefunden. Bitte Zugangsdaten OASIS "
                                       u"eingeben und speichern."_s;
    }
    void branchWithoutFile() {
        QFETCH(bool, emptyFile);
        QFETCH(QString, message);
        IdConsole t;
        t.setFile(u"ID33A"_s, u"userA"_s);
        if (emptyFile)
            t.c.setServerFile(u"xID11B.ini"_s, QByteArray());
        QVERIFY(t.start());
        t.choose(1);
        t.choose(0);
        QCOMPARE(t.c.takeMessages(), QStringList{message});
        QCOMPARE(t.id->fdetails->text(), u"11111   Bahnhof Nord   ID11B"_s);
        QCOMPARE(t.id->OASISUser->text(), u"userA"_s);
        QVERIFY(t.id->Logfile->isChecked());
        IdConsole::click(t.id->savefiliale);
        QCOMPARE(t.c.takeMessages(), QStringList{kSaved});
        QCOMPARE(t.serverValues(u"ID11B"_s).value(u"OASISUser"_s), u"userA"_s);
        QCOMPARE(t.serverValues(u"ID33A"_s).value(u"OASIS"_s), u"0"_s); // untouched
    }

    // The server unreachable while a branch loads, or a page (a hotel login, a
    // proxy's) in place of the branch's file: saving is refused for it (the panel holds
    // another branch's values) until a load completes.
    void outage_data() {
        QTest::addColumn<bool>("page");
        QTest::newRow("server stopped") << false;
        QTest::newRow("page in place of the file") << true;
    }
    void outage() {
        QFETCH(bool, page);
        IdConsole t;
        t.setFile(u"ID33A"_s, u"userA"_s);
        t.setFile(u"ID11B"_s, u"userB"_s);
        QVERIFY(t.start());
        t.choose(1);
        const QByteArray file = t.c.serverFile(u"xID11B.ini"_s);
        if (page)
            t.c.setServerFile(u"xID11B.ini"_s, "<html><body><p>Bitte im WLAN anmelden.</p></body></html>");
        else
            QCOMPARE(t.c.h.server.stop(), 0);
        t.choose(0);
        QCOMPARE(t.id->meldungs->text(), kNotLoaded);
        QVERIFY(t.id->loadFailed());
        QCOMPARE(t.id->OASISUser->text(), u"userA"_s);
        IdConsole::click(t.id->savefiliale);
        const QStringList refused = t.c.takeMessages();
        QCOMPARE(refused.size(), 1);
        QVERIFY(
            refused.first().startsWith(u"Hinweis: Die Einstellungen dieser Filiale wurden nicht geladen"_s));
        QCOMPARE(t.c.watched.count("addfilialini.cgi"), 0);

        if (page)
            t.c.setServerFile(u"xID11B.ini"_s, file);
        else
            QVERIFY(t.c.h.server.start());
        t.choose(0); // the same row again
        QCOMPARE(t.id->meldungs->text(), QString());
        QCOMPARE(t.id->OASISUser->text(), u"userB"_s);
        IdConsole::click(t.id->savefiliale);
        QCOMPARE(t.c.takeMessages(), QStringList{kSaved});
        QCOMPARE(t.serverValues(u"ID11B"_s).value(u"OASISUser"_s), u"userB"_s);
        QCOMPARE(t.serverValues(u"ID33A"_s).value(u"OASISUser"_s), u"userA"_s);
    }

    // The upload's reply lost after the server stored it: the error shows; saving
    // again stores the same file once more, nothing doubled.
    void uploadReplyLost() {
        IdConsole t;
        t.setFile(u"ID33A"_s, u"userA"_s);
        QVERIFY(t.start());
        t.choose(1);
        t.c.watched.replyLost = "addfilialini.cgi";
        IdConsole::click(t.id->savefiliale);
        QCOMPARE(t.c.takeMessages(), QStringList{u"Fehler: Fehler beim Upload !!!"_s});
        const QByteArray first = t.c.serverFile(u"xID33A.ini"_s);
        QVERIFY(first.contains(",log=1,"));
        IdConsole::click(t.id->savefiliale);
        QCOMPARE(t.c.takeMessages(), QStringList{kSaved});
        const QByteArray second = t.c.serverFile(u"xID33A.ini"_s);
        QCOMPARE(second.count("OASIS="), 1);
        QCOMPARE(second.count("log="), 1);
        QCOMPARE(t.serverValues(u"ID33A"_s), [&] {
            IdConsole::click(t.id->savefiliale); // a third time: the same values
            t.c.takeMessages();
            return t.serverValues(u"ID33A"_s);
        }());
    }

    void saveWithoutBranch() {
        IdConsole t;
        QVERIFY(t.start());
        t.id->setuppic->show();
        IdConsole::click(t.id->savefiliale);
        QCOMPARE(t.c.takeMessages(), QStringList{u"Hinweis: Bitte zuerst Filiale auswählen."_s});
        QCOMPARE(t.c.watched.count("addfilialini.cgi"), 0);
    }

    // ">" puts the production address of the portal (a setting) into the box.
    void productionAddress_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("messages");
        QTest::newRow("set") << u"https://oasis.prod.example/oasisweb/index.xhtml"_s
                             << u"https://oasis.prod.example/oasisweb/index.xhtml"_s << 0;
        QTest::newRow("not set") << QString() << u"https://o.example/web"_s << 1;
    }
    void productionAddress() {
        QFETCH(QString, setting);
        QFETCH(QString, box);
        QFETCH(int, messages);
        IdConsole t;
        t.setFile(u"ID33A"_s, u"userA"_s);
        QVERIFY(t.start());
        if (!setting.isEmpty())
            ProfileStore::Write_Profile(t.c.h.folders().accountIni(), u"oasis"_s, u"portal"_s, setting);
        t.choose(1);
        IdConsole::click(t.id->Command3);
        QCOMPARE(t.id->OASISSite->text(), box);
        QCOMPARE(t.c.takeMessages().size(), messages);
    }

    // The portal buttons hand the portal window the global address and the active
    // login; without an address nothing opens.
    void portalButtons_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("localUser"); // the local login's user id box
        QTest::addColumn<bool>("manage");
        QTest::newRow("global login") << u"https://portal.example/x"_s << QString() << false;
        QTest::newRow("global login, manage blocks") << u"https://portal.example/x"_s << QString() << true;
        QTest::newRow("local login") << u"https://portal.example/x"_s << u"lokal1"_s << true;
        QTest::newRow("no address") << QString() << QString() << false;
    }
    void portalButtons() {
        QFETCH(QString, site);
        QFETCH(QString, localUser);
        QFETCH(bool, manage);
        IdConsole t;
        t.c.h.setMainIni({}, {}, {}, site, u"globalUser"_s, u"001"_s, u"global\"pw"_s);
        QVERIFY(t.start());
        HeadOfficePanel& office = t.c.office();
        office.OASISB2->setText(localUser);
        office.OASISBN2->setText(u"003"_s);
        office.OASISP2->setText(u"lokalPw"_s);
        QList<PortalRequest> opened;
        setPortalOpener([&](QWidget* parent, const LocalFolders&, const PortalRequest& r) {
            QCOMPARE(parent, t.id.get());
            opened << r;
        });
        IdConsole::click(manage ? t.id->Command14 : t.id->Command6);
        setPortalOpener({});
        if (site.isEmpty()) {
            QVERIFY(opened.isEmpty());
            QCOMPARE(t.c.takeMessages().size(), 1);
            return;
        }
        QCOMPARE(opened.size(), 1);
        const OasisLogin expected = localUser.isEmpty()
                                        ? OasisLogin{u"globalUser"_s, u"001"_s, u"global\"pw"_s}
                                        : OasisLogin{localUser, u"003"_s, u"lokalPw"_s};
        QCOMPARE(opened.first().access, (OasisAccess{site, expected}));
        QCOMPARE(opened.first().manageBlocks, manage);
    }

    // "KORVALO": the main window, and the next start opens it.
    void backToMainWindow() {
        IdConsole t;
        QVERIFY(t.start());
        ProfileStore::Write_Profile(t.c.h.folders().svrIni(), u"start"_s, u"BID"_s, u"1"_s);
        IdConsole::click(t.id->Command4);
        QVERIFY(!t.id->isVisible());
        QVERIFY(t.c.main->isVisible());
        QCOMPARE(ProfileStore::Read_Profile(t.c.h.folders().svrIni(), u"start"_s, u"BID"_s, {}), u"0"_s);
    }
};

QTEST_MAIN(TestIdConsoleUi)
#include "tst_id_console_ui.moc"
