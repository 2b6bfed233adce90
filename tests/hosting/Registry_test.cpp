// The register of hosted servers on a real database file: ports, the delete cascade, the
// chart version counter and which rows a list selects.
#include <gtest/gtest.h>

#include "Scalar.h"
#include "TempFolder.h"
#include "common/db/Database.h"
#include "common/db/Schema.h"
#include "hosting/registry/Registry.h"

namespace orvane::hosting {
namespace {

using test::scalar;

class RegistryTest : public ::testing::Test {
  protected:
    RegistryTest() {
        db::Database create(file(), db::Database::Mode::Create);
        db::schema::create(create);
    }
    // The database sits in a fresh temporary folder, so every test starts from an empty register
    // with the full schema.
    std::filesystem::path file() const { return home_.path() / "OrvaneDB.db"; }
    // Builds a row where only site, server and port vary: the name is the server ID plus " 서버", 50
    // users, and a fixed span from 2026-12-01 to 2027-01-01.
    ServerRecord record(const std::string& site, const std::string& server, int port) {
        ServerRecord r;
        r.siteID = site;
        r.serverID = server;
        r.serverName = server + " 서버";
        r.userCount = 50;
        r.port = port;
        r.startDate = db::DbDate::ofDay(2026, 12, 1);
        r.endDate = db::DbDate::ofDay(2027, 1, 1);
        return r;
    }

