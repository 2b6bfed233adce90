/*
 * Tests how DataStore loads and saves a ServerInfo: a load with no row keeps the defaults, a save
 * inserts or updates the single row and creates or renames the root group, and duplicate rows stop
 * the save. Each test checks the tables directly through the fixture's SQL helpers.
 */
#include "server/data/ServerInfo.h"

#include <gtest/gtest.h>

#include "DataFixture.h"
#include "server/data/DataStore.h"

namespace {

using orvane::data::DataStore;
using orvane::data::ServerInfo;

class ServerInfoTest : public orvane::test::DataFixture {
  protected:
    ServerInfoTest() : store_(database_, site_, log_), info_(site_, "10.0.0.1") {}

    // Reads one expression from the given table, limited to the rows of the one site and server
    // every test uses, so each check sees only that pair's data.
    std::string own(const std::string& what, const std::string& table) {
        return scalar("SELECT " + what + " FROM " + table +
                      " WHERE SiteID = 'ambrel' AND ServerID = 'veltrasoft'");
    }

    DataStore store_;
    ServerInfo info_;
};

TEST_F(ServerInfoTest, LoadWithoutARowKeepsEmptyValues) {
    store_.LoadServerInfo(info_);
    auto v = info_.values();
    EXPECT_EQ(v.ServerName, "");
    EXPECT_EQ(v.GroupVersion, "");
    EXPECT_EQ(v.UserCount, 0);
    // Port is the only field with a non-zero default, so a load that finds no row leaves 9201 in
    // place instead of zeroing it.
    EXPECT_EQ(v.Port, 9201);
}

TEST_F(ServerInfoTest, SaveCreatesTheRowAndTheRootGroupThenLoadReadsItBack) {
    info_.setPort(9300);
    ASSERT_EQ(store_.SaveServerInfo(info_), ServerInfo::SaveResult::Saved);
    // The fields are joined with '/' so a single comparison covers the empty name, the port set
    // above and the version a fresh save writes.
    EXPECT_EQ(own("ServerName || '/' || Port || '/' || Version", "ServerInfo"), "/9300/0731");
    // The same save creates the root group with ID '00', an empty name (the server's name is empty
    // too) and position 0.
    EXPECT_EQ(own("GroupID || '/' || GroupName || '/' || Position", "GroupTbl"), "00//0");

    // Columns are changed behind the store, so the load that follows proves each field is read
    // from the row, while Port keeps the saved 9300.
    sql("UPDATE ServerInfo SET ServerName = 'Main', UserCount = 70, GroupVersion = '4', "
        "Serial = 'S1', Version = 'V2' WHERE SiteID = 'ambrel' AND ServerID = 'veltrasoft'");
    store_.LoadServerInfo(info_);
    auto v = info_.values();
    EXPECT_EQ(v.ServerName + "/" + std::to_string(v.UserCount) + "/" + v.GroupVersion + "/" +
                  v.Serial + "/" + v.Version + "/" + std::to_string(v.Port),
              "Main/70/4/S1/V2/9300");

    // Saving the existing row renames the root group after the server.
    ASSERT_EQ(store_.SaveServerInfo(info_), ServerInfo::SaveResult::Saved);
    EXPECT_EQ(own("GroupName", "GroupTbl"), "Main");
    // The second save updated the row in place rather than inserting another.
    EXPECT_EQ(own("count(*)", "ServerInfo"), "1");
}

TEST_F(ServerInfoTest, DuplicateRowsAreRefusedAndNothingIsWritten) {
    // Two rows for the same site and server make it unclear which one to update.
    for (int i = 0; i < 2; ++i) {
        sql("INSERT INTO ServerInfo (ServerID, SiteID, ServerName, Port) VALUES ('veltrasoft', "
            "'ambrel', 'dup', 1)");
    }
    info_.setPort(9555);
    EXPECT_EQ(store_.SaveServerInfo(info_), ServerInfo::SaveResult::DuplicateRows);
    // Both rows still hold Port 1, so the 9555 set on info_ reached neither of them.
    EXPECT_EQ(joined("SELECT Port FROM ServerInfo WHERE SiteID = 'ambrel' AND ServerID = "
                     "'veltrasoft' ORDER BY rowid"),
              "1,1");
    EXPECT_EQ(own("count(*)", "GroupTbl"), "0");
    EXPECT_NE(logText().find(ServerInfo::kDuplicateRowsText), std::string::npos);
}

TEST_F(ServerInfoTest, RenameRootGroupTouchesOnlyTheRoot) {
    sql("INSERT INTO GroupTbl VALUES ('veltrasoft', 'ambrel', '00', 'Old', 0), ('veltrasoft', "
        "'ambrel', '0001', 'Dept', 1)");
    // A non-ASCII name is stored unchanged, and the group '0001' keeps 'Dept' because only '00' is
    // renamed.
    EXPECT_EQ(store_.RenameRootGroup("새 이름"), orvane::data::StoreResult::Done);
    EXPECT_EQ(joined("SELECT GroupName FROM GroupTbl WHERE SiteID = 'ambrel' AND ServerID = "
                     "'veltrasoft' ORDER BY rowid"),
              "새 이름,Dept");
}

}  // namespace
