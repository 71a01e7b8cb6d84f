// The buttons that hand a job to the OASIS agent: "Prüfung", the block panel's button
// under "Sperre in OASIS eintragen" and "OASIS Web LOGIN". A stand-in agent script in
// the local folder notes its start and copies the job file as it finds it; the start
// itself is watched too, to see the file at the very moment the agent is started.

#include "core/cp1252.h"
#include "core/ini_text.h"
#include "oasis/oasis_agent_buttons.h"
#include "platform/programs.h"
#include "tests/support/editing_console.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace korvalo;
using namespace korvalo::test;

namespace {

const QString kSite = u"https://portal.example/oasisweb/"_s;

GuestRecord kayaGuest(const QString& birthplace) {
    return makeGuest({.index = u"OeOeSuSu01.06.1980MuMu"_s,
                      .family = u"Özdemir"_s,
                      .first = u"Ülkü Ayşe"_s,
                      .birthName = u"Özdemir"_s,
                      .birthDate = u"01.06.1980"_s,
                      .birthplace = birthplace,
                      .postcode = u"12345"_s,
                      .town = u"Neustadt"_s,
                      .street = u"Müßigweg"_s,
                      .houseNumber = u"3a"_s,
                      .document = u"Personalausweis"_s,
                      .status = u"01.02.2024;AB12C;0"_s});
}

int fileMode(const QString& file) {
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The [DATEN] section as the file holds it.
QString guestSection(const QByteArray& file) {
    const QString text = fromCp1252(file);
    const qsizetype from = text.indexOf(u"[DATEN]\r\n"_s);
    if (from < 0)
        return {};
    const qsizetype to = text.indexOf(u"\r\n["_s, from);
    return text.mid(from, to < 0 ? -1 : to - from);
}

QString value(const QByteArray& file, const QString& section, const QString& key) {
    return ini::lookup(fromCp1252(file), section, key).value_or(u"<fehlt>"_s);
}

// The console with the global OASIS login in main.ini and a stand-in agent.
class AgentConsole : public EditingConsole {
public:
    explicit AgentConsole(const QString& birthplace = u"Berlin"_s) : EditingConsole({kayaGuest(birthplace)}) {
        h.setMainIni({}, {}, {}, kSite, u"global"_s, u"001"_s, u"globalpw"_s);
    }

    bool startConsole() {
        if (!start())
            return false;
        main->Timer1_Timer();
        buttons = main->findChild<OasisAgentButtons*>();
        if (!buttons)
            return false;
        answerQuestions(true);
        buttons->jobFile().setStarter([this](const QString& program) {
            atStart << ConsoleHarness::readLocal(jobFile());
            modeAtStart << fileMode(jobFile());
            programs << program;
            return platform::startProgram(program);
        });
        return true;
    }

    QString agentFolder() const { return h.folders().file(u"OASISM/"); }
    QString jobFile() const { return h.folders().file(u"OASISToDoM.INI"); }
    QString markFile() const { return h.folders().file(u"OASISToDo.INI"); }
    QByteArray job() const { return ConsoleHarness::readLocal(jobFile()); }

    // The stand-in: copies the job file it finds, then notes its arguments and folder.
    void installAgent(QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner) const {
        const QString agent = agentFolder() + u"oasis_agent"_s;
        ConsoleHarness::writeLocal(agent, "#!/bin/sh\n"
                                          "here=$(dirname \"$0\")\n"
                                          "cp \"$here/../OASISToDoM.INI\" \"$here/seen_$$.tmp\"\n"
                                          "mv \"$here/seen_$$.tmp\" \"$here/seen_$$.ini\"\n"
                                          "printf '%s' \"$KORVALO_CONSOLE_CENTER\" > \"$here/centre.log\"\n"
                                          "echo \"$# $(pwd)\" >> \"$here/started.log\"\n");
        QFile::setPermissions(agent, mode);
    }
    // The lines of started.log once count agents have started (at most 10 s).
    QStringList waitForStarts(int count) const {
        QStringList lines;
        (void)QTest::qWaitFor(
            [&] {
                lines = QString::fromLocal8Bit(ConsoleHarness::readLocal(agentFolder() + u"started.log"_s))
                            .split(u'\n', Qt::SkipEmptyParts);
                return lines.size() >= count;
            },
            10000);
        return lines;
    }
    QList<QByteArray> seenByAgents() const {
        QList<QByteArray> seen;
        const QDir dir(agentFolder());
        for (const QString& name : dir.entryList({u"seen_*.ini"_s}, QDir::Files))
            seen << ConsoleHarness::readLocal(dir.filePath(name));
        return seen;
    }

    OasisAgentButtons* buttons = nullptr;
    QList<QByteArray> atStart; // the job file at each start of the agent
    QList<int> modeAtStart;
    QStringList programs; // the program of each start
};

} // namespace

class TestAgentJobUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A guest job: the fields folded in the file but not in the form, the global login,
    // "RUN" while the agent starts and the final kind right after, the agent started
    // once without arguments in its folder, both files owner-only.
    void guestJob_data() {
        QTest::addColumn<bool>("blockEntry");
        QTest::addColumn<QString>("birthplace");
        QTest::addColumn<QString>("gort");
        QTest::addColumn<QString>("kind");
        QTest::newRow("Prüfung, internal contact") << false << u"intern"_s << QString() << u"Abfrage"_s;
        QTest::newRow("Sperre, a town named so") << true << u"Intern"_s << u"Intern"_s << u"SPERRE"_s;
    }
    void guestJob() {
        QFETCH(bool, blockEntry);
        QFETCH(QString, birthplace);
        QFETCH(QString, gort);
        QFETCH(QString, kind);
        AgentConsole c(birthplace);
        QVERIFY(c.startConsole());
        c.installAgent();
        c.openGuest(u"Özdemir"_s);
        QCOMPARE(c.field(FieldFirstNames)->text(), u"Ülkü Ayşe"_s);

        if (blockEntry) {
            c.click(c.ui().sperr_butt);
            QVERIFY(c.shown(c.ui().Label68));
            c.click(c.ui().Command7);
        } else {
            c.click(c.ui().Command15);
        }

        // The form keeps the stored letters and counts as untouched: leaving the guest
        // asks nothing.
        const QStringList shownFields{u"Özdemir"_s, u"Ülkü Ayşe"_s, u"Özdemir"_s, u"01.06.1980"_s,
                                      birthplace,   u"Müßigweg"_s,  u"3a"_s};
        QCOMPARE((QStringList{c.field(1)->text(), c.field(2)->text(), c.field(3)->text(), c.field(5)->text(),
                              c.field(6)->text(), c.field(9)->text(), c.field(11)->text()}),
                 shownFields);
        QVERIFY(!c.main->recordFormChanged());
        // The stored guest keeps its letters.
        QCOMPARE(c.serverGuests().value(0)[FieldFamilyName], u"Özdemir"_s);

        QCOMPARE(c.atStart.size(), 1);
        const QByteArray& atStart = c.atStart.first();
        QCOMPARE(value(atStart, u"SYS"_s, u"ToDo"_s), u"RUN"_s);
        QCOMPARE(value(atStart, u"SYS"_s, u"State"_s), u"-"_s);
        QCOMPARE(value(atStart, u"STATUS"_s, u"RES"_s), u"-"_s);
        QCOMPARE(c.modeAtStart, QList<int>{0600});

        const QByteArray job = c.job();
        QCOMPARE(value(job, u"SYS"_s, u"ToDo"_s), kind);
        const QList<std::pair<QString, QString>> expected{
            {u"LOG"_s + u"B"_s, u"global"_s}, {u"LOGBN"_s, u"001"_s},
            {u"LOGP"_s, u"globalpw"_s},       {u"LOGS"_s, kSite},
            {u"DATENNN"_s, u"Oezdemir"_s},    {u"DATENVN"_s, u"Uelkue Ayse"_s},
            {u"DATENGEB"_s, u"01.06.1980"_s}, {u"DATENGORT"_s, gort},
            {u"DATENSTR"_s, u"Muessigweg"_s}, {u"DATENHNR"_s, u"3a"_s},
            {u"DATENPLZ"_s, u"12345"_s},      {u"DATENORT"_s, u"Neustadt"_s}};
        for (const auto& [where, wanted] : expected) {
            const QString section = where.startsWith(u"LOG"_s) ? u"LOG"_s : u"DATEN"_s;
            QCOMPARE(value(job, section, where.mid(section.size())), wanted);
        }
        QVERIFY(job.contains("[DATEN]\r\nNN=Oezdemir\r\nVN=Uelkue Ayse\r\nGEB=01.06.1980\r\nGORT="));
        QCOMPARE(value(ConsoleHarness::readLocal(c.markFile()), u"SYS"_s, u"ToDo"_s), u"RUN"_s);
        QCOMPARE(fileMode(c.jobFile()), 0600);
        QCOMPARE(fileMode(c.markFile()), 0600);

        const QStringList starts = c.waitForStarts(1);
        QCOMPARE(starts.first(), u"0 "_s + QDir(c.agentFolder()).canonicalPath());
        // The agent found the whole login and the guest.
        const QList<QByteArray> seen = c.seenByAgents();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(value(seen.first(), u"LOG"_s, u"P"_s), u"globalpw"_s);
        QCOMPARE(value(seen.first(), u"DATEN"_s, u"NN"_s), u"Oezdemir"_s);
        QVERIFY(c.boxes.isEmpty());
    }

