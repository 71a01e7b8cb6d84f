#include "tools/demo_portal.h"

#include "core/cp1252.h"
#include "records/codec.h"

#include <QStringList>

namespace korvalo::demo {

namespace {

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
                ".hinweis{color:#8a1c1c}</style></head>\n<body><header>OASIS Spielersperrsystem "
                "(Demo)</header>\n<main>") +
            body + QStringLiteral("</main></body></html>\n"))
        .toUtf8();
}

} // namespace

QList<QPair<QString, QByteArray>> demoPortalPages() {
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
    const QString start =
        QStringLiteral("<h2>Spielerdaten - Status abfragen</h2>\n"
                       "<p>Sie sind angemeldet.</p>\n"
                       "<label>Familienname</label><input name=\"name\"><label>Vornamen</label>"
                       "<input name=\"vorname\"><label>Geburtsdatum</label><input name=\"geburtsdatum\">\n"
                       "<div><button type=\"button\">Status abfragen</button> "
                       "<a class=\"knopf\" id=\"sperrverwaltung\" href=\"sperren.html\">Sperren verwalten</a>"
                       "</div>\n");
    const QString blocks =
        QStringLiteral("<h2>Sperrverwaltung</h2>\n"
                       "<p><a class=\"knopf\" href=\"sperren.html#neu\">neue Sperre eintragen</a> "
                       "<a class=\"knopf\" href=\"start.html\">Zurück</a></p>\n"
                       "<p>Keine Sperren dieser Spielstätte vorhanden.</p>\n");
    const QString forbidden =
        QStringLiteral("<h2>403 Forbidden</h2>\n<p class=\"hinweis\">Die Anmeldung wurde "
                       "abgelehnt.</p><p><a class=\"knopf\" href=\"index.html\">Zur "
                       "Anmeldung</a></p>\n");
    return {
        {kPortalFolder + QStringLiteral("/index.html"), login},
        {kPortalFolder + QStringLiteral("/start.html"), page(QStringLiteral("OASIS - Start"), start)},
        {kPortalFolder + QStringLiteral("/sperren.html"), page(QStringLiteral("OASIS - Sperren"), blocks)},
        {kPortalFolder + QStringLiteral("/verboten.html"), page(QStringLiteral("403 Forbidden"), forbidden)},
    };
}

QByteArray demoOasisMap() {
    return toCp1252(QStringLiteral("[LOG]\r\nF=anmeldung\r\nU=betriebsstaettenkennung\r\n"
                                   "UN=mitarbeiterkennung\r\nPW=passwort\r\nB=anmelden\r\n"
                                   "[SPERRE]\r\nBN=sperrverwaltung\r\n"));
}

QString demoPortalAddress(const QString& base) {
    return base + kPortalFolder + QStringLiteral("/index.html");
}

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
