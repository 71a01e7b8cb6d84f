/*
 * Builds a small static HTML imitation of the block-system portal, a field map that names its form
 * elements, and the settings line pointing at it. demoPortalPages returns path and content pairs
 * under kPortalFolder, and demoPortalAddress gives the address of their index page. The element
 * ids and names in the pages must equal the values in demoOasisMap, because the map is how the
 * forms are found. Login only compares the password; the query and block forms just check three
 * fields and show a confirmation without leaving the page.
 */
#include "tools/demo_portal.h"

#include "core/cp1252.h"
#include "core/key_digit_source.h"
#include "records/codec.h"

#include <QStringList>

namespace korvalo::demo {

namespace {

// Wraps a body in the shared skeleton with inline CSS and returns UTF-8, matching the meta
// charset. The title and body are inserted as they are, so callers pass ready-made HTML.
QByteArray page(const QString& title, const QString& body) {
    return (QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"><title>") +
            title +
            QStringLiteral(
                "</title>\n<style>body{font-family:sans-serif;margin:0;background:#f4f6f8;color:#1c2833}"
                "header{background:#1f4e79;color:#fff;padding:14px 24px;font-size:20px}"
                "main{padding:24px;max-width:720px}"
                "label{display:block;margin:10px 0 4px}input{width:280px;padding:4px}"
                "button,a.knopf{margin-top:16px;padding:6px 18px;background:#1f4e79;color:#fff;font:inherit;"
                "border:0;text-decoration:none;display:inline-block}"
                ".hinweis{color:#8a1c1c}.bestaetigt{color:#1d6b2f;font-weight:bold}"
                "form.spalten{display:grid;grid-template-columns:repeat(2,300px);column-gap:24px}"
                ".breit{grid-column:1/3}select{width:290px;padding:4px}</style></head>\n<body><header>OASIS "
                "Spielersperrsystem "
                "(Demo)</header>\n<main>") +
            body + QStringLiteral("</main></body></html>\n"))
        .toUtf8();
}

// The guest's fields of a query or block form, in two columns; names as the field map
// gives them.
const QList<std::pair<const char*, const char*>> kGuestFields = {
    {"familienname", "Familienname"}, {"vornamen", "Vornamen"}, {"geburtsdatum", "Geburtsdatum"},
    {"geburtsort", "Geburtsort"},     {"strasse", "Straße"},    {"hausnummer", "Hausnummer"},
    {"plz", "Postleitzahl"},          {"wohnort", "Wohnort"},
};

// Each input's id and name both equal the field key, so a map value such as familienname finds it
// either way. The extra markup goes between the guest fields and the submit button; the message
// paragraph with id hinweis sits inside the form.
QString guestForm(const QString& name, const QString& button, const QString& extra) {
    QString out = QStringLiteral("<form name=\"%1\" id=\"%1\" class=\"spalten\">\n").arg(name);
    for (const auto& [field, label] : kGuestFields) {
        out += QStringLiteral("<div><label for=\"%1\">%2</label><input id=\"%1\" name=\"%1\"></div>\n")
                   .arg(QString::fromLatin1(field), QString::fromUtf8(label));
    }
    return out + extra +
           QStringLiteral("<div class=\"breit\"><button type=\"submit\" id=\"absenden\">%1</button></div>\n"
                          "<p id=\"hinweis\" class=\"hinweis breit\"></p></form>\n")
               .arg(button);
}

// Submitting the form: family name, first names and date of birth are needed; then the
// confirmation shows under the form.
QString confirmScript(const QString& form, const QString& confirmation) {
    // Hooks the named form's onsubmit. Both branches return false, so submitting never navigates
    // away; only family name, first names and date of birth are checked.
    return QStringLiteral(
               "<script>document.forms.%1.onsubmit=function(){var f=this,h="
               "document.getElementById(\"hinweis\");"
               "if(!f.familienname.value||!f.vornamen.value||!f.geburtsdatum.value){"
               "h.className=\"hinweis breit\";h.textContent=\"Bitte Familienname, Vornamen und "
               "Geburtsdatum angeben.\";return false;}"
               "h.className=\"bestaetigt breit\";h.textContent=\"%2 (\"+f.familienname.value+\", \"+"
               "f.vornamen.value+\", \"+f.geburtsdatum.value+\")\";return false;};</script>")
        .arg(form, confirmation);
}

} // namespace

