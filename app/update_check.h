#pragma once

#include "core/dataserver.h"
#include "core/localfolders.h"

#include <QString>
#include <QStringView>

namespace korvalo {

// The console build's own version tag (the start window's hidden label Bvers).
inline constexpr char16_t kVersionTag[] = u"M421UP";

struct UpdateCheckResult {
    enum class State {
        Current, // the installed build is the newest: start-up goes on
        Offered, // a newer build exists
        Failed,  // the manifest could not be read
    };
    State state = State::Current;
    QString vers; // the tag the server offers ("" after a failed check)
};

// The start window's update check. The comparison with the server's manifest is not
// wired in yet: every build counts as current.
UpdateCheckResult Run_UpdateCheck(DataServer& server, const AccountConfig& account, QStringView versionTag);

} // namespace korvalo
