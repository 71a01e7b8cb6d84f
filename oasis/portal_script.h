#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>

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

// Sets fields of a form by name, each on its own: a field that is missing (or has no
// name) is left out. The form: a number (digits only) is its position in the page's
// forms (counted from 0), any other text its name or id. The script's result: the
// number of fields set, -1 when the form is not on the page.
QString fillFormScript(QStringView form, const QList<std::pair<QString, QString>>& namesAndValues);

// The values of the named fields of the form (found as fillFormScript finds them), as a
// list in the order of names; null for a field that is missing, null as a whole when
// the form is not on the page.
QString formValuesScript(QStringView form, const QStringList& names);

// Sets the three login fields by name in the form the map names (fillFormScript).
QString fillLoginScript(const PortalFieldMap& map, QStringView user, QStringView userNr,
                        QStringView password);

// The text the portal shows in the elements that selector names: an element with that
// id, else the elements with that name, else those matching it as a CSS selector;
// their visible texts, blanks folded, joined by " ". "" when none holds text.
QString pageMessageScript(QStringView selector);

// The page's heading: the text of its first h1, h2 or h3, else its title; blanks folded.
QString pageHeadingScript();

// Clicks the first element whose id, else whose name, is idOrName; nothing for an
// empty name or when no element has it.
QString clickScript(QStringView idOrName);

// The error text of a page after the login: "OASIS meldet - Verboten" for a page
// holding "Forbidden" (also when it holds "Internal Server Error" as well), "OASIS
// meldet - Server ERROR" for "Internal Server Error", else empty.
QString portalErrorText(QStringView page);

} // namespace korvalo
