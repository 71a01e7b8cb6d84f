#pragma once

#include "io/account_config.h"
#include "io/data_server.h"
#include "io/local_folders.h"

namespace korvalo {

// Load_OasisMap: fetches {base}korvalo/oasis2.ini into the local oasis2.ini. Only a
// completed reply that is no error page (no "<HTML>", no error status) replaces the
// local copy (an empty one gives an empty file); otherwise the old file stays. True
// when the copy was replaced.
bool Load_OasisMap(DataServer& server, const AccountConfig& account, const LocalFolders& folders);

} // namespace korvalo
