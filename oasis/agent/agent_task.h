#pragma once

#include "oasis/oasis_login.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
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

// How the agent reaches and fills the portal's form of a guest job, from the field
// map: the section [ABFRAGE] for "Abfrage", [SPERRE] for "SPERRE".
//   BN   element that opens the page (for [SPERRE] block management, as the portal
//        window uses it)
//   NEU  element on that page that opens the form (optional)
//   F    the form (a number: its position among the page's forms, else name or id)
//   NN VN GEB GORT STR HNR PLZ ORT   the form's field for each guest value
// Keys left out or empty: no click, no field.
struct AgentFormMap {
    QString section;
    QStringList openers; // BN, NEU: clicked in this order, each once
    QString form;
    // [DATEN] key and the form's field, for every key the map names a field for.
    QList<std::pair<QString, QString>> fields;

    // The section for a job kind; empty for "RUN" and unknown kinds.
    static QString sectionFor(const QString& kind);
    // value(section, key) reads the field map.
    static AgentFormMap read(const QString& section,
                             const std::function<QString(const QString& section, const QString& key)>& value);
};

} // namespace korvalo
