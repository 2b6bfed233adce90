#pragma once
// The identity of one messenger server: every row of the database carries it.

#include <string>

namespace orvane::db {

struct SiteKey {
    std::string siteID;
    std::string serverID;

    // The identity the messenger server of this suite runs under.
    static SiteKey defaultServer() { return SiteKey{"ambrel", "veltrasoft"}; }
};

}  // namespace orvane::db
