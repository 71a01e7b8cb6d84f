#pragma once

#include "core/key_digit_source.h"
#include "core/reply_rules.h"
#include "settings/access_level.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace korvalo {

class KeyDigitSource;

// The head-office settings file main.ini: seven values separated by ",": the three
// console passwords, the OASIS portal address, the global OASIS user id, user number
// and password. Passwords and the OASIS user id and password travel as setting code
// text; here they are decoded. A coded value that is not empty but decodes to
// nothing is damaged: it stays empty and is listed in damaged.
struct MainIni {
    QString raw;            // PWDSS: the reply as received ("" when it was not used)
    QString fullPassword;   // PWD1
    QString dataPassword;   // PWD2
    QString blocksPassword; // PWD3
    QString oasisSite;      // OASISseite, "%20" removed
    QString oasisUser;      // OASIS1
    QString oasisUserNr;    // OASISBN
    QString oasisPassword;  // OASIS2
    bool loaded = false;    // false for a server error page
    // The server's main.ini is unknown: the request did not complete or the server
    // failed (an error status other than 404). Saving would overwrite what it holds.
    bool unknown = false;
    // Holders whose stored value is damaged ("PWD1", "PWD2", "PWD3", "OASIS1", "OASIS2").
    QStringList damaged;

    bool fullPasswordDamaged() const { return damaged.contains(QStringLiteral("PWD1")); }
    // The prompt is shown when the full-access password is set, and also when it is
    // damaged: a damaged setting never switches the prompt off.
    bool needsPasswordPrompt() const { return !fullPassword.isEmpty() || fullPasswordDamaged(); }
    // What the prompt compares with. With a damaged full-access password none of the
    // stored passwords is trusted: only the service code opens the console.
    ConsolePasswords promptPasswords() const;
};

// Reads the reply text for main.ini. An error page (it holds "<HTML>") loads
// nothing; a missing value stays empty. A line break after the last value is not
// part of it.
MainIni parseMainIni(QStringView reply);
// The same for a whole reply: a reply with an error status loads nothing either; a
// request that did not complete, or any error status but 404, leaves it unknown.
MainIni parseMainIni(const Reply& reply);

// What the head-office settings panel sends: its boxes as typed.
struct HeadOfficeInput {
    QString fullPassword;   // pwdm
    QString dataPassword;   // pwds
    QString blocksPassword; // pwdd
    QString oasisSite;      // OASISseite
    QString oasisUser;      // OASISB
    QString oasisUserNr;    // OASISBN
    QString oasisPassword;  // OASISP
};

// Why the input cannot be sent ("Hinweis" text), or nothing. Either all three
// passwords have at least 4 characters or all three are empty. The address and the
// user number travel as typed: a "," or a line break in them would split main.ini.
// Every box is stored in Windows-1252: a character it cannot hold is refused,
// naming the box.
std::optional<QString> mainIniRefusal(const HeadOfficeInput& input);

// The seven values of main.ini joined by ",": the passwords as setting code text
// (empty when all three are empty), the address and user number as typed, the OASIS
// user id and password as setting code text when longer than 2 characters, else
// empty.
QString mainIniLine(const HeadOfficeInput& input, KeyDigitSource& keys);

} // namespace korvalo