    // "Prüfung" after typing, then "Ändern": the agent gets the folded input, the form
    // and the server the letters as typed; only what the operator typed is stored.
    void changeAfterQueryStoresTypedLetters() {
        AgentConsole c;
        QVERIFY(c.startConsole());
        c.installAgent();
        const GuestRecord before = c.serverGuests().value(0);
        c.openGuest(u"Özdemir"_s);
        c.field(FieldStreet)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(c.field(FieldStreet), Qt::Key_A, Qt::ControlModifier);
        EditingConsole::typeKeys(c.field(FieldStreet), u"Bärbelstraße"_s);
        c.pressTab();
        c.click(c.ui().Command15);
        QCOMPARE(value(c.job(), u"DATEN"_s, u"STR"_s), u"Baerbelstrasse"_s);
        QCOMPARE(value(c.job(), u"DATEN"_s, u"NN"_s), u"Oezdemir"_s);
        QCOMPARE(c.field(FieldStreet)->text(), u"Bärbelstraße"_s);
        QCOMPARE(c.field(FieldFamilyName)->text(), u"Özdemir"_s);
        QVERIFY(c.main->recordFormChanged());

        c.click(c.ui().changedata);
        QCOMPARE(c.meldung(), editor::kChanged);
        const GuestRecord stored = c.serverGuests().value(0);
        QCOMPARE(stored[FieldStreet], u"Bärbelstraße"_s);
        QCOMPARE(stored[FieldFamilyName], u"Özdemir"_s);
        QCOMPARE(stored[FieldFirstNames], before[FieldFirstNames]);
        QCOMPARE(stored[FieldBirthName], before[FieldBirthName]);
        QCOMPARE(c.waitForStarts(1).size(), 1);
    }

