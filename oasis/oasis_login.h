#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace korvalo {

// One OASIS login: user id, user number (typically "001") and password.
struct OasisLogin {
    QString user;
    QString userNr;
    QString password;

    bool operator==(const OasisLogin&) const = default;
};

// What an OASIS action works with: the portal address and the active login.
struct OasisAccess {
    QString address;
    OasisLogin login;

    bool operator==(const OasisAccess&) const = default;
};

// The active login: the local one when its user id is not empty, else the global one.
// The address is always the global portal address.
OasisAccess chooseOasisAccess(const QString& address, const OasisLogin& global, const OasisLogin& local);

// A local login of oadata.ini. A line of the file is label "---" user id "---" user
// number "---" password; the password is kept sealed in the file (see
// OasisLoginFile), here it is plain.
struct LocalOasisLogin {
    QString label;
    OasisLogin login;
    // The password as the file holds it; empty for a login not yet written.
    QString storedPassword;
    // The stored password is sealed with a key this computer does not have: the
    // login is kept as it is, its password reads empty.
    bool passwordUnreadable = false;

    // label---user---userNr---password, the password plain: the order of the list
    // and what a deletion compares with.
    QString line() const;
};

// A stored line as a login, or nothing for a line of 10 characters or fewer. "%20"
// stands for a blank. The password is everything after the third "---"; a missing
// part is empty. password and storedPassword both get the stored text.
std::optional<LocalOasisLogin> parseOasisLoginLine(QStringView line);

// Inserts login into the list sorted by line() and returns its position; an equal
// line goes after those already there.
qsizetype insertOasisLogin(QList<LocalOasisLogin>& logins, LocalOasisLogin login);

// The caption of the first box whose text cannot be kept in a line of oadata.ini
// ("---" would split it, a line break would end it), or nothing.
std::optional<QString> unstorableOasisField(const QString& label, const OasisLogin& login);
// The refusal for the first box holding a character Windows-1252 cannot hold
// (oadata.ini and the agent's job file would get "?"), naming the box; or nothing.
std::optional<QString> outsideCp1252OasisField(const QString& label, const OasisLogin& login);

} // namespace korvalo
