#include "io/data_server.h"

#include "core/cp1252.h"
#include "io/profile_store.h"

namespace korvalo {

bool Save_Reply(const QString& reply, const QString& file) {
    return writeFileAtomically(file, toCp1252(reply) + "\r\n");
}

} // namespace korvalo
