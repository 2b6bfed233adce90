/*
 * Fills the directory for one site. The server-info row gives the chart version. Then each member
 * row is added in user-ID order, with its password opened by Secrets. Any failure puts a message
 * in error and returns false.
 */
#include "UserDirectory.h"

#include <optional>

#include "common/Secrets.h"
#include "common/db/CMemberMDBSet.h"
#include "common/db/CServerInfoMDBSet.h"
#include "common/db/Database.h"

namespace orvane::tools {

bool UserDirectory::read(const db::DatabaseLocation& file, const db::SiteKey& site,
                         std::string& error) {
    // Cleared first, so a repeated read never appends to an earlier list; after a failure the list
    // holds only the members read before the failing row.
    users_.clear();
    // A missing Sqlite file is refused before any database is opened.
    if (file.engine == db::Engine::Sqlite && !std::filesystem::exists(file.file)) {
        error = file.file.string() + " does not exist";
        return false;
    }
    db::Filter filter{{"SiteID", site.siteID}, {"ServerID", site.serverID}};
    try {
        db::Database db(file);
        db::CServerInfoMDBSet info(&db);
        info.setFilter(filter);
        info.open();
        if (info.recordCount() == 0) {
            error = "no server information row for " + site.siteID + "|" + site.serverID;
            return false;
        }
        chartVersion_ = info.GroupVersion;
        info.close();

        db::CMemberMDBSet m(&db);
        m.setFilter(filter);
        m.setSort("UserID");
        m.open();
        for (; !m.isEOF(); m.moveNext()) {
            std::optional<std::string> password = Secrets::open(m.Passwd);
            if (!password) {
                error = "the password of " + m.UserID +
                        " cannot be opened (another settings folder's key?)";
                return false;
            }
            users_.push_back({m.UserID, *password, m.GroupID});
        }
        m.close();
    } catch (const db::DbError& e) {
        error = e.description();
        return false;
    }
    return true;
}

}  // namespace orvane::tools
