#pragma once
// The listening port a server's ServerInfo row records. The messenger server reads it to choose
// its port, the chart editor to show it in the server box.
//
// Runs on the thread of the Database handed in.

#include "common/db/SiteKey.h"

namespace orvane::db {

class Database;

// ServerInfo.Port of the site's row; 0 when there is no row or it cannot be read.
int storedPort(Database& database, const SiteKey& site);

}  // namespace orvane::db
