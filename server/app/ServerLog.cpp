/*
 * Builds the daily log's file names from the site, the server and a server name that can change
 * after construction; the name is shared with the naming callback through a mutex-guarded holder.
 */
#include "ServerLog.h"

#include <algorithm>
#include <cstdio>

#include "common/Paths.h"

namespace orvane::server {

ServerLog::ServerLog(const std::string& siteId, const std::string& serverId)
    : name_(std::make_shared<Name>()),
      log_(dataFolder() / "Log_OrvaneServer",
           [siteId, serverId, name = name_](int y, int m, int d) {
               char date[16];
               std::snprintf(date, sizeof date, "%04d%02d%02d", y, m, d);
               std::lock_guard lock(name->mutex);
               return siteId + "(" + serverId + ")_" + name->text + "_Log_" + date + ".txt";
           }) {}

void ServerLog::setServerName(const std::string& name) {
    std::string safe = name;
    // Only slashes are replaced; every other character reaches the file name as given.
    std::replace(safe.begin(), safe.end(), '/', '_');
    std::lock_guard lock(name_->mutex);
    name_->text = std::move(safe);
}

}  // namespace orvane::server
