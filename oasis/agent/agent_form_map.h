#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace korvalo {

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
