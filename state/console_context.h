#pragma once

#include "core/clock.h"
#include "core/key_digit_source.h"
#include "io/account_config.h"
#include "io/data_server.h"
#include "io/local_folders.h"
#include "io/wait_job.h"
#include "platform/single_instance.h"

#include <QString>

namespace korvalo {

// What the console's windows are built with. Tests fix "today", the key digits, the
// server, the local folders and the instance name through it.
struct ConsoleContext {
    ConsoleContext(Clock& clock, KeyDigitSource& keys, DataServer& server, LocalFolders folders,
                   AccountConfig account)
        : clock(clock), keys(keys), server(server), folders(std::move(folders)), account(std::move(account)) {
    }

    // The same context with every request passing server.
    ConsoleContext withServer(DataServer& other) const {
        ConsoleContext passing(clock, keys, other, folders, account);
        passing.waiter = waiter;
        passing.instanceName = instanceName;
        passing.usersRoot = usersRoot;
        passing.tempSettleMs = tempSettleMs;
        return passing;
    }

    Clock& clock;
    KeyDigitSource& keys;
    DataServer& server;
    LocalFolders folders;
    AccountConfig account;
    // Waits for long local work (a branch decoded, a search index built) while the
    // windows keep painting; none: the work runs on the GUI thread.
    Waiter* waiter = nullptr;
    // Name of the local socket that tells a running console.
    QString instanceName = platform::instanceName();
    // Users root of the virtual store clean-up; empty: the system's own.
    QString usersRoot;
    // Pause after emptying the temp folder, in milliseconds.
    static constexpr int kTempSettleMs = 1000;
    int tempSettleMs = kTempSettleMs;
};

} // namespace korvalo
