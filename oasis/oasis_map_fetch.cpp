/*
 * Fetches the field map oasis2.ini from the account's server and writes it to the local copy only
 * when the reply completed and is no error page.
 */
#include "oasis/oasis_map_fetch.h"

#include "core/reply_rules.h"
#include "core/server_address.h"
#include "io/data_server.h"

namespace korvalo {

bool Load_OasisMap(DataServer& server, const AccountConfig& account, const LocalFolders& folders) {
    const Reply reply = server.Get_Text(ServerAddress(account.base).rootFile(u"oasis2.ini"));
    if (!reply.completed || reply::isErrorPage(reply))
        return false;
    return Save_Reply(reply.text, folders.oasis2Ini());
}

} // namespace korvalo
