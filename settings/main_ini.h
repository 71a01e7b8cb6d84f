#pragma once

#include <QString>
#include <QStringView>

namespace korvalo {

// The head-office settings file main.ini: seven values separated by ",": the three
// console passwords, the OASIS portal address, the global OASIS user id, user number
// and password. Passwords and the OASIS user id and password travel as setting code
// text; here they are decoded.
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
};

// Reads the reply for main.ini. An error page (it holds "<HTML>") loads nothing; a
// missing value stays empty. A line break after the last value is not part of it.
HeadOfficeSettings parseMainIni(QStringView reply);

} // namespace korvalo
