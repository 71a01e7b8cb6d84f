/*
 * Writes the OASIS agent's job files and starts the agent, with the console's position in its
 * environment and its error output in a log. It also records each job in an optional change
 * journal. A guest job runs as Write_OASISData, Start_OASISAgent, setToDo: the guest is stored,
 * then the start result is kept, then the kind is written and the job journalled with it. A start
 * with no guest stored is journalled at once as "RUN". startedPid, startError and lastErrorLine
 * let the caller follow a start that fails soon after.
 */
#include "oasis/oasis_agent_job_file.h"

#include "audit/journal_guest.h"
#include "io/profile_store.h"
#include "journal/journal_writer.h"
#include "oasis/agent_job.h"
#include "platform/programs.h"
#include "records/guest_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace korvalo {

namespace {

const QString kSys = QStringLiteral("SYS");
const QString kToDo = QStringLiteral("ToDo");
const QString kLog = QStringLiteral("LOG");
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

bool keepOwnerOnly(const QString& file) {
    makePrivateFolder(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.exists()) {
        // Made with the mode from the start: never readable by others, not even empty.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            return true;
        if (!f.exists())
            return false;
    }
    // The profile store's replacement takes the mode of the file it replaces.
    constexpr QFileDevice::Permissions beyondOwner =
        QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Any bit beyond owner read and write forces a reset to 0600, owner execute included; a 0600
    // file is left untouched.
    if ((f.permissions() & beyondOwner) == QFileDevice::Permissions())
        return true;
    return f.setPermissions(kOwnerOnly);
}

OasisAgentJobFile::OasisAgentJobFile(LocalFolders folders, Starter starter)
    : m_folders(std::move(folders)), m_starter(std::move(starter)) {}

QString OasisAgentJobFile::jobFile() const {
    return m_folders.file(u"OASISToDoM.INI");
}

QString OasisAgentJobFile::markFile() const {
    return m_folders.file(u"OASISToDo.INI");
}

QString OasisAgentJobFile::agentProgram() const {
    const QString inDataFolder = platform::programFile(m_folders.file(u"OASISM/oasis_agent"));
    // With neither copy present, the data-folder path is still returned and the start reports
    // Missing.
    if (QFileInfo::exists(inDataFolder) || m_installedProgram.isEmpty() ||
        !QFileInfo(m_installedProgram).isFile())
        return inDataFolder;
    return m_installedProgram;
}

void OasisAgentJobFile::setStarter(Starter starter) {
    m_starter = std::move(starter);
}

void OasisAgentJobFile::write(const QString& file, const QString& section, const QString& key,
                              const QString& value) {
    // A file whose mode cannot be kept private gets no password.
    if (!keepOwnerOnly(file))
        return;
    ProfileStore::Write_Profile(file, section, key, value);
}

void OasisAgentJobFile::setJournal(journal::Writer* journal, std::function<JournalBranch()> branch) {
    m_journal = journal;
    m_journalBranch = std::move(branch);
}

void OasisAgentJobFile::recordJob(const QString& kind, StartResult started) {
    if (!m_journal)
        return;
    journal::Entry e;
    e.action = journal::Action::OasisJob;
    e.detail = kind;
    // Asked at record time, so the entry carries the branch active when the kind is set; an empty
    // function gives an empty branch.
    const JournalBranch branch = m_journalBranch ? m_journalBranch() : JournalBranch{};
    e.branchKey = branch.key;
    e.branchLabel = branch.label;
    if (m_jobGuest) {
        e.guestName = displayText(*m_jobGuest);
        // Without an account id the plain index is stored, otherwise the index encoded for that
        // account.
        e.guestIndex = branch.accountId.isEmpty()
                           ? (*m_jobGuest)[FieldIndex]
                           : journal::encodedIndexOf((*m_jobGuest)[FieldIndex], branch.accountId);
        // before equals after: the entry marks the hand-over, and the agent's result is not read
        // here.
        e.before = journal::blockStatusOf(*m_jobGuest);
        e.after = e.before;
    }
    switch (started) {
    case StartResult::Started:
        e.outcome = journal::Outcome::Ok;
        break;
    case StartResult::Missing:
        e.outcome = journal::Outcome::Failed;
        e.outcomeText = QStringLiteral("Das OASIS-Programm wurde nicht gefunden.");
        break;
    case StartResult::Failed:
        e.outcome = journal::Outcome::Failed;
        e.outcomeText =
            m_startError.isEmpty() ? QStringLiteral("Das OASIS-Programm startete nicht.") : m_startError;
        break;
    }
    m_journal->begin(e);
}

void OasisAgentJobFile::Write_OASISData(const GuestRecord& record) {
    // The stored copy turns the next start into a guest job; a pending start of an earlier guest
    // is dropped so it is never recorded under this one.
    m_jobGuest = record;
    m_guestJobStart.reset();
    for (const auto& [key, value] : agentjob::guestValues(record))
        write(jobFile(), QStringLiteral("DATEN"), key, value);
}

OasisAgentJobFile::StartResult OasisAgentJobFile::Start_OASISAgent(const OasisLogin& login,
                                                                   const QString& address) {
    const StartResult result = startAgent(login, address);
    // Recording waits for setToDo, which knows the kind; e.g. "Prüfung" is recorded as "Abfrage"
    // with the start result kept here.
    if (m_jobGuest)
        m_guestJobStart = result; // recorded with its kind
    else
        recordJob(agentjob::kRun, result);
    return result;
}

OasisAgentJobFile::StartResult OasisAgentJobFile::startAgent(const OasisLogin& login,
                                                             const QString& address) {
    const QString job = jobFile();
    write(job, kSys, QStringLiteral("State"), agentjob::kReset);
    write(job, kSys, kToDo, agentjob::kRun);
    write(job, QStringLiteral("STATUS"), QStringLiteral("RES"), agentjob::kReset);
    write(job, kLog, QStringLiteral("B"), login.user);
    write(job, kLog, QStringLiteral("BN"), login.userNr);
    write(job, kLog, QStringLiteral("P"), login.password);
    write(job, kLog, QStringLiteral("S"), address);
    write(markFile(), kSys, kToDo, agentjob::kRun);

    // Cleared before every start, so a Missing result or a caller's starter reports pid 0 and no
    // error.
    m_startedPid = 0;
    m_startError.clear();
    const QString program = agentProgram();
    const QFileInfo info(program);
    if (!info.exists() || info.isDir())
        return StartResult::Missing;
    if (m_starter)
        return m_starter(program) ? StartResult::Started : StartResult::Failed;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!m_consoleCentre.isEmpty())
        environment.insert(QString::fromLatin1(agentjob::kConsoleCentreVariable), m_consoleCentre);
    const platform::WatchedStart start = platform::startWatchedProgram(program, environment, errorLog());
    // A non-positive pid is kept as 0, the value callers test before watching.
    m_startedPid = start.pid > 0 ? start.pid : 0;
    m_startError = start.error;
    return start.started() ? StartResult::Started : StartResult::Failed;
}

