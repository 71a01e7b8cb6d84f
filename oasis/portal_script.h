#pragma once

#include <QString>
#include <QStringView>

namespace korvalo {

// The names of the portal's form and elements, as oasis2.ini gives them.
struct PortalFieldMap {
    QString form = QStringLiteral("2"); // [LOG] F
    QString userField;                  // [LOG] U
    QString userNrField;                // [LOG] UN
    QString passwordField;              // [LOG] PW
    QString loginButton;                // [LOG] B
    QString blocksElement;              // [SPERRE] BN
};

// Texts the portal window looks for in a page (case-sensitive).
namespace portal_text {
inline constexpr QStringView kNoAccess = u"Kein Zugriff auf Seite";
inline constexpr QStringView kLoginPage1 = u"Betriebsstättenkennung";
inline constexpr QStringView kLoginPage2 = u"Mitarbeiterkennung";
inline constexpr QStringView kAfterLogin = u"Spielerdaten - Status abfragen";
inline constexpr QStringView kBlockPage = u"neue Sperre eintragen";
} // namespace portal_text

// A JavaScript string literal in double quotes holding text exactly: quotes,
// backslashes, line breaks, control characters and the characters that would end a
// script element or a line in JavaScript are escaped.
QString jsStringLiteral(QStringView text);

// The script that gives the page as the browser holds it: the outer HTML of the
// document element ("" without one).
QString readPageScript();

// Sets the three login fields by name in the form the map names, each on its own: a
// field that is missing is left out. The form: a number (digits only) is its
// position in the page's forms (counted from 0), any other text its name or id.
QString fillLoginScript(const PortalFieldMap& map, QStringView user, QStringView userNr,
                        QStringView password);

// Clicks the first element whose id, else whose name, is idOrName; nothing for an
// empty name or when no element has it.
QString clickScript(QStringView idOrName);

// The error text of a page after the login: "OASIS meldet - Verboten" for a page
// holding "Forbidden" (also when it holds "Internal Server Error" as well), "OASIS
// meldet - Server ERROR" for "Internal Server Error", else empty.
QString portalErrorText(QStringView page);

} // namespace korvalo
