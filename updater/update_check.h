#pragma once

#include "io/account_config.h"
#include "io/data_server.h"
#include "updater/version_tag.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace korvalo {

// The console build's own version tag (the start window's hidden label Bvers); the
// build option KORVALO_VERSION_TAG sets it.
inline constexpr const char16_t* kVersionTag = kBuildVersionTag;

// The exit code of a console that ended to let an update install itself.
inline constexpr int kExitForUpdate = 10;

struct UpdateCheckResult {
    enum class State {
        Current, // the installed build is the newest: start-up goes on
        Offered, // a newer build exists
        Failed,  // the manifest could not be read
        // The program folder belongs to the package manager: the console neither
        // asks for nor installs updates of its own.
        PackageManaged,
    };
    State state = State::Current;
    QString vers; // the tag the server offers ("" after a failed check)
};

// Check_update: reads {base}korvalo/update/main_n.ini. A request that did not
// complete, an error status, an empty body or one longer than 15 characters is a
// failed check; otherwise the body, exactly as received, is the offered tag, and
// the build is current only when it equals versionTag.
UpdateCheckResult Check_update(DataServer& server, const AccountConfig& account, QStringView versionTag);

// The file a distribution package puts into the program folder it installs; the
// package manager, not the console, updates such a folder.
inline constexpr const char16_t* kPackageManagedMarker = u"package-managed";

// Whether updates of the programs in programFolder come from the package manager:
// the folder holds the package's marker file, or the user may not write to it (an
// update could not be installed there).
bool updatesFromPackageManager(const QString& programFolder);

// The waits around a download and where the update is installed. Tests shorten
// the waits.
struct UpdateOptions {
    int clearTempWaitMs = 500;   // after Clear_temp
    int downloadSettleMs = 1000; // after a download, before "Download OK"
    // Where the update runner installs; empty: account.ini [install] programs, else
    // the folder the console runs from.
    QString programFolder = {};
};

struct DownloadResult {
    bool ok = false;
    // Why the update is not run, for a message box; empty for a plain failed
    // download (the status line says enough).
    QString reason;
    QString runner; // the staged update runner, when ok
};

// The download of an offered update: refuses a tag that cannot name a file, a tag
// that names an older version than runningTag (a validly signed old package would
// take the console back) and any run without a public update key before anything
// is fetched or written; fetches
// {base}korvalo/update/<vers>.exe into tempFolder, checks the package's signature
// against publicKey and that it was made for vers, deletes the downloaded file and
// stages the package's files in tempFolder. A package that fails the check is
// deleted and nothing of it is kept.
DownloadResult Download_Update(DataServer& server, const AccountConfig& account, const QString& vers,
                               const QString& tempFolder, const QByteArray& publicKey,
                               QStringView runningTag);

} // namespace korvalo