void OasisAgentJobFile::blankPassword() {
    // Goes through write, so a file that cannot be kept owner-only is left as it is.
    write(jobFile(), kLog, QStringLiteral("P"), QString());
}

QString OasisAgentJobFile::errorLog() const {
    return m_folders.file(u"oasis_agent.log");
}

QString OasisAgentJobFile::lastErrorLine() const {
    QFile file(errorLog());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The end of the output is enough to find its last line.
    constexpr qint64 kTail = 4096;
    // Only the last 4096 bytes are read; the first of them may be a partial line.
    if (file.size() > kTail)
        file.seek(file.size() - kTail);
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        QString line = QString::fromLocal8Bit(*it).trimmed();
        // "[pid:tid:date/time:ERROR:file(line)] text": the text.
        static const QRegularExpression prefix(QStringLiteral("^\\[[^\\]]*\\]\\s*"));
        // E.g. "[1:2:x:ERROR:a.cc(5)] Portal failed" gives "Portal failed"; a line that was only a
        // prefix becomes empty and the search moves one line up.
        line.remove(prefix);
        if (!line.isEmpty())
            return line.left(300);
    }
    return {};
}

void OasisAgentJobFile::setToDo(const QString& kind) {
    write(jobFile(), kSys, kToDo, kind);
    // Records only when a guest and its start are both pending, then clears both so the next start
    // without new guest data is journalled as RUN.
    if (m_jobGuest && m_guestJobStart)
        recordJob(kind, *m_guestJobStart);
    m_jobGuest.reset();
    m_guestJobStart.reset();
}

} // namespace korvalo
