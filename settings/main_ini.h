#pragma once

#include "core/reply_rules.h"
#include "settings/access_level.h"

#include <QString>
#include <QStringView>

namespace korvalo {

// The head-office settings file main.ini: seven values separated by ",": the three
// console passwords, the OASIS portal address, the global OASIS user id, user number
// and password. Passwords and the OASIS user id and password travel as setting code
// text; here they are decoded. A coded value that is not empty but decodes to
// nothing is damaged: it stays empty and is listed in damaged.
struct HeadOfficeSettings {
    QString raw;            // PWDSS: the reply as received ("" when it was not used)
    QString fullPassword;   // PWD1
    QString dataPassword;   // PWD2
    QString blocksPassword; // PWD3
    QString oasisSite;      // OASISseite, "%20" removed
    QString oasisUser;      // OASIS1
    QString oasisUserNr;    // OASISBN
    QString oasisPassword;  // OASIS2
    bool loaded = false;    // false for a server error page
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
HeadOfficeSettings parseMainIni(QStringView reply);
// The same for a whole reply: a reply with an error status loads nothing either.
HeadOfficeSettings parseMainIni(const Reply& reply);

} // namespace korvalo
