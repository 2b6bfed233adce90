#include "DemoOrganisation.h"

#include <optional>

#include "common/HostAddress.h"
#include "common/Secrets.h"
#include "common/db/CGroupMDBSet.h"
#include "common/db/CMemberMDBSet.h"
#include "common/db/CServerInfoMDBSet.h"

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

const char* groupName(const char* id) {
    for (const DemoGroup& g : kGroups) {
        if (std::string_view(g.id) == id) {
            return g.name;
        }
    }
    return "";
}

void addGroup(db::Database& db, const db::SiteKey& site, const char* id, const char* name,
              int position) {
    db::CGroupMDBSet g(&db);
    g.setMaxRows(1);
    g.open();
    g.addNew();
    g.ServerID = site.serverID;
    g.SiteID = site.siteID;
    g.GroupID = id;
    g.GroupName = name;
    g.Position = position;
    g.update();
    g.close();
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
    db::CServerInfoMDBSet info(&db);
    info.setMaxRows(1);
    info.open();
    info.addNew();
    info.ServerID = site_.serverID;
    info.SiteID = site_.siteID;
    info.ServerName = kServerName;
    info.UserCount = 50;
    info.Port = 9201;
    info.GroupVersion = "1";
    info.IPAddr = hostAddress();
    info.StartDate = db::DbDate::now();
    info.OrderDate = info.StartDate;
    info.bOpen = true;
    info.Version = "0731";
    info.update();
    info.close();

    addGroup(db, site_, "00", kServerName, 0);
    for (const DemoGroup& g : kGroups) {
        addGroup(db, site_, g.id, g.name, g.position);
    }

    db::CMemberMDBSet member(&db);
    member.setMaxRows(1);
    member.open();
    int position = 0;
    for (const DemoMember& m : kMembers) {
        std::optional<std::string> sealed = Secrets::seal(m.password);
        if (!sealed) {
            throw db::DbError(0, "the secret key file cannot be created or read");
        }
        member.addNew();
        member.ServerID = site_.serverID;
        member.SiteID = site_.siteID;
        member.UserID = m.userID;
        member.UserName = m.name;
        member.Passwd = *sealed;
        member.Email = m.email;
        member.GroupID = m.groupID;
        member.Position = ++position;
        member.bOpen = true;
        member.bWritePublicMsg = m.mayPost;
        member.update();
    }
    member.close();
}

}  // namespace orvane::dbmend
