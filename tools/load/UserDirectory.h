#pragma once
// The users a load run logs in, read from the database through the record sets: every member
// of the site with its department and password (opened with the per-user key, so the run must
// use the settings folder the database was written under), and the site's chart version.
//
// Single-threaded; read once before a run.

#include <filesystem>

#include <string>
#include <vector>
#include "common/db/DatabaseLocation.h"

#include "common/db/SiteKey.h"

namespace orvane::tools {

struct LoadUser {
    std::string userID;
    std::string password;
    std::string groupID;
};

class UserDirectory {
  public:
    // True when read; otherwise error says why.
    bool read(const db::DatabaseLocation& file, const db::SiteKey& site, std::string& error);

    // Members in user-ID order.
    const std::vector<LoadUser>& users() const { return users_; }
    const std::string& chartVersion() const { return chartVersion_; }

  private:
    std::vector<LoadUser> users_;
    std::string chartVersion_;
};

}  // namespace orvane::tools
