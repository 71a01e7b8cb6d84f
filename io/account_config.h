#pragma once

#include "io/local_folders.h"

#include <QString>

namespace korvalo {

// Server root and account, known before the main window loads. Stored in
// account.ini, section "account", keys "base", "id", "folder"; the command line
// options --base, --account and --folder override it. Keys "user" and "password"
// hold the credentials for a data server that asks for them; the password is kept
// sealed. A plain one written by hand, and credentials written into the base address
// ("http://user:password@host/"), are moved into these two keys, the password
// sealed, when the file is loaded; while no seal key can be had they stay and hint
// says so.
struct AccountConfig {
    QString base;   // ends in "/"
    QString id;     // AccountId
    QString folder; // AccountFolder
    QString user = {};
    QString password = {}; // plain in memory only
    // For the operator, German: why account.ini still holds a password in clear.
    QString hint = {};

    bool isComplete() const { return !base.isEmpty() && !id.isEmpty() && !folder.isEmpty(); }

    static AccountConfig load(const LocalFolders& folders);
    void save(const LocalFolders& folders) const;
    // Values that are not empty in overrides replace the loaded ones.
    AccountConfig overriddenBy(const AccountConfig& overrides) const;
    // The base address without credentials; credentials found in it become user and
    // password unless a user is set already (which the server is asked with anyway).
    AccountConfig withCredentialsOutOfBase() const;
};

} // namespace korvalo
