#pragma once
// Writes a generated organisation into an existing database file (one of the current layout,
// as Dbmend --create makes it): the server information row of the site, the root group,
// `departments` departments under it and `employees` employees spread evenly over them, every
// one with the same password (sealed as the data layer stores it). One transaction: the file
// gets all of it or none.
//
// Single-threaded; runs while no server writes the file.

#include <filesystem>

#include <string>
#include "common/db/DatabaseLocation.h"

#include "common/db/SiteKey.h"

namespace orvane::tools {

struct Organisation {
    int employees = 10000;
    int departments = 50;  // 1-99, one level under the root
    std::string password = "load1234";
    std::string serverName = "부하시험";
    int port = 9201;
};

class OrganisationWriter {
  public:
    OrganisationWriter(db::DatabaseLocation file, db::SiteKey site)
        : file_(std::move(file)), site_(std::move(site)) {}

    // The user ID of employee i (0-based): "u" and five or more digits.
    static std::string userID(int index);
    // The department code of department d (0-based): "00" and two digits.
    static std::string groupID(int department);

    // True when written; otherwise error says why and the file is unchanged.
    bool write(const Organisation& org, std::string& error);

  private:
    db::DatabaseLocation file_;
    db::SiteKey site_;
};

}  // namespace orvane::tools
