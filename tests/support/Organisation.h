#pragma once
// The organisation an end-to-end test serves: the server information row, groups and members,
// written into a fresh database file of the current layout together with rows of another site
// and of another server that the server must never touch.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/db/DatabaseLocation.h"
#include "common/db/SiteKey.h"

namespace orvane::db {
class Database;
}

namespace orvane::test {

struct SeedGroup {
    std::string groupID;
    std::string name;
    int position = 0;
};

struct SeedMember {
    std::string userID;
    std::string password;  // stored as a plain value, as an older installation left it
    std::string name;
    std::string groupID;
    std::string email;
    std::string mobile;    // Hp_Bp
    bool mayPost = false;  // bWritePublicMsg
    std::string ipAddr;    // the address the member last logged in from
};

struct Organisation {
    std::string serverName = "테스트서버";
    int userCount = 50;
    std::string groupVersion = "7";
    std::vector<SeedGroup> groups;  // the root "00" is added from serverName
    std::vector<SeedMember> members;

    // kim, lee (may post notices), park and choi in three departments (see Organisation.cpp).
    static Organisation standard();

    // Writes the database file; throws on a database error.
    void writeDatabase(const db::DatabaseLocation& database) const;
    // Where a hosting machine runs the server: its row's port and address, and open.
    struct HostedAt {
        int port = 0;
        std::string ipAddr;
    };

    // Adds this organisation's server row, root group, groups and members under `site` to an
    // existing database.
    void writeServer(db::Database& db, const db::SiteKey& site,
                     const std::optional<HostedAt>& hosted = std::nullopt) const;
    // Adds only the groups and members under `site` (the server row and root exist already).
    void writeChart(db::Database& db, const db::SiteKey& site) const;
};

}  // namespace orvane::test
