#include "core/wait_texts.h"

#include <QByteArray>

namespace korvalo {

QString waitTextFor(QByteArrayView address) {
    // The path without the query, and its last part.
    const qsizetype query = address.indexOf('?');
    const QByteArray path = (query < 0 ? address : address.first(query)).toByteArray();
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    // The folder the file lies in ("data" of ".../demo/data/AB12C.ini").
    const QByteArray folder =
        slash > 0 ? path.left(slash).mid(path.lastIndexOf('/', slash - 1) + 1) : QByteArray();
    struct Kind {
        const char* match; // a script or file name, or a folder ("/log/")
        const char* text;
    };
    static constexpr Kind kinds[] = {
        {"showflics.cgi", "Filialliste wird geladen …"},
        {"showflicsID.cgi", "Filialliste wird geladen …"},
        {"addclientF.cgi", "Gastdaten werden gespeichert …"},
        {"delclientF.cgi", "Gastdaten werden gelöscht …"},
        {"timestampF.cgi", "Filialdaten werden gespeichert …"},
        {"mainini.cgi", "Einstellungen werden gespeichert …"},
        {"addfilialini.cgi", "Filialeinstellungen werden gespeichert …"},
        {"readmess.cgi", "Nachrichten werden abgerufen …"},
        {"addmess.cgi", "Nachricht wird gesendet …"},
        {"delmess.cgi", "Nachricht wird gelöscht …"},
        {"main.ini", "Einstellungen werden geladen …"},
        {"oasis2.ini", "OASIS-Daten werden geladen …"},
        {"main_n.ini", "Update wird geprüft …"},
        {"/data/", "Filialdaten werden geladen …"},
        {"/timestamp/", "Filialdaten werden geladen …"},
        {"/log/", "Logdatei wird geladen …"},
        {"/mess/", "Nachricht wird geladen …"},
        {"/update/", "Update wird geladen …"},
    };
    for (const Kind& kind : kinds) {
        const QByteArrayView match(kind.match);
        if (match.startsWith('/') ? folder == match.sliced(1).chopped(1) : name == match)
            return QString::fromUtf8(kind.text);
    }
    // The settings file of a branch: "x" + key + ".ini" in the account folder.
    if (name.startsWith('x') && name.endsWith(".ini"))
        return QStringLiteral("Filialeinstellungen werden geladen …");
    return QStringLiteral("Daten werden vom Server geladen …");
}

} // namespace korvalo
