/*
 * Maps a job kind to its field-map section and builds an AgentFormMap from that section through a
 * lookup the caller supplies.
 */
#include "oasis/agent/agent_form_map.h"

#include "oasis/agent_job.h"

namespace korvalo {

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
    // BN comes before NEU, so openers holds the click order; a blank or missing key is skipped,
    // leaving zero, one or two openers.
    for (const char* key : {"BN", "NEU"}) {
        const QString opener = value(section, QString::fromLatin1(key)).trimmed();
        if (!opener.isEmpty())
            map.openers << opener;
    }
    map.form = value(section, QStringLiteral("F")).trimmed();
    // fields follows guestKeys() order and keeps only keys whose trimmed field name is non-empty.
    for (const QString& key : agentjob::guestKeys()) {
        const QString field = value(section, key).trimmed();
        if (!field.isEmpty())
            map.fields.append({key, field});
    }
    return map;
}

} // namespace korvalo