    // Declaration order matters: db_'s initializer calls file(), which reads home_, so home_ must
    // be declared above db_.
    test::TempFolder home_;
    db::Database db_{file()};
    std::vector<std::string> log_;
    Registry registry_{db_, "10.0.0.5", [this](std::string_view l) { log_.emplace_back(l); }};
};

TEST_F(RegistryTest, PortsFollowTheHighestOfThisMachine) {
    EXPECT_EQ(registry_.nextPort(), 9201);
    ASSERT_TRUE(registry_.addServer(record("acme", "s1", 9201)));
    EXPECT_EQ(registry_.nextPort(), 9202);
    ASSERT_TRUE(registry_.addServer(record("acme", "s5", 9205)));
    ASSERT_TRUE(registry_.addServer(record("beta", "s2", 9202)));
    // Another machine's rows in the same file do not count.
    Registry elsewhere(db_, "10.0.0.9", [](std::string_view) {});
    ASSERT_TRUE(elsewhere.addServer(record("acme", "far", 9900)));
    EXPECT_EQ(registry_.nextPort(), 9206);

    std::optional<ServerRecord> s1 = registry_.readServer("acme", "s1");
    ASSERT_TRUE(s1);
    // The address comes from the registry's own machine, not from the record.
    EXPECT_EQ(s1->ipAddr, "10.0.0.5");
    EXPECT_EQ(s1->serverName, "s1 서버");
    EXPECT_EQ(s1->endDate, db::DbDate::ofDay(2027, 1, 1));
    // Compares, as one joined string, the fixed values addServer stores in columns the record does
    // not set.
    EXPECT_EQ(scalar(db_,
                     "SELECT TargetURL || ZipCode || Address || UseType || bOpen || PID "
                     "FROM ServerInfo WHERE ServerID = 's1'"),
              "http://000-000veltra010");
    // An unknown server yields an empty optional, not an error.
    EXPECT_FALSE(registry_.readServer("acme", "nope"));
}

// modifyServer and renameRootGroup return false when the site and server pair has no row; the
// rename targets the root group with ID '00'.
TEST_F(RegistryTest, ModifyRenameAndTheChartVersion) {
    ASSERT_TRUE(registry_.addServer(record("acme", "s1", 9201)));
    ASSERT_TRUE(registry_.addRootGroup("acme", "s1", "s1 서버"));
    ServerRecord changed = record("acme", "s1", 9300);
    changed.serverName = "새이름";
    EXPECT_TRUE(registry_.modifyServer(changed));
    EXPECT_TRUE(registry_.renameRootGroup("acme", "s1", "새이름"));
    EXPECT_EQ(scalar(db_, "SELECT GroupName FROM GroupTbl WHERE GroupID = '00'"), "새이름");
    EXPECT_FALSE(registry_.modifyServer(record("acme", "missing", 1)));
    EXPECT_FALSE(registry_.renameRootGroup("acme", "missing", "x"));

    // Each bump adds one to the stored counter, so two bumps from empty give 1 and then 2.
    EXPECT_TRUE(registry_.bumpGroupVersion("acme", "s1"));  // empty counts as 0
    EXPECT_EQ(scalar(db_, "SELECT GroupVersion FROM ServerInfo"), "1");
    EXPECT_TRUE(registry_.bumpGroupVersion("acme", "s1"));
    EXPECT_EQ(scalar(db_, "SELECT GroupVersion FROM ServerInfo"), "2");
}

// Both servers get one row in each dependent table, even with the same port 9201. Deleting s1 must
// clear its rows from all five tables and leave exactly one s2 row in each.
TEST_F(RegistryTest, DeleteCascadeLeavesOtherServersRows) {
    for (const char* server : {"s1", "s2"}) {
        ASSERT_TRUE(registry_.addServer(record("acme", server, 9201)));
        db_.execute(std::string("INSERT INTO Member (ServerID, SiteID, UserID) VALUES ('") +
                    server +
                    "', 'acme', 'kim');"
                    "INSERT INTO GroupTbl (ServerID, SiteID, GroupID) VALUES ('" +
                    server +
                    "', 'acme', '00');"
                    "INSERT INTO Notice (ServerID, SiteID, Title) VALUES ('" +
                    server +
                    "', 'acme', 't');"
                    "INSERT INTO MemberBackup (ServerID, SiteID, UserID) VALUES ('" +
                    server + "', 'acme', 'kim');");
    }
    EXPECT_TRUE(registry_.deleteServerRows("acme", "s1"));
    for (const char* table : {"ServerInfo", "Member", "GroupTbl", "Notice", "MemberBackup"}) {
        EXPECT_EQ(
            scalar(db_, std::string("SELECT COUNT(*) FROM ") + table + " WHERE ServerID = 's1'"),
            "0")
            << table;
        EXPECT_EQ(
            scalar(db_, std::string("SELECT COUNT(*) FROM ") + table + " WHERE ServerID = 's2'"),
            "1")
            << table;
    }
}

// Only 'closed' has bOpen set to 0; the expected strings also pin the order of the rows.
TEST_F(RegistryTest, ListsSelectByMachineSiteAndOpenFlag) {
    ASSERT_TRUE(registry_.addServer(record("acme", "s1", 9201)));
    ASSERT_TRUE(registry_.addServer(record("acme", "closed", 9202)));
    ASSERT_TRUE(registry_.addServer(record("beta", "b1", 9203)));
    db_.execute("UPDATE ServerInfo SET bOpen = 0 WHERE ServerID = 'closed'");
    // Joins the server IDs with a trailing blank, so "s1 closed b1 " checks both membership and
    // order.
    auto ids = [](const std::optional<std::vector<ServerRecord>>& rows) {
        std::string all;
        for (const ServerRecord& r : *rows) {
            all += r.serverID + " ";
        }
        return all;
    };
    EXPECT_EQ(ids(registry_.listServers("")), "s1 closed b1 ");  // all sites: bOpen ignored
    // With a site given, only that site's open servers are listed, so 'closed' and beta's b1 drop
    // out.
    EXPECT_EQ(ids(registry_.listServers("acme")), "s1 ");
    EXPECT_EQ(ids(registry_.openServers("", true)), "s1 b1 ");
    EXPECT_EQ(ids(registry_.noticeTargets("acme", "s1")), "s1 ");
    // An empty server ID selects every open server of the site.
    EXPECT_EQ(ids(registry_.noticeTargets("beta", "")), "b1 ");
}

}  // namespace
}  // namespace orvane::hosting
