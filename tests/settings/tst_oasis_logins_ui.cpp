// The local OASIS logins through the controls of the head-office settings panel and
// the main window's picker: loading oadata.ini, choosing, returning to the global
// login, saving and deleting, and the login the OASIS actions get.

#include "tests/settings/settings_console.h"

#include <QFileInfo>
#include <QGroupBox>

using namespace korvalo;
using namespace korvalo::test;

namespace {

const QString kSite = u"https://portal.example/oasisweb/"_s;

// A console with the global login in main.ini and oadata.ini as given (none: no file).
bool startWith(SettingsConsole& c, const QByteArray& oadata, bool withFile = true) {
    c.h.setMainIni({}, {}, {}, kSite, u"global"_s, u"001"_s, u"globalpw"_s);
    if (withFile)
        ConsoleHarness::writeLocal(c.h.folders().oadataIni(), oadata);
    if (!c.start())
        return false;
    c.main->Timer1_Timer();
    SettingsConsole::click(c.ui().Settings2);
    return true;
}

QStringList labels(const QComboBox* picker) {
    QStringList l;
    for (int i = 0; i < picker->count(); ++i)
        l << picker->itemText(i);
    return l;
}

const OasisLogin kGlobal{u"global"_s, u"001"_s, u"globalpw"_s};

} // namespace

class TestOasisLoginsUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noFile() {
        SettingsConsole c;
        QVERIFY(startWith(c, {}, false));
        QCOMPARE(c.office().OASISauswahl_0->count(), 0);
        QCOMPARE(c.ui().OASISauswahl_1->count(), 0);
        QVERIFY(c.shown(c.ui().Command6));
        QVERIFY(!c.shown(c.ui().OASISauswahl_1));
        QCOMPARE(c.office().OASISauswahl_0->currentText(), QString());
        QCOMPARE(c.office().OASISauswahl_0->placeholderText(), u"- Auswahl -"_s);
        QCOMPARE(c.main->state().oasisAccess(), (OasisAccess{kSite, kGlobal}));
    }

    // Lines of 10 characters or fewer are skipped; a plain password of an older file
    // is read; two logins of one label: the later one in the sorted list wins.
    void loadAndChoose() {
        SettingsConsole c;
        QVERIFY(startWith(c, "Nord---nord2---002---pw-alt\r\n"
                             "ab---c---d\r\n"
                             "Nord---nord1---001---pw-eins\r\n"
                             "Ab---c---de\r\n"
                             "S\xfc"
                             "d%20West---sued---003---s\xfc"
                             "d\r\n"));
        QCOMPARE(labels(c.office().OASISauswahl_0),
                 (QStringList{u"Ab"_s, u"Nord"_s, u"Nord"_s, u"Süd West"_s}));
        QCOMPARE(labels(c.ui().OASISauswahl_1), labels(c.office().OASISauswahl_0));
        QVERIFY(c.shown(c.ui().OASISauswahl_1));
        QVERIFY(c.shown(c.ui().OASISauswahl0));
        QCOMPARE(c.ui().OASISauswahl_1->placeholderText(), u"- Auswahl -"_s);

        QCOMPARE(c.ui().OASISauswahl_1->currentIndex(), -1);
        SettingsConsole::choose(c.ui().OASISauswahl_1, u"Süd West"_s);
        QCOMPARE(c.main->state().oasisAccess().login, (OasisLogin{u"sued"_s, u"003"_s, u"süd"_s}));
        // Both pickers show the active login, wherever it was chosen.
        QCOMPARE(c.office().OASISauswahl_0->currentText(), u"Süd West"_s);

        // Chosen in the settings panel: the active login of the whole console.
        SettingsConsole::choose(c.office().OASISauswahl_0, u"Nord"_s);
        QCOMPARE(c.main->state().oasisAccess(), (OasisAccess{kSite, {u"nord2"_s, u"002"_s, u"pw-alt"_s}}));
        QVERIFY(c.shown(c.office().OASISSonstDel));
        QCOMPARE(c.ui().OASISauswahl_1->currentText(), u"Nord"_s);

        // Back to the global login: only the user id box is emptied.
        SettingsConsole::click(c.office().Picture7);
        SettingsConsole::choose(c.ui().OASISauswahl_1, u"Ab"_s);
        QCOMPARE(c.main->state().oasisAccess().login, (OasisLogin{u"c"_s, u"de"_s, QString()}));
        SettingsConsole::click(c.ui().OASISauswahl0);
        QCOMPARE(c.ui().meldung->text(), u"Standard - OASIS Login ausgewählt."_s);
        QCOMPARE(c.ui().OASISauswahl_1->currentIndex(), -1);
        QCOMPARE(c.office().OASISauswahl_0->currentIndex(), -1);
        QCOMPARE(c.office().OASISBN2->text(), u"de"_s);
        QCOMPARE(c.main->state().oasisAccess(), (OasisAccess{kSite, kGlobal}));
    }

    // Saved logins are sealed in the file, survive a restart, and the last deletion
    // removes the file and the main window's picker.
    void saveRestartDelete() {
        SettingsConsole c;
        QVERIFY(startWith(c, {}, false));
        HeadOfficePanel& p = c.office();
        SettingsConsole::type(p.OASISB2, u"nordUser"_s);
        SettingsConsole::type(p.OASISBN2, u"002"_s);
        SettingsConsole::type(p.OASISP2, u"Geheim-Nord"_s);
        SettingsConsole::type(p.OASISsunter, u"Filiale Nord"_s);
        SettingsConsole::click(p.OASISsonstSave);
        QCOMPARE(c.takeMessages(),
                 QStringList{
                     u"Hinweis: Der OASIS Login \"Filiale Nord\" wurde auf diesem Computer gespeichert."_s});
        QVERIFY(c.shown(c.ui().OASISauswahl_1));
        QCOMPARE(labels(p.OASISauswahl_0), QStringList{u"Filiale Nord"_s});
        // The saved login is in the boxes, so it is the active one: both pickers say so.
        QCOMPARE(p.OASISauswahl_0->currentText(), u"Filiale Nord"_s);
        QCOMPARE(c.ui().OASISauswahl_1->currentText(), u"Filiale Nord"_s);
        QCOMPARE(c.main->state().oasisAccess().login,
                 (OasisLogin{u"nordUser"_s, u"002"_s, u"Geheim-Nord"_s}));
        const QByteArray stored = ConsoleHarness::readLocal(c.h.folders().oadataIni());
        QVERIFY(stored.startsWith("Filiale Nord---nordUser---002---sealed:"));
        QVERIFY(!stored.contains("Geheim"));
        QCOMPARE(QFileInfo(c.h.folders().oadataIni()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());

        QVERIFY(c.restart());
        c.main->Timer1_Timer();
        QVERIFY(c.shown(c.ui().OASISauswahl_1));
        SettingsConsole::choose(c.ui().OASISauswahl_1, u"Filiale Nord"_s);
        QCOMPARE(c.main->state().oasisAccess().login,
                 (OasisLogin{u"nordUser"_s, u"002"_s, u"Geheim-Nord"_s}));

        SettingsConsole::click(c.ui().Settings2);
        // Edited after choosing: nothing matches, nothing is deleted.
        SettingsConsole::choose(c.office().OASISauswahl_0, u"Filiale Nord"_s);
        SettingsConsole::type(c.office().OASISP2, u"anders"_s);
        SettingsConsole::click(c.office().OASISSonstDel);
        QVERIFY(QFileInfo::exists(c.h.folders().oadataIni()));
        QCOMPARE(c.office().OASISauswahl_0->count(), 1);

        SettingsConsole::choose(c.office().OASISauswahl_0, u"Filiale Nord"_s);
        SettingsConsole::click(c.office().OASISSonstDel);
        QVERIFY(!QFileInfo::exists(c.h.folders().oadataIni()));
        QCOMPARE(c.office().OASISauswahl_0->count(), 0);
        QCOMPARE(c.ui().OASISauswahl_1->count(), 0);
        QVERIFY(!c.shown(c.ui().OASISauswahl_1));
        QVERIFY(!c.shown(c.ui().OASISauswahl0));
        QCOMPARE(c.office().OASISB2->text(), QString());
        QCOMPARE(c.main->state().oasisAccess(), (OasisAccess{kSite, kGlobal}));
        QVERIFY(!c.shown(c.office().OASISSonstDel));
    }

    // Saving and deleting refused: the message, no file, only the delete button hidden.
    void refused_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("message");
        QTest::newRow("no global address")
            << QString() << u"Filiale Nord"_s << u"nord"_s
            << u"Fehler!!!: Bitte speichern Sie zuerst die Adresse für OASIS Web ab."_s;
        QTest::newRow("address of 9 characters")
            << u"http://x."_s << u"Filiale Nord"_s << u"nord"_s
            << u"Fehler!!!: Bitte speichern Sie zuerst die Adresse für OASIS Web ab."_s;
        QTest::newRow("label of 3 characters")
            << kSite << u"Nor"_s << u"nord"_s
            << u"Fehler!!!: Bitte vergeben Sie einen eindeutigen Namen/Bezeichnung."_s;
        QTest::newRow("--- in the label")
            << kSite << u"Nord---Ost"_s << u"nord"_s
            << u"Fehler!!!: Das Feld \"Speichern unter\" darf weder \"---\" noch einen Zeilenumbruch enthalten."_s;
        QTest::newRow("--- in the user id")
            << kSite << u"Filiale Nord"_s << u"a---b"_s
            << u"Fehler!!!: Das Feld \"Benutzername\" darf weder \"---\" noch einen Zeilenumbruch enthalten."_s;
        // oadata.ini is Windows-1252: a letter it cannot hold would be stored as "?".
        QTest::newRow("letter beyond Windows-1252 in the label")
            << kSite << u"Łódź Nord"_s << u"nord"_s
            << u"Fehler!!!: Das Feld \"Speichern unter\" enthält das Zeichen \"Ł\", das nicht gespeichert "
               u"werden kann. Bitte ersetzen Sie es."_s;
        QTest::newRow("letter beyond Windows-1252 in the user id")
            << kSite << u"Filiale Nord"_s << u"Łukasz"_s
            << u"Fehler!!!: Das Feld \"Benutzername\" enthält das Zeichen \"Ł\", das nicht gespeichert "
               u"werden kann. Bitte ersetzen Sie es."_s;
    }
    void refused() {
        QFETCH(QString, site);
        QFETCH(QString, label);
        QFETCH(QString, user);
        QFETCH(QString, message);
        SettingsConsole c;
        QVERIFY(startWith(c, "Alt1---u---001---pw\r\n"));
        SettingsConsole::choose(c.office().OASISauswahl_0, u"Alt1"_s);
        QVERIFY(c.shown(c.office().OASISSonstDel));
        SettingsConsole::type(c.office().OASISseite, site);
        SettingsConsole::type(c.office().OASISsunter, label);
        SettingsConsole::type(c.office().OASISB2, user);
        SettingsConsole::click(c.office().OASISsonstSave);
        QCOMPARE(c.takeMessages(), QStringList{message});
        QCOMPARE(ConsoleHarness::readLocal(c.h.folders().oadataIni()), QByteArray("Alt1---u---001---pw\r\n"));
        QCOMPARE(c.office().OASISauswahl_0->count(), 1);
        QVERIFY(!c.shown(c.office().OASISSonstDel));

        // Deleting with nothing chosen.
        c.office().OASISauswahl_0->setCurrentIndex(-1);
        c.office().OASISSonstDel->show();
        SettingsConsole::click(c.office().OASISSonstDel);
        QCOMPARE(c.takeMessages(), QStringList{u"Hinweis: Bitte zuerst eintrag aus der Liste wählen."_s});
    }
};

QTEST_MAIN(TestOasisLoginsUi)
#include "tst_oasis_logins_ui.moc"