QList<QPair<QString, QByteArray>> demoPortalPages() {
    // Only the password decides the outcome: if it equals kPortalPassword the page moves to
    // start.html, otherwise to verboten.html. The other two fields merely need to be non-empty.
    // The button is type button with its own onclick, and the form's onsubmit calls the same
    // check.
    const QByteArray login =
        page(QStringLiteral("OASIS - Anmeldung"),
             QStringLiteral(
                 "<h2>Anmeldung</h2>\n"
                 "<form name=\"anmeldung\" id=\"anmeldung\" onsubmit=\"return pruefeAnmeldung();\">\n"
                 "<label for=\"b\">Betriebsstättenkennung</label><input id=\"b\" "
                 "name=\"betriebsstaettenkennung\">\n"
                 "<label for=\"m\">Mitarbeiterkennung</label><input id=\"m\" name=\"mitarbeiterkennung\">\n"
                 "<label for=\"p\">Passwort</label><input id=\"p\" type=\"password\" name=\"passwort\">\n"
                 "<div><button type=\"button\" id=\"anmelden\" name=\"anmelden\" "
                 "onclick=\"pruefeAnmeldung();\">Anmelden</button></div>\n"
                 "<p id=\"hinweis\" class=\"hinweis\"></p></form>\n"
                 "<p>Demo-Zugang: Passwort \"") +
                 kPortalPassword +
                 QStringLiteral(
                     "\".</p>\n"
                     "<script>function pruefeAnmeldung(){var f=document.forms.anmeldung;"
                     "if(!f.betriebsstaettenkennung.value||!f.mitarbeiterkennung.value||!f.passwort.value){"
                     "document.getElementById(\"hinweis\").textContent=\"Bitte alle Felder ausfüllen.\";"
                     "return false;}"
                     "location.href=f.passwort.value===\"") +
                 kPortalPassword +
                 QStringLiteral("\"?\"start.html\":\"verboten.html\";return false;}</script>\n"));
    // The ids statusabfrage and sperrverwaltung are the BN entries of the map's ABFRAGE and SPERRE
    // sections.
    const QString start = QStringLiteral(
        "<h2>Spielerdaten - Status abfragen</h2>\n"
        "<p>Sie sind angemeldet.</p>\n"
        "<div><a class=\"knopf\" id=\"statusabfrage\" href=\"abfrage.html\">Spieler abfragen</a> "
        "<a class=\"knopf\" id=\"sperrverwaltung\" href=\"sperren.html\">Sperren verwalten</a>"
        "</div>\n");
    // Lists no blocks, since nothing is stored; the neuesperre id is the map's NEU entry.
    const QString blocks = QStringLiteral(
        "<h2>Sperrverwaltung</h2>\n"
        "<p><a class=\"knopf\" id=\"neuesperre\" href=\"sperre_neu.html\">neue Sperre eintragen</a> "
        "<a class=\"knopf\" href=\"start.html\">Zurück</a></p>\n"
        "<p>Keine Sperren dieser Spielstätte vorhanden.</p>\n");
    const QString query = QStringLiteral("<h2>Spielerstatus abfragen</h2>\n") +
                          guestForm(QStringLiteral("abfrage"), QStringLiteral("Status abfragen"), QString()) +
                          QStringLiteral("<p><a class=\"knopf\" href=\"start.html\">Zurück</a></p>\n") +
                          confirmScript(QStringLiteral("abfrage"),
                                        QStringLiteral("Für diesen Spieler ist keine Sperre eingetragen.")) +
                          QStringLiteral("\n");
    // The sperrgrund select is added as extra markup and has no entry in the map.
    const QString newBlock =
        QStringLiteral("<h2>Sperre eintragen</h2>\n") +
        guestForm(QStringLiteral("sperre"), QStringLiteral("Sperre eintragen"),
                  QStringLiteral("<div><label for=\"sperrgrund\">Sperrgrund</label><select id=\"sperrgrund\" "
                                 "name=\"sperrgrund\"><option>Selbstsperre</option><option>Fremdsperre"
                                 "</option></select></div>\n")) +
        QStringLiteral("<p><a class=\"knopf\" href=\"sperren.html\">Zurück</a></p>\n") +
        confirmScript(QStringLiteral("sperre"), QStringLiteral("Die Sperre wurde eingetragen.")) +
        QStringLiteral("\n");
    const QString forbidden =
        QStringLiteral("<h2>403 Forbidden</h2>\n<p id=\"hinweis\" class=\"hinweis\">Die Anmeldung wurde "
                       "abgelehnt: Kennung oder Passwort falsch.</p><p><a class=\"knopf\" "
                       "href=\"index.html\">Zur Anmeldung</a></p>\n");
    // Links inside the pages are bare file names, so all six files must sit side by side in
    // kPortalFolder.
    return {
        {kPortalFolder + QStringLiteral("/index.html"), login},
        {kPortalFolder + QStringLiteral("/start.html"), page(QStringLiteral("OASIS - Start"), start)},
        {kPortalFolder + QStringLiteral("/sperren.html"), page(QStringLiteral("OASIS - Sperren"), blocks)},
        {kPortalFolder + QStringLiteral("/abfrage.html"), page(QStringLiteral("OASIS - Abfrage"), query)},
        {kPortalFolder + QStringLiteral("/sperre_neu.html"),
         page(QStringLiteral("OASIS - Sperre eintragen"), newBlock)},
        {kPortalFolder + QStringLiteral("/verboten.html"), page(QStringLiteral("403 Forbidden"), forbidden)},
    };
}

