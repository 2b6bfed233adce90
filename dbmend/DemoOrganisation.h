#pragma once
// The demo organisation Dbmend --create --demo writes: the server information row of the
// default server, a root group, a few departments and employees with known passwords.
// Single-threaded.

#include <string>
#include <vector>

#include "common/db/Database.h"
#include "common/db/SiteKey.h"

namespace orvane::dbmend {

struct DemoAccount {
    std::string userID;
    std::string password;
    std::string userName;
    std::string groupName;
};

class DemoOrganisation {
  public:
    explicit DemoOrganisation(db::SiteKey site) : site_(std::move(site)) {}

    // Writes every demo row (passwords sealed); throws DbError.
    void write(db::Database& db) const;

    // The accounts written, for the listing Dbmend prints.
    static std::vector<DemoAccount> accounts();
    static constexpr const char* kServerName = "벨트라 데모";

  private:
    db::SiteKey site_;
};

}  // namespace orvane::dbmend
