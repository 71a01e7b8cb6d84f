#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace korvalo::handbook {

// The handbook for the clerks, a Markdown file installed with the program.
inline const QString kFileName = QStringLiteral("HANDBUCH.md");
// The section F1 opens where no window or panel has one of its own: the contents.
inline const QString kContentsAnchor = QStringLiteral("inhalt");

struct WindowSection {
    QString name;   // objectName of a window or panel
    QString anchor; // anchor of its heading in the handbook
};

// The windows and panels of the console with a section of their own.
const QList<WindowSection>& windowSections();

// The section for F1: names runs from the widget that has the focus outward (its
// parents, its window, the window's owners); the innermost name with a section wins,
// else the contents.
QString sectionFor(const QStringList& names);

// The anchor of a heading, made as the help window makes it (and as the source
// hosting site does): lower case; letters, digits, "-" and "_" kept; each blank a
// "-"; everything else dropped. "Sperre eintragen, ändern" is "sperre-eintragen-ändern".
QString headingAnchor(QStringView heading);

// The anchors of every heading ("#" to "######" at the start of a line, outside
// fenced code) of a Markdown text, in order.
QStringList headingAnchors(QStringView markdown);

// Where the program looks for the handbook, in this order: next to the program; in
// share/korvalo beside the program's folder (an installation into a prefix with
// bin/, and the build tree, which holds a copy there); in share/korvalo two levels
// up (the package: program folder /usr/lib/korvalo, handbook /usr/share/korvalo).
QStringList handbookPlaces(const QString& programFolder);

} // namespace korvalo::handbook
