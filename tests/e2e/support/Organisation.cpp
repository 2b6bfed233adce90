/*
 * Seeds a fresh database for the end-to-end tests. writeDatabase creates the file and its schema,
 * then writeServer writes one server information row, a root group "00" named after the server,
 * the organisation's groups and its members, each through a record set filled row by row with
 * addNew and update. The same organisation is then written twice more under other site and server
 * keys, with a changed server name and passwords prefixed "other-", so a test can tell whether the
 * server read or changed rows outside its own key.
 */
#include "Organisation.h"

#include "common/db/CGroupMDBSet.h"
#include "common/db/CMemberMDBSet.h"
#include "common/db/CServerInfoMDBSet.h"
#include "common/db/Database.h"
#include "common/db/Schema.h"
#include "common/db/SiteKey.h"

namespace orvane::test {
namespace {

void addServerInfo(db::Database& db, const db::SiteKey& site, const std::string& name,
                   int userCount, const std::string& version) {
    db::CServerInfoMDBSet info(&db);
    info.setMaxRows(1);
    info.open();
    info.addNew();
    info.ServerID = site.serverID;
    info.SiteID = site.siteID;
    info.ServerName = name;
    info.UserCount = userCount;
    info.Port = 9201;
    info.GroupVersion = version;
    info.Version = "0731";
    info.update();
    info.close();
}

void addGroup(db::Database& db, const db::SiteKey& site, const SeedGroup& g) {
    db::CGroupMDBSet set(&db);
    set.setMaxRows(1);
    set.open();
    set.addNew();
    set.ServerID = site.serverID;
    set.SiteID = site.siteID;
    set.GroupID = g.groupID;
    set.GroupName = g.name;
    set.Position = g.position;
    set.update();
    set.close();
}

void addMembers(db::Database& db, const db::SiteKey& site, const std::vector<SeedMember>& list) {
    db::CMemberMDBSet member(&db);
    member.setMaxRows(1);
    member.open();
    int position = 0;
    for (const SeedMember& m : list) {
        member.addNew();
        member.ServerID = site.serverID;
        member.SiteID = site.siteID;
        member.UserID = m.userID;
        member.UserName = m.name;
        member.Passwd = m.password;
        member.Email = m.email;
        member.Hp_Bp = m.mobile;
        member.IPAddr = m.ipAddr;
        member.GroupID = m.groupID;
        // Positions follow list order from 1, since SeedMember has no position of its own: the
        // standard list gives kim 1, lee 2, park 3 and choi 4.
        member.Position = ++position;
        member.bOpen = true;
        member.bWritePublicMsg = m.mayPost;
        member.update();
    }
    member.close();
}

void writeServer(db::Database& db, const db::SiteKey& site, const Organisation& org) {
    addServerInfo(db, site, org.serverName, org.userCount, org.groupVersion);
    // The root group at position 0 comes before the seeded groups, so each server's group count
    // includes it: standard() gives four GroupTbl rows per server.
    addGroup(db, site, {"00", org.serverName, 0});
    for (const SeedGroup& g : org.groups) {
        addGroup(db, site, g);
    }
    addMembers(db, site, org.members);
}

}  // namespace

Organisation Organisation::standard() {
    Organisation org;
    org.groups = {{"0001", "경영지원팀", 1}, {"0002", "개발팀", 2}, {"000201", "서버파트", 1}};
    org.members = {
        {"kim", "kim1234", "김민준", "0001", "kim@example.com", "010-1234-5678", false, ""},
        {"lee", "lee1234", "이서연", "0002", "lee@example.com", "010 2222 3333", true, ""},
        {"park", "park1234", "박지훈", "000201", "", "", false, ""},
        {"choi", "choi1234", "최유나", "000201", "choi@example.com", "", false, ""},
    };
    return org;
}

void Organisation::writeDatabase(const std::filesystem::path& file) const {
    db::Database db(file, db::Database::Mode::Create);
    db::schema::create(db);
    writeServer(db, db::SiteKey::defaultServer(), *this);
    // Same user IDs under another site and another server: never to be read or changed.
    Organisation other = *this;
    other.serverName = "남의서버";
    for (SeedMember& m : other.members) {
        m.password = "other-" + m.password;
    }
    // The two copies differ from each other in one key part each, so a query that checks only the
    // site or only the server would still pick up foreign rows.
    writeServer(db, db::SiteKey{"othersite", "veltrasoft"}, other);
    writeServer(db, db::SiteKey{"ambrel", "otherserver"}, other);
}

}  // namespace orvane::test
