#pragma once

#include "oasis/oasis_login.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace korvalo {

// A job of the OASIS agent as OASISToDoM.INI holds it.
struct AgentJob {
    QString kind;       // [SYS] ToDo: "RUN", "Abfrage" or "SPERRE"
    OasisAccess access; // [LOG] S, B, BN, P
    // [DATEN]: NN VN GEB GORT STR HNR PLZ ORT, in this order.
    QList<std::pair<QString, QString>> guest;
};

// The agent's side of the job file: read through the profile store (Windows-1252),
// written through it too (temporary file and rename), the file kept readable by its
// owner only.
class AgentJobFile {
public:
    explicit AgentJobFile(QString file);
    const QString& path() const { return m_file; }

    // The file's bytes as they stand (empty when it is missing): the agent watches them
    // settle before it takes the job.
    QByteArray bytes() const;
    AgentJob read() const;
    // [SYS] ToDo alone.
    QString kind() const;

    void blankPassword();
    void setState(const QString& state);
    void setResult(const QString& result);

private:
    void write(const QString& section, const QString& key, const QString& value);

    QString m_file;
};

} // namespace korvalo
