// The console's local files hold guests, settings and credentials: whatever writes
// them (the profile store, stored replies, the streamed guest data and its working
// copy, the outbox, the log download, printouts) leaves them readable by their owner
// only, and the folders it makes as well, under the usual umask of 022.

#include "io/account_config.h"
#include "io/local_folders.h"
#include "logs/log_fetch.h"
#include "records/record_store.h"
#include "tests/settings/settings_console.h"

#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

using namespace korvalo;
using namespace korvalo::test;

namespace {

// The mode bits of a file or folder; -1 when it does not exist.
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

void setMode(const QString& path, mode_t mode) {
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

class TestLocalFileModes : public QObject {
    Q_OBJECT

    mode_t m_umask = 0;

private Q_SLOTS:
    void initTestCase() { m_umask = ::umask(022); }
    void cleanupTestCase() { ::umask(m_umask); }

    // Login, a branch chosen, its settings loaded and saved: every file made on the
    // way is 0600, every folder 0700; a file an older console left readable by others
    // is replaced by one that is not.
    void filesOfTheWindows() {
        SettingsConsole c;
        const LocalFolders& folders = c.h.folders();
        QVERIFY(!QFileInfo::exists(folders.root()));
        c.h.setGuests(u"AB12C"_s, {guest(u"IDX0001"_s, u"Muster"_s, u"Erika"_s, u"01.01.1970"_s, u"Halle"_s,
                                         u"01.02.2024;AB12C;0"_s)});
        c.setServerFile(u"xAB12C.ini"_s, "[clients],L5=1,[settings],CGUser=cam,CGpwd=geheim");
        ConsoleHarness::writeLocal(folders.svrIni(), "[start]\r\nGpicP=c:\\\r\n");
        setMode(folders.svrIni(), 0644);
        setMode(folders.root(), 0755);

        StartWindow start(*c.h.context);
        QVERIFY(start.Form_Load());
        QVERIFY(c.start());
        userClickRow(c.ui().lics, 0);
        QTRY_VERIFY(QFileInfo::exists(folders.branchCache(u"AB12C")));
        SettingsConsole::click(c.ui().Settings);
        userClickRow(c.branch().List2, 0);
        QCOMPARE(modeOf(folders.filialIni()), 0600); // as downloaded
        SettingsConsole::click(c.branch().savefiliale);
        QCOMPARE(c.serverFile(u"xAB12C.ini"_s).contains("CGpwd=geheim"), true);

        for (const QString& folder : {folders.root(), folders.dataFolder()})
            QCOMPARE(modeOf(folder), 0700);
        for (const QString& file : {folders.svrIni(), folders.flicsIni(), folders.branchCache(u"AB12C"),
                                    folders.clientdataIni(), folders.filialIni()})
            QVERIFY2(modeOf(file) == 0600, qPrintable(file + u" %1"_s.arg(modeOf(file), 0, 8)));
    }

    // The services that write without a window: the account, the outbox of a guest
    // whose upload got no answer, the log of a month, a printout as PDF.
    void filesOfTheServices() {
        SettingsConsole c;
        const LocalFolders& folders = c.h.folders();
        AccountConfig account = c.h.context->account;
        account.user = u"zentrale"_s;
        account.password = u"Kennwort1"_s;
        account.save(folders);
        QCOMPARE(modeOf(folders.root()), 0700);
        QCOMPARE(modeOf(folders.accountIni()), 0600);
        QCOMPARE(modeOf(folders.sealKey()), 0600);

        RecordStore store(c.watched, account, folders, c.h.clock, c.h.keys);
        GuestRecord fields =
            guest(QString(), u"Muster"_s, u"Erika"_s, u"01.01.1970"_s, u"Halle"_s, QString());
        GuestList guests;
        c.watched.replyLost = "addclientF.cgi";
        QCOMPARE(store.Create_Record(fields, guests, u"AB12C"_s).result, RecordStore::Result::KeptInOutbox);
        QCOMPARE(modeOf(folders.outboxIni()), 0600);

        const LogPeriod period{2026, 5};
        const QString logAt = QString::fromLatin1(logAddress(account, period, u"AB12C"));
        c.h.server.writeFile(logAt.mid(logAt.indexOf(u"korvalo/DATA/"_s)),
                             "01.05.2026;10:00:00;IDX0001;1\r\n");
        QVERIFY(fetchLog(c.watched, account, folders, period, u"AB12C").outcome !=
                LogFetch::Outcome::Unreachable);
        QCOMPARE(modeOf(folders.logIni()), 0600);

        SystemPrinter printer(folders, c.h.clock, u"Sperrliste"_s, SystemPrinter::Target::FileOnly);
        const PrintResult printed = printer.print({PrintPage{{PrintItem{u"Muster, Erika"_s, u"Arial"_s}}}});
        QVERIFY2(printed.done && printed.toFile, qPrintable(printed.error));
        QCOMPARE(modeOf(folders.printFolder()), 0700);
        QCOMPARE(modeOf(printed.target), 0600);
        QVERIFY(QFileInfo(printed.target).size() > 0);
    }
};

QTEST_MAIN(TestLocalFileModes)
#include "tst_local_file_modes.moc"
