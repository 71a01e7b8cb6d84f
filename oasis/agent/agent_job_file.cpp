/*
 * Reads an agent job from its profile file and writes back the blanked password, the state and the
 * result. Every write goes through write(), which first requires keepOwnerOnly to succeed, while
 * reads need no such check.
 */
#include "oasis/agent/agent_job_file.h"

#include "io/profile_store.h"
#include "oasis/agent_job.h"
#include "oasis/oasis_agent_job_file.h"

#include <QFile>

namespace korvalo {

namespace {

const QString kSys = QStringLiteral("SYS");
const QString kLog = QStringLiteral("LOG");

} // namespace

AgentJobFile::AgentJobFile(QString file) : m_file(std::move(file)) {}

QByteArray AgentJobFile::bytes() const {
    QFile f(m_file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

AgentJob AgentJobFile::read() const {
    // A missing key reads as an empty string, the default passed as {}.
    const auto value = [this](const QString& section, const char* key) {
        return ProfileStore::Read_Profile(m_file, section, QString::fromLatin1(key), {});
    };
    AgentJob job;
    job.kind = kind();
    job.access.address = value(kLog, "S");
    job.access.login.user = value(kLog, "B");
    job.access.login.userNr = value(kLog, "BN");
    job.access.login.password = value(kLog, "P");
    for (const QString& key : agentjob::guestKeys())
        job.guest.append({key, ProfileStore::Read_Profile(m_file, QStringLiteral("DATEN"), key, {})});
    return job;
}

QString AgentJobFile::kind() const {
    return ProfileStore::Read_Profile(m_file, kSys, QStringLiteral("ToDo"), {});
}

void AgentJobFile::write(const QString& section, const QString& key, const QString& value) {
    // The file holds a password: never written into a file others may read.
    if (!keepOwnerOnly(m_file))
        return;
    // This line is reached only after keepOwnerOnly succeeded; otherwise the value is dropped with
    // no signal to the caller, so a setState or setResult may not land.
    ProfileStore::Write_Profile(m_file, section, key, value);
}

void AgentJobFile::blankPassword() {
    write(kLog, QStringLiteral("P"), QString());
}

void AgentJobFile::setState(const QString& state) {
    write(kSys, QStringLiteral("State"), state);
}

void AgentJobFile::setResult(const QString& result) {
    write(QStringLiteral("STATUS"), QStringLiteral("RES"), result);
}

} // namespace korvalo
