#include "core/handbook.h"

#include <QDir>

namespace korvalo::handbook {

const QList<WindowSection>& windowSections() {
    static const QList<WindowSection> sections = {
        {QStringLiteral("start"), QStringLiteral("start-und-anmeldung")},
        {QStringLiteral("AccountSetup"), QStringLiteral("start-und-anmeldung")},
        {QStringLiteral("FPWD"), QStringLiteral("start-und-anmeldung")},
        {QStringLiteral("svr_Main"), QStringLiteral("das-hauptfenster")},
        {QStringLiteral("Sperren"), QStringLiteral("sperre-eintragen-ändern-und-aufheben")},
        {QStringLiteral("uniZ"), QStringLiteral("sonderzeichen")},
        {QStringLiteral("setuppic2"), QStringLiteral("einstellungen-der-zentrale-main")},
        {QStringLiteral("setuppic"), QStringLiteral("filial-einstellungen")},
        {QStringLiteral("waitBox"), QStringLiteral("arbeiten-ohne-server")},
        {QStringLiteral("OASISWeb"), QStringLiteral("oasis")},
        {QStringLiteral("Log_form"), QStringLiteral("auswertungen-logfile")},
        {QStringLiteral("MessCenterM"), QStringLiteral("message-center")},
        {QStringLiteral("svr_Main_ID"), QStringLiteral("id-konsole")},
        {QStringLiteral("Aenderungsprotokoll"), QStringLiteral("änderungsprotokoll")},
        {QStringLiteral("Hilfe"), kContentsAnchor},
    };
    return sections;
}

QString sectionFor(const QStringList& names) {
    for (const QString& name : names) {
        for (const WindowSection& section : windowSections()) {
            if (section.name == name)
                return section.anchor;
        }
    }
    return kContentsAnchor;
}

QString headingAnchor(QStringView heading) {
    QString anchor;
    anchor.reserve(heading.size());
    const QString lower = heading.trimmed().toString().toLower();
    for (const QChar c : lower) {
        if (c.isLetterOrNumber() || c == u'-' || c == u'_')
            anchor += c;
        else if (c == u' ')
            anchor += u'-';
    }
    return anchor;
}

QStringList headingAnchors(QStringView markdown) {
    QStringList anchors;
    bool inFence = false;
    for (QStringView line : markdown.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u"```") || line.startsWith(u"~~~")) {
            inFence = !inFence;
            continue;
        }
        if (inFence || !line.startsWith(u'#'))
            continue;
        qsizetype level = 0;
        while (level < line.size() && line[level] == u'#')
            ++level;
        if (level > 6 || (level < line.size() && line[level] != u' '))
            continue;
        anchors << headingAnchor(line.sliced(level));
    }
    return anchors;
}

QStringList handbookPlaces(const QString& programFolder) {
    const QDir program(programFolder);
    const QString share = QStringLiteral("share/korvalo/") + kFileName;
    return {QDir::cleanPath(program.filePath(kFileName)),
            QDir::cleanPath(program.filePath(QStringLiteral("../") + share)),
            QDir::cleanPath(program.filePath(QStringLiteral("../../") + share))};
}

} // namespace korvalo::handbook
