/*
 * Opens a ServerInfo record set filtered on the site's SiteID and ServerID and reads Port from its
 * first row, giving 0 when there is no row or on any DbError.
 */
#include "StoredPort.h"

#include "CServerInfoMDBSet.h"
#include "Database.h"
#include "DbError.h"

namespace orvane::db {

int storedPort(Database& database, const SiteKey& site) {
    try {
        CServerInfoMDBSet set(&database);
        set.setFilter({{"SiteID", site.siteID}, {"ServerID", site.serverID}});
        set.open();
        int port = set.isEOF() ? 0 : set.Port;
        set.close();
        return port;
    } catch (const DbError&) {
        return 0;
    }
}

}  // namespace orvane::db
