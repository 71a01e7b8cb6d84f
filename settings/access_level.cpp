/*
 * Maps an entered console password to an access level, and a level to the main-window buttons it
 * keeps disabled and to the name shown for it. accessLevelFor decides the level; disabledControls
 * and accessLevelName read the level it returned.
 */
#include "settings/access_level.h"

namespace korvalo {

std::optional<AccessLevel> accessLevelFor(QStringView entered, const ConsolePasswords& passwords,
                                          const std::function<bool(QStringView)>& isServiceCode) {
    // Checked before the passwords, so an empty entry ends the console even when one of the three
    // stored passwords is empty.
    if (entered.isEmpty())
        return std::nullopt;
    if (entered == passwords.blocks)
        return AccessLevel::BlocksOnly;
    if (entered == passwords.data)
        return AccessLevel::DataAndBlocks;
    if (entered == passwords.full)
        return AccessLevel::Full;
    if (isServiceCode && isServiceCode(entered))
        return AccessLevel::Full;
    return std::nullopt;
}

QStringList disabledControls(AccessLevel level) {
    switch (level) {
    case AccessLevel::Full:
        return {};
    case AccessLevel::DataAndBlocks:
        return {QStringLiteral("Settings"), QStringLiteral("Settings2")};
    case AccessLevel::BlocksOnly:
        return {QStringLiteral("Settings"),   QStringLiteral("Settings2"),
                QStringLiteral("logs"),       QStringLiteral("deleteDatensatz"),
                QStringLiteral("changedata"), QStringLiteral("SaveDatensatzN")};
    }
    // Reached only for a value outside the three enumerators; such a level disables nothing.
    return {};
}

QString accessLevelName(AccessLevel level) {
    switch (level) {
    case AccessLevel::Full:
        return QStringLiteral("Vollzugriff");
    case AccessLevel::DataAndBlocks:
        return QStringLiteral("Daten ändern / Sperren eintragen");
    case AccessLevel::BlocksOnly:
        return QStringLiteral("nur Sperren");
    }
    return QString();
}

} // namespace korvalo
