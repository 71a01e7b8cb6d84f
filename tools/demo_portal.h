#pragma once

#include "core/key_digit_source.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace korvalo {
class KeyDigitSource;
}

namespace korvalo::demo {

// A small stand-in of the OASIS portal for the demo and the tests: static pages
// (HTML and a little JavaScript, nothing from outside) served by the reference data
// server under korvalo/oasisweb/.
//   index.html      login page: "Betriebsstättenkennung", form "anmeldung" with the
//                   fields betriebsstaettenkennung, mitarbeiterkennung, passwort and
//                   the button "anmelden"; the demo password leads to start.html,
//                   any other to verboten.html ("Forbidden" and the message
//                   "hinweis")
//   start.html      "Spielerdaten - Status abfragen" and the elements "statusabfrage"
//                   (to abfrage.html) and "sperrverwaltung" (to sperren.html)
//   abfrage.html    query form "abfrage" with the guest's fields
//   sperren.html    "neue Sperre eintragen", the element "neuesperre" (to sperre_neu.html)
//   sperre_neu.html block form "sperre" with the guest's fields and a block reason
// The guest's fields: familienname, vornamen, geburtsdatum, geburtsort, strasse,
// hausnummer, plz, wohnort; submitting a form shows a confirmation under it. The field
// map oasis2.ini names exactly these.
inline const QString kPortalFolder = QStringLiteral("korvalo/oasisweb");
inline const QString kPortalUser = QStringLiteral("DEMO-BST-01");
inline const QString kPortalUserNr = QStringLiteral("001");
inline const QString kPortalPassword = QStringLiteral("demo");

// The pages: path relative to the storage root, bytes (UTF-8).
QList<QPair<QString, QByteArray>> demoPortalPages();

// oasis2.ini for the demo portal (Windows-1252, CR LF).
QByteArray demoOasisMap();

// The portal's address on a data server at base (ending in "/").
QString demoPortalAddress(const QString& base);

// main.ini (seven comma-separated fields) with address as the portal address and,
// when it holds no global OASIS login yet, the demo login; other fields stay.
QByteArray mainIniWithPortal(const QByteArray& mainIni, const QString& address, KeyDigitSource& keys);

} // namespace korvalo::demo
