#pragma once

#include <QString>
#include <QStringList>

namespace korvalo::platform {

// Deletes every file directly in folder; sub-folders are not entered, a missing
// folder and files that cannot be deleted are skipped. Returns the files that are
// still there afterwards.
QStringList removeFilesIn(const QString& folder);

// The files directly in folder.
QStringList filesIn(const QString& folder);

// The three folders of the user's virtualised copies of the local data folder, under
// the given users root (C:\Users on Windows): data\, the folder itself, log\.
// Empty when the user name cannot name a folder of its own.
QStringList virtualStoreFolders(const QString& usersRoot, const QString& userName);

// Removes the files (not the sub-folders) of those three folders, in that order.
void Clear_VirtualStore(const QString& usersRoot, const QString& userName);

// The console's step: under C:\Users on Windows; elsewhere there is no virtual store
// and nothing is removed.
void Clear_VirtualStore(const QString& userName);

} // namespace korvalo::platform
