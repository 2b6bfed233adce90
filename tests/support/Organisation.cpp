/*
 * Builds the test organisation and writes it into a database: the schema, then a server row, a
 * root group, the groups and the members for the default site. The same people are then written
 * twice more, under another site and under another server, with a different server name and
 * different passwords. writeServer adds the server row and the root group, then delegates the
 * groups and members to writeChart.
 */
#include "Organisation.h"

#include "common/db/Database.h"
#include "common/db/OrganisationRows.h"
#include "common/db/Schema.h"
#include "common/db/SiteKey.h"

namespace orvane::test {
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

void Organisation::writeDatabase(const db::DatabaseLocation& database) const {
    db::Database db(database, db::Database::Mode::Create);
    db::schema::create(db);
    // The organisation under test sits under the default server key; the two copies below share
    // its user IDs.
    writeServer(db, db::SiteKey::defaultServer());
    // Same user IDs under another site and another server: never to be read or changed.
    Organisation other = *this;
    other.serverName = "남의서버";
    for (SeedMember& m : other.members) {
        // The prefix makes every password in these rows differ from the default server's, so
        // reading or logging in against the wrong rows gives different values.
        m.password = "other-" + m.password;
    }
    other.writeServer(db, db::SiteKey{"othersite", "veltrasoft"});
    other.writeServer(db, db::SiteKey{"ambrel", "otherserver"});
}

void Organisation::writeServer(db::Database& db, const db::SiteKey& site,
                               const std::optional<HostedAt>& hosted) const {
    db::OrganisationRows rows(db, site);
    db::ServerRow server;
    server.serverName = serverName;
    server.userCount = userCount;
    server.groupVersion = groupVersion;
    // Only a hosted server gets a port and an address and is marked open; otherwise the row keeps
    // the ServerRow defaults.
    if (hosted) {
        server.port = hosted->port;
        server.ipAddr = hosted->ipAddr;
        server.open = true;
    }
    rows.addServerInfo(server);
    // The root group "00" takes the server's name and position 0, and it is added before the
    // chart's own groups.
    rows.addGroup("00", serverName, 0);
    writeChart(db, site);
}

void Organisation::writeChart(db::Database& db, const db::SiteKey& site) const {
    db::OrganisationRows rows(db, site);
    for (const SeedGroup& g : groups) {
        rows.addGroup(g.groupID, g.name, g.position);
    }
    // Members are numbered 1, 2, 3 and so on in list order, so in the standard organisation kim is
    // 1 and choi is 4.
    int position = 0;
    for (const SeedMember& m : members) {
        db::MemberRow row;
        row.userID = m.userID;
        row.userName = m.name;
        row.passwd = m.password;
        row.email = m.email;
        row.groupID = m.groupID;
        row.position = ++position;
        row.mayPost = m.mayPost;
        row.hpBp = m.mobile;
        row.ipAddr = m.ipAddr;
        rows.addMember(row);
    }
}

}  // namespace orvane::test
