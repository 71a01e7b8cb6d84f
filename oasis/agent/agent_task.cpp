/*
 * Holds both the agent's job-file access and the form-map reader. AgentJobFile reads the job's
 * [SYS], [LOG] and [DATEN] values through ProfileStore and writes state, result and the blanked
 * password only once keepOwnerOnly succeeds. AgentFormMap turns a job kind into its section and
 * reads the openers, form and field names for it through a lookup the caller supplies, so the same
 * code works for any store.
 */
#include "oasis/agent/agent_task.h"

#include "core/profilestore.h"
#include "oasis/agent_job.h"
#include "oasis/agent_job_file.h"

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
    // One pair per guest key in guestKeys() order, empty values included, so guest has one entry
    // per key.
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
    // Reached only when keepOwnerOnly succeeded; otherwise the value is silently dropped and the
    // caller cannot tell.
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

// Only the two guest kinds have a section; RUN and anything else give an empty string, which the
// caller treats as an unknown job.
QString AgentFormMap::sectionFor(const QString& kind) {
    if (kind == agentjob::kQuery)
        return QStringLiteral("ABFRAGE");
    if (kind == agentjob::kBlock)
        return QStringLiteral("SPERRE");
    return {};
}

AgentFormMap AgentFormMap::read(const QString& section,
                                const std::function<QString(const QString&, const QString&)>& value) {
    AgentFormMap map;
    map.section = section;
    // BN before NEU fixes the click order; blank or missing keys are skipped, so openers holds
    // zero to two entries.
    for (const char* key : {"BN", "NEU"}) {
        const QString opener = value(section, QString::fromLatin1(key)).trimmed();
        if (!opener.isEmpty())
            map.openers << opener;
    }
    map.form = value(section, QStringLiteral("F")).trimmed();
    // Only keys with a non-blank trimmed field name are kept, in guestKeys() order; with only NN
    // and GEB mapped, fields holds those two pairs.
    for (const QString& key : agentjob::guestKeys()) {
        const QString field = value(section, key).trimmed();
        if (!field.isEmpty())
            map.fields.append({key, field});
    }
    return map;
}

} // namespace korvalo
