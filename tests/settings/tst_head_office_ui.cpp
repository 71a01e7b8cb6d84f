// The head-office settings panel through its controls: saving main.ini with its
// checks, what the next start reads, refusals and lost replies, the masking, and the
// guest picture folder.

#include "tests/settings/settings_console.h"
#include "widgets/folder_list.h"

#include <QDir>
#include <QFileInfo>

using namespace korvalo;
using namespace korvalo::test;

namespace {

// Compared with the messages taken after a save. In stateAndPanel the same text is matched against
// "title: text", the form the messages take.
const QString kSaved = u"Hinweis: Die Daten wurden erfolgreich an den Server gesendet."_s;
// Shown both when the server refuses the upload and when its reply never comes or is lost, so the
// text alone does not tell the two apart.
const QString kUploadFailed = u"Fehler: Fehler beim Upload !!!"_s;

// Passes every request on, but the fetch of main.ini gets the server's failure.
class FailingMainIni final : public DataServer {
public:
    // Keeps only a reference to the wrapped server, so the wrapped server must stay alive as long
    // as this wrapper is in use.
    explicit FailingMainIni(DataServer& inner) : m_inner(inner) {}
    // Only addresses ending in "/main.ini" are caught. They get an HTML error page with status 500
    // instead of the file, which is how the "failure" row of mainIniNotLoaded makes the load at
    // start fail.
    Reply Get_Text(const QByteArray& address) override {
        if (address.endsWith("/main.ini"))
            return Reply{u"<html><body>500 Internal Server Error</body></html>"_s, true, 500};
        // Every other text request goes to the wrapped server, so the rest of the start-up loads
        // as usual.
        return m_inner.Get_Text(address);
    }
    // Downloads are passed on unchanged.
    bool Download_File(const QByteArray& address, const QString& file) override {
        return m_inner.Download_File(address, file);
    }
    // Uploads are passed on too, so a save made after a failed start still reaches the real server
    // and its count of mainini.cgi requests.
    bool Save_Data(const QByteArray& address, const QString& file, Reply& reply,
                   Markup markup = Markup::IsPage) override {
        return m_inner.Save_Data(address, file, reply, markup);
    }

private:
    // Not owned. In mainIniNotLoaded this is the console's watched server.
    DataServer& m_inner;
};

// Opens the panel with "Main".
void openPanel(SettingsConsole& c) {
    // QVERIFY returns only from this helper. If the panel fails to open, the failure is recorded
    // but the calling test carries on.
    SettingsConsole::click(c.ui().Settings2);
    QVERIFY(c.shown(c.ui().setuppic2));
}

} // namespace

