/*
 * Writes the OASIS agent's job into OASISToDoM.INI and its mark into OASISToDo.INI through the
 * profile store, then starts the agent program. Each write first makes sure the target file exists
 * with owner-only read and write permissions, and is skipped otherwise. The start picks the
 * program in the data folder's OASISM or the one installed beside the console. It reports whether
 * the program was missing, refused or started.
 */
#include "oasis/agent_job_file.h"

#include "core/profilestore.h"
#include "oasis/agent_job.h"
#include "platform/programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
        // Creation can fail because the file appeared in the meantime; such a file is then treated
        // like an existing one and its mode checked.
        if (!f.exists())
            return false;
    }
    // The profile store's replacement takes the mode of the file it replaces.
    constexpr QFileDevice::Permissions beyondOwner =
        QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Any bit beyond owner read and write forces a reset, owner execute included: 0644 has group
    // and other read, so it becomes 0600, while a 0600 file is left untouched.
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
    // With neither copy present, the data-folder path is still returned, so the start reports it
    // as Missing.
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

void OasisAgentJobFile::Write_OASISData(const GuestRecord& record) {
    for (const auto& [key, value] : agentjob::guestValues(record))
        write(jobFile(), QStringLiteral("DATEN"), key, value);
}

OasisAgentJobFile::StartResult OasisAgentJobFile::Start_OASISAgent(const OasisLogin& login,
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

    const QString program = agentProgram();
    const QFileInfo info(program);
    // Checked only after all writes, so even a missing program leaves the job file fully written.
    if (!info.exists() || info.isDir())
        return StartResult::Missing;
    // A starter set by the caller replaces the platform start.
    const bool started = m_starter ? m_starter(program) : platform::startProgram(program);
    return started ? StartResult::Started : StartResult::Failed;
}

void OasisAgentJobFile::setToDo(const QString& kind) {
    write(jobFile(), kSys, kToDo, kind);
}

} // namespace korvalo