    // "OASIS Web LOGIN" after a guest job: only the login part is rewritten, with the
    // local login while one is chosen and the global one again after the reset.
    void webLoginAfterGuestJob() {
        AgentConsole c;
        ConsoleHarness::writeLocal(c.h.folders().oadataIni(), "Nord---nord1---002---pw-nord\r\n");
        QVERIFY(c.startConsole());
        c.installAgent();
        c.openGuest(u"Özdemir"_s);
        c.click(c.ui().Command15);
        const QByteArray afterQuery = c.job();
        const QString daten = guestSection(afterQuery);
        QVERIFY(daten.contains(u"NN=Oezdemir"_s));
        QVERIFY(daten.contains(u"ORT=Neustadt"_s));

        QComboBox* picker = c.ui().OASISauswahl_1;
        c.click(picker);
        QVERIFY(QTest::qWaitForWindowExposed(picker->view()->window()));
        userClickRow(picker->view(), picker->findText(u"Nord"_s));
        QTRY_VERIFY(!picker->view()->isVisible());
        c.click(c.ui().Command6);
        QByteArray job = c.job();
        QCOMPARE(value(job, u"SYS"_s, u"ToDo"_s), u"RUN"_s);
        QCOMPARE((QStringList{value(job, u"LOG"_s, u"B"_s), value(job, u"LOG"_s, u"BN"_s),
                              value(job, u"LOG"_s, u"P"_s), value(job, u"LOG"_s, u"S"_s)}),
                 (QStringList{u"nord1"_s, u"002"_s, u"pw-nord"_s, kSite}));
        QCOMPARE(guestSection(job), daten);

        c.click(c.ui().OASISauswahl0);
        c.click(c.ui().Command6);
        job = c.job();
        QCOMPARE((QStringList{value(job, u"LOG"_s, u"B"_s), value(job, u"LOG"_s, u"BN"_s),
                              value(job, u"LOG"_s, u"P"_s)}),
                 (QStringList{u"global"_s, u"001"_s, u"globalpw"_s}));
        QCOMPARE(guestSection(job), daten);
        QCOMPARE(c.waitForStarts(3).size(), 3);
        QCOMPARE(c.modeAtStart, (QList<int>{0600, 0600, 0600}));
        QVERIFY(c.boxes.isEmpty());
    }

