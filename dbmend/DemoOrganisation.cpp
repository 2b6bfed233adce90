/*
 * Writes the demo organisation through OrganisationRows and lists its accounts for printing.
 * Departments and employees come from two constant tables, so accounts and write draw on the same
 * people. accounts keeps the plain passwords for the listing, while write stores them sealed.
 */
#include "DemoOrganisation.h"

#include <optional>

#include "common/HostAddress.h"
#include "common/Secrets.h"
#include "common/db/DbError.h"
#include "common/db/OrganisationRows.h"

namespace orvane::dbmend {
namespace {

struct DemoGroup {
    const char* id;
    const char* name;
    int position;
};

constexpr DemoGroup kGroups[] = {
    {"0001", "경영지원팀", 1},
    {"0002", "개발팀", 2},
    {"000201", "서버파트", 1},
    {"0003", "영업팀", 3},
};

struct DemoMember {
    const char* userID;
    const char* password;
    const char* name;
    const char* groupID;
    const char* email;
    bool mayPost;
};

constexpr DemoMember kMembers[] = {
    {"admin", "admin1234", "관리자", "0001", "admin@example.com", true},
    {"kim", "kim1234", "김민준", "0001", "kim@example.com", false},
    {"lee", "lee1234", "이서연", "0002", "lee@example.com", true},
    {"park", "park1234", "박지훈", "000201", "park@example.com", false},
    {"choi", "choi1234", "최유나", "0003", "choi@example.com", false},
};

// Returns an empty name for an ID that is not in kGroups.
const char* groupName(const char* id) {
    for (const DemoGroup& g : kGroups) {
        if (std::string_view(g.id) == id) {
            return g.name;
        }
    }
    return "";
}

}  // namespace

std::vector<DemoAccount> DemoOrganisation::accounts() {
    std::vector<DemoAccount> list;
    for (const DemoMember& m : kMembers) {
        list.push_back({m.userID, m.password, m.name, groupName(m.groupID)});
    }
    return list;
}

void DemoOrganisation::write(db::Database& db) const {
    db::OrganisationRows rows(db, site_);
    db::ServerRow server;
    server.serverName = kServerName;
    server.userCount = 50;
    server.port = 9201;
    server.groupVersion = "1";
    server.ipAddr = hostAddress();
    server.startDate = db::DbDate::now();
    server.open = true;
    rows.addServerInfo(server);

    // The root group has ID "00", the server's name and position 0, ahead of the departments.
    rows.addGroup("00", kServerName, 0);
    for (const DemoGroup& g : kGroups) {
        rows.addGroup(g.id, g.name, g.position);
    }

    int position = 0;
    for (const DemoMember& m : kMembers) {
        // A failing seal throws DbError; inside DatabaseCreator's fill, this undoes the whole
        // creation.
        std::optional<std::string> sealed = Secrets::seal(m.password);
        if (!sealed) {
            throw db::DbError(0, "the secret key file cannot be created or read");
        }
        db::MemberRow row;
        row.userID = m.userID;
        row.userName = m.name;
        row.passwd = *sealed;
        row.email = m.email;
        row.groupID = m.groupID;
        // Positions follow the order of kMembers: admin gets 1, kim 2, and so on up to choi at 5.
        row.position = ++position;
        row.mayPost = m.mayPost;
        rows.addMember(row);
    }
}

}  // namespace orvane::dbmend
