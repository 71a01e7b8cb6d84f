/*
 * Answers every update check with the state Current and the caller's version tag as the offered
 * one.
 */
#include "app/update_check.h"

namespace korvalo {

UpdateCheckResult Run_UpdateCheck(DataServer& server, const AccountConfig& account, QStringView versionTag) {
    Q_UNUSED(server);
    Q_UNUSED(account);
    return {UpdateCheckResult::State::Current, versionTag.toString()};
}

} // namespace korvalo
