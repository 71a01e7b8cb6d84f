#pragma once

#include <QString>

namespace korvalo {

// Creates folder and the folders above it that are missing, each readable by its
// owner only (0700), and makes folder itself so when others could open it: the
// local data folder and its sub-folders hold guest data and settings. True when
// the folder exists afterwards.
bool makePrivateFolder(const QString& folder);

} // namespace korvalo