    // An agent that is missing, cannot start, or ends at once with an error (a missing
    // library, run as root, a crash): the password leaves the job file before the box
    // names the cause and the program's path; the rest of the job stays written, and
    // the console goes on: once the agent is in place the same button starts it, in
    // an environment that tells it where the console stands.
    void agentDoesNotStart_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing") << u"missing"_s << u"Datei nicht gefunden."_s;
        QTest::newRow("not executable") << u"plain file"_s << u"keine Berechtigung zum Ausführen."_s;
        QTest::newRow("a folder") << u"folder"_s << u"Datei nicht gefunden."_s;
        QTest::newRow("ends at once with an error")
            << u"exit 127"_s
            << u"Es endete gleich nach dem Start mit dem Code 127.\nMeldung: oasis_agent: error while "
               u"loading "
               "shared libraries: libQt6WebEngineCore.so.6: cannot open shared object file"_s;
        QTest::newRow("ends as the browser refuses root")
            << u"exit 1"_s
            << u"Es endete gleich nach dem Start mit dem Code 1.\nMeldung: Running as root without "
               u"--no-sandbox "
               "is not supported. See https://crbug.com/638180."_s;
        QTest::newRow("crashes") << u"crash"_s << u"Es brach gleich nach dem Start ab (Signal 11)."_s;
    }
    void agentDoesNotStart() {
        QFETCH(QString, what);
        QFETCH(QString, cause);
        AgentConsole c;
        QVERIFY(c.startConsole());
        // The console's own start, watched.
        c.buttons->jobFile().setStarter({});
        QStringList passwordAtBox;
        Dialogs::setMessageHandler([&](const Dialogs::Message& box) {
            c.boxes << box.title + u": "_s + box.text;
            passwordAtBox << value(c.job(), u"LOG"_s, u"P"_s);
            return true;
        });
        const QString agent = c.agentFolder() + u"oasis_agent"_s;
        const auto failingAgent = [&](const QByteArray& body) {
            ConsoleHarness::writeLocal(agent, "#!/bin/sh\n" + body);
            QFile::setPermissions(agent,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        };
        if (what == u"plain file"_s)
            c.installAgent(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        else if (what == u"folder"_s)
            QVERIFY(QDir().mkpath(agent));
        else if (what == u"exit 127"_s)
            failingAgent("echo 'oasis_agent: error while loading shared libraries: libQt6WebEngineCore.so.6: "
                         "cannot open shared object file' >&2\nexit 127\n");
        else if (what == u"exit 1"_s)
            failingAgent(
                "echo 'qt.webenginecontext: GL Type: disabled' >&2\n"
                "echo '[18833:18833:1215/182412.877633:ERROR:zygote_host_impl_linux.cc(90)] Running as "
                "root without --no-sandbox is not supported. See https://crbug.com/638180.' >&2\n"
                "echo >&2\nexit 1\n");
        else if (what == u"crash"_s)
            failingAgent("kill -SEGV $$\n");

        c.openGuest(u"Özdemir"_s);
        c.click(c.ui().Command15);
        QTRY_COMPARE(c.boxes.size(), 1);
        QCOMPARE(c.boxes, QStringList{u"Fehler: Das OASIS-Programm konnte nicht gestartet werden: "_s +
                                      cause + u"\n"_s + QDir::toNativeSeparators(agent)});
        QCOMPARE(passwordAtBox, QStringList{QString()});
        QCOMPARE(value(c.job(), u"LOG"_s, u"P"_s), QString());
        QCOMPARE(value(c.job(), u"LOG"_s, u"B"_s), u"global"_s);
        QCOMPARE(value(c.job(), u"SYS"_s, u"ToDo"_s), u"Abfrage"_s);
        QCOMPARE(value(c.job(), u"DATEN"_s, u"NN"_s), u"Oezdemir"_s);

        if (what == u"folder"_s)
            QVERIFY(QDir(agent).removeRecursively());
        c.installAgent();
        c.boxes.clear();
        c.click(c.ui().Command6);
        QCOMPARE(c.waitForStarts(1).size(), 1);
        const QPoint centre = c.main->geometry().center();
        QCOMPARE(QString::fromLocal8Bit(ConsoleHarness::readLocal(c.agentFolder() + u"centre.log"_s)),
                 u"%1,%2"_s.arg(centre.x()).arg(centre.y()));
        // An agent that ends well says nothing.
        QTest::qWait(300);
        QVERIFY(c.boxes.isEmpty());
        QCOMPARE(value(c.job(), u"LOG"_s, u"P"_s), u"globalpw"_s);
    }

    // A package installs the agent next to the console: it is started while OASISM
    // holds none, and one put into OASISM takes precedence.
    void installedAgentWhenDataFolderHasNone() {
        AgentConsole c;
        QVERIFY(c.startConsole());
        QTemporaryDir programs;
        const QString installed = programs.filePath(u"oasis_agent"_s);
        ConsoleHarness::writeLocal(installed, "#!/bin/sh\n");
        QFile::setPermissions(installed, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        c.buttons->jobFile().setInstalledProgram(installed);
        c.buttons->jobFile().setStarter([&c](const QString& program) {
            c.programs << program;
            return true;
        });

        c.click(c.ui().Command6);
        c.installAgent();
        c.click(c.ui().Command6);
        QCOMPARE(c.programs, QStringList({installed, c.agentFolder() + u"oasis_agent"_s}));
        QVERIFY(c.boxes.isEmpty());
    }

    // Job files left readable by others (an older agent, a copy by hand) are made
    // owner-only before the password goes in; values of other keys stay.
    void jobFilesMadeOwnerOnly() {
        AgentConsole c;
        ConsoleHarness::writeLocal(c.jobFile(), "[SYS]\r\nState=fertig\r\n[AGENT]\r\nFenster=1\r\n");
        ConsoleHarness::writeLocal(c.markFile(), "[SYS]\r\nToDo=-\r\n");
        QFile::setPermissions(c.jobFile(), QFile::permissions(c.jobFile()) | QFileDevice::ReadOther);
        QFile::setPermissions(c.markFile(), QFile::permissions(c.markFile()) | QFileDevice::ReadGroup);
        QVERIFY(fileMode(c.jobFile()) & 0004);
        QVERIFY(c.startConsole());
        c.installAgent();
        c.click(c.ui().Command6);
        QCOMPARE(c.modeAtStart, QList<int>{0600});
        QCOMPARE(fileMode(c.jobFile()), 0600);
        QCOMPARE(fileMode(c.markFile()), 0600);
        QCOMPARE(value(c.job(), u"SYS"_s, u"State"_s), u"-"_s);
        QCOMPARE(value(c.job(), u"AGENT"_s, u"Fenster"_s), u"1"_s);
        QCOMPARE(value(ConsoleHarness::readLocal(c.markFile()), u"SYS"_s, u"ToDo"_s), u"RUN"_s);
        // No [DATEN] before the first guest job.
        QVERIFY(!c.job().contains("[DATEN]"));
        QCOMPARE(c.waitForStarts(1).size(), 1);
    }
};

QTEST_MAIN(TestAgentJobUi)
#include "tst_agent_job_ui.moc"
