#pragma once

#include "core/key_digit_source.h"
#include "core/reply_rules.h"
#include "io/account_config.h"
#include "io/data_server.h"
#include "settings/main_ini.h"

namespace korvalo {

class KeyDigitSource;

// The head-office settings file main.ini in the account's folder on the server: the
// three console passwords and the global OASIS access, the same for every head-office
// installation of the account.
class HeadOfficeSettingsService {
public:
    HeadOfficeSettingsService(DataServer& server, AccountConfig account, KeyDigitSource& keys);

    // main.ini as the server holds it (nothing loaded for a missing file, unknown
    // without an answer or after a failure of the server).
    MainIni load();
    // Sends input as main.ini (mainini.cgi); Done only for a success status with
    // exactly "OK". Check input with mainIniRefusal first.
    reply::WriteOutcome save(const HeadOfficeInput& input);
    // The settings as they are after input was saved: the values as typed.
    static MainIni saved(const HeadOfficeInput& input);

private:
    DataServer& m_server;
    AccountConfig m_account;
    KeyDigitSource& m_keys;
};

} // namespace korvalo
