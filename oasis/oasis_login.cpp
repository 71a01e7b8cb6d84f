/*
 * Converts local OASIS logins to and from their stored line form, keeps a list of them sorted by
 * that line, picks the active login and checks typed fields before they are stored.
 * parseOasisLoginLine reads the format that LocalOasisLogin::line writes, and insertOasisLogin
 * sorts by line(). The two field checks go through the boxes in the order label, user id, user
 * number, password and name only the first box they refuse.
 */
#include "oasis/oasis_login.h"

#include "core/cp1252.h"
#include "records/branch_registry.h"

#include <algorithm>

namespace korvalo {

namespace {

const QString kSeparator = QStringLiteral("---");

// CR is refused as well as LF because the file's lines end in CR LF and the reader drops a
// trailing CR, so either one would cut the line short.
bool breaksLine(const QString& value) {
    return value.contains(kSeparator) || value.contains(u'\n') || value.contains(u'\r');
}

} // namespace

OasisAccess chooseOasisAccess(const QString& address, const OasisLogin& global, const OasisLogin& local) {
    // Only the local user id decides: a local login with a user number and password but an empty
    // user id gives way to the whole global login.
    return OasisAccess{address, local.user.isEmpty() ? global : local};
}

QString LocalOasisLogin::line() const {
    return label + kSeparator + login.user + kSeparator + login.userNr + kSeparator + login.password;
}

std::optional<LocalOasisLogin> parseOasisLoginLine(QStringView line) {
    if (line.size() <= 10)
        return std::nullopt;
    // The blank substitution runs over the whole line before splitting, so it also reaches the
    // password text.
    const QString text = line.toString().replace(QStringLiteral("%20"), QStringLiteral(" "));
    QStringList parts;
    qsizetype from = 0;
    // The line is split at most three times. For "a---b---c---d---e" the parts are a, b, c and
    // "d---e", so the password keeps any later separator.
    while (parts.size() < 3) {
        const qsizetype at = text.indexOf(kSeparator, from);
        if (at < 0)
            break;
        parts << text.mid(from, at - from);
        from = at + kSeparator.size();
    }
    parts << text.mid(from);
    // A line without enough separators, such as the 11-character "abcdefghijk", becomes a label
    // with three empty parts.
    while (parts.size() < 4)
        parts << QString();
    LocalOasisLogin login;
    login.label = parts[0];
    login.login = OasisLogin{parts[1], parts[2], parts[3]};
    // The raw text is kept here, and the file reader later replaces login.password when this text
    // is sealed.
    login.storedPassword = parts[3];
    return login;
}

qsizetype insertOasisLogin(QList<LocalOasisLogin>& logins, LocalOasisLogin login) {
    const QString line = login.line();
    // upper_bound with a comparator taking (value, element) finds the first entry whose line sorts
    // after the new one. An entry with an equal line therefore stays ahead of the inserted login.
    // line() is rebuilt for every comparison.
    const auto at =
        std::upper_bound(logins.begin(), logins.end(), line, [](const QString& l, const LocalOasisLogin& e) {
            return listTextLess(l, e.line());
        });
    const qsizetype position = at - logins.begin();
    logins.insert(position, std::move(login));
    return position;
}

std::optional<QString> unstorableOasisField(const QString& label, const OasisLogin& login) {
    if (breaksLine(label))
        return QStringLiteral("Speichern unter");
    if (breaksLine(login.user))
        return QStringLiteral("Benutzername");
    if (breaksLine(login.userNr))
        return QStringLiteral("Benutzernummer");
    if (breaksLine(login.password))
        return QStringLiteral("Passwort");
    return std::nullopt;
}

std::optional<QString> outsideCp1252OasisField(const QString& label, const OasisLogin& login) {
    for (const auto& [value, caption] :
         {std::pair{&label, "Speichern unter"}, std::pair{&login.user, "Benutzername"},
          std::pair{&login.userNr, "Benutzernummer"}, std::pair{&login.password, "Passwort"}}) {
        // An empty result from firstOutsideCp1252 means the whole value can be held.
        const QString outside = firstOutsideCp1252(*value);
        if (!outside.isEmpty())
            return outsideCp1252Refusal(QString::fromLatin1(caption), outside);
    }
    return std::nullopt;
}

} // namespace korvalo
