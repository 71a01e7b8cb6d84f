/*
 * Reads and writes main.ini through the data server. load fetches the account's file and hands the
 * reply to parseMainIni. save sends the folder and the encoded line to mainini.cgi. saved builds
 * the settings the console keeps after a successful save without asking the server again.
 */
#include "settings/head_office_settings_service.h"

#include "core/key_digit_source.h"
#include "core/server_address.h"

namespace korvalo {

HeadOfficeSettingsService::HeadOfficeSettingsService(DataServer& server, AccountConfig account,
                                                     KeyDigitSource& keys)
    : m_server(server), m_account(std::move(account)), m_keys(keys) {}

MainIni HeadOfficeSettingsService::load() {
    return parseMainIni(
        m_server.Get_Text(ServerAddress(m_account.base).accountFile(m_account.folder, u"main.ini")));
}

reply::WriteOutcome HeadOfficeSettingsService::save(const HeadOfficeInput& input) {
    // The query is the account folder, then ";", then the comma-joined seven values from
    // mainIniLine.
    const QString query = m_account.folder + u';' + mainIniLine(input, m_keys);
    const Reply reply = m_server.Get_Text(ServerAddress(m_account.base).script(u"mainini.cgi", query));
    return reply::writeOutcome(reply, reply::isExactOK);
}

MainIni HeadOfficeSettingsService::saved(const HeadOfficeInput& input) {
    // raw and damaged stay empty here: the values are the typed ones, not a decoded reply.
    MainIni s;
    s.fullPassword = input.fullPassword;
    s.dataPassword = input.dataPassword;
    s.blocksPassword = input.blocksPassword;
    s.oasisSite = input.oasisSite;
    s.oasisUser = input.oasisUser;
    s.oasisUserNr = input.oasisUserNr;
    s.oasisPassword = input.oasisPassword;
    s.loaded = true;
    return s;
}

} // namespace korvalo
