#pragma once

#include "io/local_folders.h"

#include <QString>
#include <QStringList>

namespace korvalo::update {

// Where an update is staged and where it goes.
//  staging:  the local data folder's temp/
//  programs: account.ini [install] programs when set, else fallback (the folder
//            the console runs from)
QString programFolder(const LocalFolders& folders, const QString& fallback);

// The public update key of account.ini [update] key; empty when none (or no valid
// key) is configured.
QByteArray accountUpdateKey(const LocalFolders& folders);

// The names (no folders) of the files directly in staging.
QStringList stagedFileNames(const QString& staging);

// Replaces target by a copy of source: the copy is written under a temporary name
// in the target's folder and renamed over it, so a program that runs from target
// keeps its old file. The copy keeps source's permissions (its executable bit).
bool replaceFile(const QString& source, const QString& target);

struct InstallReport {
    QStringList copied; // names copied into the program folder
    QStringList failed; // names that could not be copied
    bool setupStarted = false;
};

// Install_files: for every name, the program folder's file of that name is made
// writable; every name but the runner's own (exact case) is copied from staging
// into programs; the OASIS installer is started when programs holds it; every
// listed file is deleted from staging. Errors are passed over file by file.
// pauseMs: the wait before and after copying.
InstallReport Install_files(const QStringList& names, const QString& staging, const QString& programs,
                            int pauseMs);

} // namespace korvalo::update