// Each slot builds its own SettingsConsole, so no slot depends on what another one saved or typed.
class TestHeadOfficeUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // While the panel is open, the three buttons of the main window that open panels are hidden.
    // Picture7 closes the panel and shows them again.
    void openAndClose() {
        SettingsConsole c;
        QVERIFY(c.start());
        openPanel(c);
        for (QWidget* hidden : {static_cast<QWidget*>(c.ui().Settings),
                                static_cast<QWidget*>(c.ui().Settings2), static_cast<QWidget*>(c.ui().RX)})
            QVERIFY(!c.shown(hidden));
        SettingsConsole::click(c.office().Picture7);
        QVERIFY(!c.shown(c.ui().setuppic2));
        QVERIFY(c.shown(c.ui().Settings) && c.shown(c.ui().Settings2) && c.shown(c.ui().RX));
    }

    // Closing the panel with boxes that were not saved asks first: "Nein" keeps the
    // panel and the input, "Ja" closes it and puts the boxes back to what was loaded.
    // After a save nothing is asked.
    void unsavedInputOnClose_data() {
        // The answer the handler gives to the question box. Every other kind of box is answered
        // with true.
        QTest::addColumn<bool>("discard");
        QTest::newRow("Nein") << false;
        QTest::newRow("Ja") << true;
    }
    void unsavedInputOnClose() {
        QFETCH(bool, discard);
        SettingsConsole c;
        // main.ini is seven comma-separated fields in the order used by saveAndRestart. Here they
        // are three empty passwords, the address, an empty user, user number "001" and an empty
        // password.
        c.setServerFile(u"main.ini"_s, ",,,https://alt.example/,,001,");
        QVERIFY(c.start());
        openPanel(c);
        HeadOfficePanel& p = c.office();
        // Typing makes the address box differ from what was loaded. This is what makes closing
        // ask.
        SettingsConsole::type(p.OASISseite, u"https://neu.example/"_s);
        QList<Dialogs::Message> asked;
        // Records every box shown from here on, so the test can check both the question and the
        // information box that follows a save.
        Dialogs::setMessageHandler([&](const Dialogs::Message& box) {
            asked << box;
            return box.kind == Dialogs::Kind::Question ? discard : true;
        });
        SettingsConsole::click(p.Picture7);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, u"Ungespeicherte Eingaben verwerfen?"_s);
        // "Nein" is the default button, so pressing Enter keeps the input.
        QVERIFY(asked[0].defaultButton == Dialogs::Default::No);
        QCOMPARE(c.shown(c.ui().setuppic2), !discard);
        // "Ja" puts the box back to the loaded address. "Nein" leaves the typed one.
        QCOMPARE(p.OASISseite->text(), discard ? u"https://alt.example/"_s : u"https://neu.example/"_s);
        if (discard)
            return;

        asked.clear();
        // The save changes only the fourth field. The user number "001" loaded at start is written
        // back as it was.
        SettingsConsole::click(p.Command8);
        QCOMPARE(c.serverFile(u"main.ini"_s), QByteArray(",,,https://neu.example/,,001,"));
        QCOMPARE(asked.size(), 1); // the box that the save went well
        QVERIFY(asked[0].kind == Dialogs::Kind::Information);
        asked.clear();
        // After a successful save the boxes match what is saved, so closing opens no box at all.
        SettingsConsole::click(p.Picture7);
        QVERIFY(asked.isEmpty());
        QVERIFY(!c.shown(c.ui().setuppic2));
    }

    // The console state holds main.ini as loaded and as last saved; the panel shows
    // whatever the state holds. The OASIS actions use the boxes as typed, saved or
    // not; a save that does not go through leaves the state as it was.
    void stateAndPanel() {
        SettingsConsole c;
        c.setServerFile(u"main.ini"_s, ",,,https://alt.example/,,001,");
        QVERIFY(c.start());
        // A const reference into the main window's state. Each later read sees what the panel and
        // the saves have done since.
        const ConsoleState& state = c.main->state();
        HeadOfficePanel& p = c.office();
        QCOMPARE(state.headOffice().oasisSite, u"https://alt.example/"_s);
        QCOMPARE(state.oasisAccess().address, u"https://alt.example/"_s);
        openPanel(c);

        // Typing alone changes what oasisAccess reports, taken from the boxes, but not headOffice,
        // which holds what was loaded or saved.
        SettingsConsole::type(p.OASISseite, u"https://neu.example/"_s);
        SettingsConsole::type(p.OASISB, u"zentrale"_s);
        QCOMPARE(state.headOffice().oasisSite, u"https://alt.example/"_s);
        // The user number "001" still comes from the loaded file. The password is empty because
        // OASISP was not typed.
        QCOMPARE(state.oasisAccess(),
                 (OasisAccess{u"https://neu.example/"_s, {u"zentrale"_s, u"001"_s, QString()}}));

        QStringList said;
        Dialogs::setMessageHandler([&](const Dialogs::Message& box) {
            said << box.title + u": "_s + box.text;
            return true;
        });
        // The upload gets no answer. The operator sees the upload failure and headOffice keeps the
        // old address.
        c.watched.neverArrives = "mainini.cgi";
        SettingsConsole::click(p.Command8);
        QCOMPARE(said, QStringList{kUploadFailed});
        QCOMPARE(state.headOffice().oasisSite, u"https://alt.example/"_s);

        said.clear();
        // The second save gets through. Only now does headOffice take the typed address and user.
        SettingsConsole::click(p.Command8);
        QCOMPARE(said, QStringList{kSaved});
        QCOMPARE(state.headOffice().oasisSite, u"https://neu.example/"_s);
        QCOMPARE(state.headOffice().oasisUser, u"zentrale"_s);

        // A default MainIni with only two fields set. Setting it into the state rewrites the
        // panel's boxes, including an empty user.
        MainIni other;
        other.oasisSite = u"https://drei.example/"_s;
        other.oasisUserNr = u"007"_s;
        c.main->state().setHeadOffice(other);
        QCOMPARE(p.OASISseite->text(), u"https://drei.example/"_s);
        QCOMPARE(p.OASISB->text(), QString());
        QCOMPARE(p.OASISBN->text(), u"007"_s);
        QCOMPARE(state.oasisAccess(),
                 (OasisAccess{u"https://drei.example/"_s, {QString(), u"007"_s, QString()}}));
        // What the state holds counts as saved: closing asks nothing.
        said.clear();
        // Boxes filled from the state count as saved, so closing asks nothing.
        SettingsConsole::click(p.Picture7);
        QVERIFY(said.isEmpty());
        QVERIFY(!c.shown(c.ui().setuppic2));
    }

    // The three passwords start masked and are shown or masked together.
    void masking() {
        SettingsConsole c;
        QVERIFY(c.start());
        openPanel(c);
        HeadOfficePanel& p = c.office();
        // A value is typed so the masked and shown display texts can be compared.
        SettingsConsole::type(p.pwds, u"Daten2"_s);
        // All five password boxes start masked, the two OASIS ones included.
        for (QLineEdit* box : {p.pwdm, p.pwds, p.pwdd, p.OASISP, p.OASISP2})
            QCOMPARE(box->echoMode(), QLineEdit::Password);
        // One mask character for each of the six typed characters.
        QCOMPARE(p.pwds->displayText(), u"******"_s);
        // Command11 switches the three account passwords between shown and masked together.
        SettingsConsole::click(p.Command11);
        for (QLineEdit* box : {p.pwdm, p.pwds, p.pwdd})
            QCOMPARE(box->echoMode(), QLineEdit::Normal);
        QCOMPARE(p.pwds->displayText(), u"Daten2"_s);
        SettingsConsole::click(p.Command11);
        for (QLineEdit* box : {p.pwdm, p.pwds, p.pwdd})
            QCOMPARE(box->echoMode(), QLineEdit::Password);
    }

    // What "Speichern" sends, and what the next start of a console reads from it.
    void saveAndRestart_data() {
        // Seven values for the seven boxes, in the order of the fields in main.ini.
        QTest::addColumn<QStringList>("typed"); // pwdm pwds pwdd OASISseite OASISB OASISBN OASISP
        QTest::addColumn<QStringList>("loaded");
        // Whether the next start asks for a password. Of these rows, only "all values" has a
        // full-access password (pwdm), and only it expects a prompt.
        QTest::addColumn<bool>("asks");
        QTest::newRow("all values")
            << QStringList{u"Admin1"_s,   u"Daten2"_s, u"Sperr3"_s,  u"https://portal.example/oasis"_s,
                           u"Benutzer"_s, u"001"_s,    u"Geheim#1"_s}
            << QStringList{u"Admin1"_s,   u"Daten2"_s, u"Sperr3"_s,  u"https://portal.example/oasis"_s,
                           u"Benutzer"_s, u"001"_s,    u"Geheim#1"_s}
            << true;
        // With the passwords cleared, the restart opens no prompt and the answer set below goes
        // unused.
        QTest::newRow("passwords cleared")
            << QStringList{{},       {},         {}, u"https://portal.example/oasis"_s, u"Benutzer"_s,
                           u"001"_s, u"Geheim"_s}
            << QStringList{{},       {},         {}, u"https://portal.example/oasis"_s, u"Benutzer"_s,
                           u"001"_s, u"Geheim"_s}
            << false;
        // Two-character OASIS user and password are saved empty and come back empty. The address
        // and user number are kept.
        QTest::newRow("two-character user id and password sent empty")
            << QStringList{{}, {}, {}, u"https://portal.example/oasis"_s, u"ab"_s, u"001"_s, u"xy"_s}
            << QStringList{{}, {}, {}, u"https://portal.example/oasis"_s, {}, u"001"_s, {}} << false;
        // A blank goes out as "%20", which the load removes.
        QTest::newRow("blank in the address")
            << QStringList{{}, {}, {}, u"https://portal.example/a b"_s, {}, {}, {}}
            << QStringList{{}, {}, {}, u"https://portal.example/ab"_s, {}, {}, {}} << false;
    }
    void saveAndRestart() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, loaded);
        QFETCH(bool, asks);
        SettingsConsole c;
        // The stored file has full-access password "Alt1", so the first start asks for it. The
        // answer types "Alt1" into Text1 and confirms with Command1.
        c.h.setMainIni(u"Alt1"_s, u"Alt2"_s, u"Alt3"_s, u"https://alt.example/"_s, u"AltUser"_s, u"009"_s,
                       u"AltPw"_s);
        // The prompt's result is returned as its modal result, so the start goes on as if the
        // operator had confirmed.
        c.h.answer = [](QDialog& prompt) {
            prompt.show();
            QTest::keyClicks(prompt.findChild<QLineEdit*>(u"Text1"_s), u"Alt1"_s);
            userClick(prompt.findChild<QPushButton*>(u"Command1"_s));
            return prompt.result();
        };
        QVERIFY(c.start());
        openPanel(c);
        HeadOfficePanel& p = c.office();
        const std::array<QLineEdit*, 7> boxes{p.pwdm,   p.pwds,    p.pwdd,  p.OASISseite,
                                              p.OASISB, p.OASISBN, p.OASISP};
        // Each box is overwritten, including with empty strings, so no old value survives.
        for (size_t i = 0; i < boxes.size(); ++i)
            SettingsConsole::type(boxes[i], typed[qsizetype(i)]);
        SettingsConsole::click(p.Command8);
        QCOMPARE(c.takeMessages(), QStringList{kSaved});
        // Exactly one upload. A save makes no second request.
        QCOMPARE(c.watched.count("mainini.cgi"), 1);
        // The boxes keep what was typed.
        for (size_t i = 0; i < boxes.size(); ++i)
            QCOMPARE(boxes[i]->text(), typed[qsizetype(i)]);

        // Reset so that only prompts opened by the restart are counted.
        c.h.modalCount = 0;
        // "Admin1" is the full-access password saved by the "all values" row. That is the only row
        // whose restart asks.
        c.h.answer = [](QDialog& prompt) {
            prompt.show();
            QTest::keyClicks(prompt.findChild<QLineEdit*>(u"Text1"_s), u"Admin1"_s);
            userClick(prompt.findChild<QPushButton*>(u"Command1"_s));
            return prompt.result();
        };
        QVERIFY(c.restart());
        QCOMPARE(c.h.modalCount, asks ? 1 : 0);
        HeadOfficePanel& q = c.office();
        const std::array<QLineEdit*, 7> now{q.pwdm,   q.pwds,    q.pwdd,  q.OASISseite,
                                            q.OASISB, q.OASISBN, q.OASISP};
        // The restart loads main.ini from the server again and fills the boxes from it.
        for (size_t i = 0; i < now.size(); ++i)
            QCOMPARE(now[i]->text(), loaded[qsizetype(i)]);
    }

    // Refused input: nothing is sent, main.ini stays.
    void refused_data() {
        // Five boxes are typed here. OASISB and OASISP keep what was loaded.
        QTest::addColumn<QStringList>("typed"); // pwdm pwds pwdd OASISseite OASISBN
        QTest::addColumn<QString>("message");
        // With a full-access password set but an empty second password, the user-password length
        // rule refuses.
        QTest::newRow("only the full-access password")
            << QStringList{u"Admin1"_s, {}, {}, {}, {}}
            << u"Hinweis: User-Passwort zu kurz ! Mind. 4 Zeichen"_s;
        // "Adm" has three characters, one short of the four required for the full-access password.
        QTest::newRow("full-access password short") << QStringList{u"Adm"_s, u"Daten2"_s, u"Sperr3"_s, {}, {}}
                                                    << u"Hinweis: Admin-Passwort zu kurz ! Mind. 4 Zeichen"_s;
        // A comma inside a value would shift the fields of the comma-separated main.ini, so it is
        // refused.
        QTest::newRow("comma in the address")
            << QStringList{{}, {}, {}, u"https://portal.example/?a=1,b=2"_s, {}}
            << u"Hinweis: Das Feld \"Adresse\" darf kein Komma und keinen Zeilenumbruch enthalten."_s;
        QTest::newRow("comma in the user number")
            << QStringList{{}, {}, {}, {}, u"0,1"_s}
            << u"Hinweis: Das Feld \"Benutzernummer\" darf kein Komma und keinen Zeilenumbruch enthalten."_s;
    }
    void refused() {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        SettingsConsole c;
        c.setServerFile(u"main.ini"_s, ",,,https://alt.example/,,001,");
        QVERIFY(c.start());
        openPanel(c);
        HeadOfficePanel& p = c.office();
        const std::array<QLineEdit*, 5> boxes{p.pwdm, p.pwds, p.pwdd, p.OASISseite, p.OASISBN};
        for (size_t i = 0; i < boxes.size(); ++i)
            SettingsConsole::type(boxes[i], typed[qsizetype(i)]);
        SettingsConsole::click(p.Command8);
        // Exactly one box, the refusal, and nothing after it.
        QCOMPARE(c.takeMessages(), QStringList{message});
        QCOMPARE(c.watched.count("mainini.cgi"), 0);
        // The server's main.ini is still the file set up at the start of the test.
        QCOMPARE(c.serverFile(u"main.ini"_s), QByteArray(",,,https://alt.example/,,001,"));
    }

    // While main.ini has not been loaded, "Speichern" would overwrite the passwords and
    // the OASIS access on the server with the empty boxes: refused. A missing file
    // (404) is a first set-up and is saved.
    void mainIniNotLoaded_data() {
        // Names how the load at start ends: stopped, failure, missing or page.
        QTest::addColumn<QString>("start"); // how the load at start ends
        QTest::addColumn<bool>("saves");
        QTest::newRow("no answer") << u"stopped"_s << false;
        QTest::newRow("server failure (500)") << u"failure"_s << false;
        QTest::newRow("missing file (404)") << u"missing"_s << true;
        QTest::newRow("hotel page in place of the file") << u"page"_s << false;
    }
    void mainIniNotLoaded() {
        QFETCH(QString, start);
        QFETCH(bool, saves);
        SettingsConsole c;
        // The "page" row stores an HTML page as main.ini. Every other row stores a valid
        // seven-field file.
        const QByteArray stored =
            start == u"page"_s ? QByteArray("<!doctype html>\n<html><body>Bitte anmelden</body></html>")
                               : QByteArray(",,,https://alt.example/,,001,");
        // For the first set-up the test first checks that the server really has no main.ini.
        if (start == u"missing"_s)
            QVERIFY(!QFileInfo::exists(c.h.server.path(c.h.serverAccountFile(u"main.ini"_s))));
        else
            c.setServerFile(u"main.ini"_s, stored);
        // Declared at test scope so that it stays alive while the console built on it uses it.
        FailingMainIni failing(c.watched);
        if (start == u"failure"_s) {
            // The console is rebuilt on the failing server, with the same clock, keys, folders,
            // account and instance name.
            auto context = std::make_unique<ConsoleContext>(c.h.clock, c.h.keys, failing,
                                                            c.h.context->folders, c.h.context->account);
            context->instanceName = c.h.context->instanceName;
            context->tempSettleMs = 0;
            c.h.context = std::move(context);
        }
        // The server is stopped only for the start and restarted at once. A later refusal
        // therefore comes from the panel, not from an unreachable server.
        if (start == u"stopped"_s)
            QCOMPARE(c.h.server.stop(), 0);
        QVERIFY(c.start());
        if (start == u"stopped"_s)
            QVERIFY(c.h.server.start());
        // After a failed load the address box is empty, which is what a save would otherwise send.
        QCOMPARE(c.office().OASISseite->text(), QString());
        openPanel(c);
        SettingsConsole::type(c.office().OASISseite, u"https://neu.example/"_s);
        SettingsConsole::click(c.office().Command8);
        const QStringList messages = c.takeMessages();
        QCOMPARE(messages.size(), 1);
        // A missing file counts as loaded. The saved file holds only the typed address, and no
        // "001" is carried over because nothing was loaded.
        if (saves) {
            QCOMPARE(messages.first(), kSaved);
            QCOMPARE(c.serverFile(u"main.ini"_s), QByteArray(",,,https://neu.example/,,,"));
            return;
        }
        QVERIFY2(
            messages.first().startsWith(
                u"Hinweis: Die Einstellungen der Zentrale konnten beim Start nicht vom Server geladen"_s),
            qPrintable(messages.first()));
        // No upload was attempted, and the server's file, the HTML page included, is unchanged.
        QCOMPARE(c.watched.count("mainini.cgi"), 0);
        QCOMPARE(c.serverFile(u"main.ini"_s), stored);
    }

    // main.ini is Windows-1252: a character it cannot hold would be stored as "?" (a
    // password the operator could never type again). Refused, naming the box, before
    // anything is sent.
    void unstorableCharacter_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption");
        QTest::newRow("full-access password") << u"pwdm"_s << u"Vollzugriff"_s;
        QTest::newRow("blocks-only password") << u"pwdd"_s << u"nur Sperren eintragen"_s;
        QTest::newRow("OASIS user id") << u"OASISB"_s << u"Benutzername"_s;
        QTest::newRow("OASIS password") << u"OASISP"_s << u"Passwort"_s;
        QTest::newRow("address") << u"OASISseite"_s << u"Adresse"_s;
    }
    void unstorableCharacter() {
        QFETCH(QString, box);
        QFETCH(QString, caption);
        SettingsConsole c;
        c.setServerFile(u"main.ini"_s, ",,,https://alt.example/,,001,");
        QVERIFY(c.start());
        openPanel(c);
        HeadOfficePanel& p = c.office();
        // All three passwords are filled with a valid value so the length rules pass. The only
        // refusal left is the character.
        for (QLineEdit* password : {p.pwdm, p.pwds, p.pwdd})
            SettingsConsole::type(password, u"Geheim1"_s);
        // For pwdm and pwdd this overwrites the password just typed.
        SettingsConsole::type(p.findChild<QLineEdit*>(box), u"Łódź2026"_s);
        SettingsConsole::click(p.Command8);
        QCOMPARE(
            c.takeMessages(),
            QStringList{u"Hinweis: Das Feld \"%1\" enthält das Zeichen \"Ł\", das nicht gespeichert werden "
                        u"kann. Bitte ersetzen Sie es."_s.arg(caption)});
        QCOMPARE(c.watched.count("mainini.cgi"), 0);
        QCOMPARE(c.serverFile(u"main.ini"_s), QByteArray(",,,https://alt.example/,,001,"));
        // Letters the code page holds are stored and read back as typed.
        SettingsConsole::type(p.findChild<QLineEdit*>(box), u"Öde-Straße1"_s);
        SettingsConsole::click(p.Command8);
        QCOMPARE(c.takeMessages(), QStringList{kSaved});
        // The restart asks for the full-access password. That password is "Geheim1" unless the box
        // under test is pwdm itself.
        c.h.answer = [](QDialog& prompt) {
            prompt.show();
            QTest::keyClicks(prompt.findChild<QLineEdit*>(u"Text1"_s), u"Geheim1"_s);
            userClick(prompt.findChild<QPushButton*>(u"Command1"_s));
            return prompt.result();
        };
        // When pwdm is the box under test, the full-access password is now "Öde-Straße1", and the
        // prompt must be answered with it.
        if (box == u"pwdm"_s)
            c.h.answer = [](QDialog& prompt) {
                prompt.show();
                SettingsConsole::typeKeys(prompt.findChild<QLineEdit*>(u"Text1"_s), u"Öde-Straße1"_s);
                userClick(prompt.findChild<QPushButton*>(u"Command1"_s));
                return prompt.result();
            };
        QVERIFY(c.restart());
        // The value survives the round trip through the server unchanged.
        QCOMPARE(c.office().findChild<QLineEdit*>(box)->text(), u"Öde-Straße1"_s);
    }

    // After a save the OASIS button and the login picker show without a restart.
    void oasisButtonAfterSave() {
        SettingsConsole c;
        QVERIFY(c.start());
        // Runs the timer handler once by hand so the button is checked after it has run, not
        // before.
        c.main->Timer1_Timer();
        QVERIFY(!c.shown(c.ui().Command6));
        openPanel(c);
        SettingsConsole::type(c.office().OASISseite, u"https://portal.example/oasis"_s);
        SettingsConsole::type(c.office().OASISsunter, u"Filiale Nord"_s);
        SettingsConsole::type(c.office().OASISB2, u"nord"_s);
        // Stores the named login on this computer. The information box confirms it by name.
        SettingsConsole::click(c.office().OASISsonstSave);
        QCOMPARE(c.takeMessages(),
                 QStringList{
                     u"Hinweis: Der OASIS Login \"Filiale Nord\" wurde auf diesem Computer gespeichert."_s});
        // Saving main.ini with an address makes the OASIS button and both login entries show
        // without a restart.
        SettingsConsole::click(c.office().Command8);
        QCOMPARE(c.takeMessages(), QStringList{kSaved});
        QVERIFY(c.shown(c.ui().Command6));
        QVERIFY(c.shown(c.ui().OASISauswahl_1));
        QVERIFY(c.shown(c.ui().OASISauswahl0));
    }

    // A refusal of the server and a reply lost after the server stored the file: the
    // operator is told; the next start reads what the server holds.
    void uploadFailures() {
        SettingsConsole c;
        QVERIFY(c.start());
        openPanel(c);
        SettingsConsole::type(c.office().OASISseite, u"https://portal.example/eins"_s);
        // The server cannot replace main.ini (a folder stands in its place).
        QVERIFY(QDir().mkpath(c.h.server.path(c.h.serverAccountFile(u"main.ini"_s))));
        // The server cannot write its file, so the upload is refused.
        SettingsConsole::click(c.office().Command8);
        QCOMPARE(c.takeMessages(), QStringList{kUploadFailed});
        // A refused save does not show the OASIS button.
        QVERIFY(!c.shown(c.ui().Command6));
        // The folder is removed so later saves can write main.ini again.
        QVERIFY(QDir(c.h.server.path(c.h.serverAccountFile(u"main.ini"_s))).removeRecursively());

        // The server stores the file but its reply is lost. The operator sees a failure even
        // though main.ini changed.
        c.watched.replyLost = "mainini.cgi";
        SettingsConsole::click(c.office().Command8);
        QCOMPARE(c.takeMessages(), QStringList{kUploadFailed});
        QCOMPARE(c.serverFile(u"main.ini"_s), QByteArray(",,,https://portal.example/eins,,,"));
        // Saving again stores the same file once more: nothing doubles.
        SettingsConsole::click(c.office().Command8);
        QCOMPARE(c.takeMessages(), QStringList{kSaved});
        QCOMPARE(c.serverFile(u"main.ini"_s), QByteArray(",,,https://portal.example/eins,,,"));
        // The restart reads the address the server holds.
        QVERIFY(c.restart());
        QCOMPARE(c.office().OASISseite->text(), u"https://portal.example/eins"_s);
    }

    // The guest picture folder: the highlighted folder (else the open one) is stored
    // for this computer and used for the pictures at once.
    void pictureFolder() {
        SettingsConsole c;
        // Two branch folders under the test's home folder give the list something to choose from.
        const QString pictures = c.h.home.path() + u"/bilder"_s;
        QVERIFY(QDir().mkpath(pictures + u"/filiale1"_s));
        QVERIFY(QDir().mkpath(pictures + u"/filiale2"_s));
        QVERIFY(QDir().mkpath(c.h.folders().root()));
        // Stored in svr.ini before the start, so the panel opens on this folder.
        ProfileStore::Write_Profile(c.h.folders().svrIni(), u"start"_s, u"GpicP"_s, pictures);
        QVERIFY(c.start());
        openPanel(c);
        FolderList* list = c.office().GpicP;
        QCOMPARE(list->path(), pictures);
        // The highlighted path ends in "/" while path() does not.
        QCOMPARE(list->highlighted(), pictures + u"/"_s);
        // The drive box shows a non-empty prefix of the open folder.
        QVERIFY(c.office().Drive1->currentText().size() > 0);
        QVERIFY((pictures + u"/"_s).startsWith(c.office().Drive1->currentText()));
        // The open folder is in sight, highlighted, and named as text.
        QVERIFY(list->viewport()->rect().contains(list->visualRect(list->currentIndex()).center()));
        QCOMPARE(c.office().GpicPfad->text(),
                 u"Ordner der Gastbilder: "_s + QDir::toNativeSeparators(pictures));
        QVERIFY(c.shown(c.office().GpicPfad));

        // The open folder has exactly the two subfolders created above, and row 1 is filiale2.
        const QModelIndex open = list->currentIndex();
        QCOMPARE(list->model()->rowCount(open), 2);
        const QModelIndex second = list->model()->index(1, 0, open);
        // A click on the row only highlights it. Nothing is stored yet.
        userClickAt(list->viewport(), list->visualRect(second).center());
        QCOMPARE(list->highlighted(), pictures + u"/filiale2/"_s);
        // Command10 stores the highlighted folder in svr.ini under start/GpicP.
        SettingsConsole::click(c.office().Command10);
        QCOMPARE(ProfileStore::Read_Profile(c.h.folders().svrIni(), u"start"_s, u"GpicP"_s, {}),
                 pictures + u"/filiale2/"_s);
        // The list and its caption switch to the stored folder at once, without a restart.
        QCOMPARE(list->path(), pictures + u"/filiale2/"_s);
        QCOMPARE(c.office().GpicPfad->text(),
                 u"Ordner der Gastbilder: "_s + QDir::toNativeSeparators(pictures + u"/filiale2/"_s));
    }

    // Every user-number box has a caption beside the user name's.
    void userNumberCaptions() {
        SettingsConsole c;
        QVERIFY(c.start());
        openPanel(c);
        for (QLineEdit* box : {c.office().OASISBN, c.office().OASISBN2}) {
            // A caption is found by the box's object name plus "Caption". A missing one fails with
            // the box's name.
            auto* caption = c.office().findChild<QLabel*>(box->objectName() + u"Caption"_s);
            QVERIFY2(caption, qPrintable(box->objectName()));
            QVERIFY(c.shown(caption));
            QCOMPARE(caption->text(), u"Benutzer-Nr."_s);
            // The buddy link lets the caption's shortcut move the focus to its box.
            QCOMPARE(caption->buddy(), box);
            // Right above its box.
            const QRect label = caption->geometry();
            const QRect field = box->geometry();
            // The caption ends at or above the box's top edge, and the two overlap horizontally.
            QVERIFY(label.bottom() <= field.top());
            QVERIFY(label.left() < field.right() && field.left() < label.right());
        }
    }
};

// Builds the test's main function, which runs every private slot in order.
QTEST_MAIN(TestHeadOfficeUi)
#include "tst_head_office_ui.moc"