// Lines end in CRLF and the result is encoded as Windows-1252. The same eight guest-field lines
// follow both the ABFRAGE and the SPERRE section, because guestForm gives both forms identical
// field names.
QByteArray demoOasisMap() {
    // The guest's fields of the query and the block form carry the same names.
    const QString guestFields = QStringLiteral("NN=familienname\r\nVN=vornamen\r\nGEB=geburtsdatum\r\n"
                                               "GORT=geburtsort\r\nSTR=strasse\r\nHNR=hausnummer\r\n"
                                               "PLZ=plz\r\nORT=wohnort\r\n");
    return toCp1252(QStringLiteral("[LOG]\r\nF=anmeldung\r\nU=betriebsstaettenkennung\r\n"
                                   "UN=mitarbeiterkennung\r\nPW=passwort\r\nB=anmelden\r\nM=hinweis\r\n"
                                   "[ABFRAGE]\r\nBN=statusabfrage\r\nF=abfrage\r\n") +
                    guestFields +
                    QStringLiteral("[SPERRE]\r\nBN=sperrverwaltung\r\nNEU=neuesperre\r\nF=sperre\r\n") +
                    guestFields);
}

// Plain concatenation with no separator added, so base must fit directly in front of
// kPortalFolder.
QString demoPortalAddress(const QString& base) {
    return base + kPortalFolder + QStringLiteral("/index.html");
}

// Decodes the comma-separated line, strips trailing CR and LF, and pads it to at least seven
// fields so that indexes 3 to 6 exist. Field 3 always receives the address. Fields 4 to 6 are
// filled only when 4 and 6 are both empty, so existing credentials survive. Example: "a,b" becomes
// a,b,,address,user,number,password. Fields past the seventh are kept, and no line ending is
// restored.
QByteArray mainIniWithPortal(const QByteArray& mainIni, const QString& address, KeyDigitSource& keys) {
    QString text = fromCp1252(mainIni);
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    QStringList fields = text.split(u',');
    while (fields.size() < 7)
        fields.append(QString());
    fields[3] = address;
    if (fields[4].isEmpty() && fields[6].isEmpty()) {
        fields[4] = Encode_Setting(SettingGlobalOasisUser, kPortalUser, keys);
        fields[5] = kPortalUserNr;
        fields[6] = Encode_Setting(SettingGlobalOasisPassword, kPortalPassword, keys);
    }
    return toCp1252(fields.join(u','));
}

} // namespace korvalo::demo
