#pragma once
// The organisation an end-to-end test serves: the server information row, groups and members,
// written into a fresh database file of the current layout together with rows of another site
// and of another server that the server must never touch.

#include <filesystem>
#include <string>
#include <vector>

#include "common/db/DatabaseLocation.h"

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
};

}  // namespace orvane::test
