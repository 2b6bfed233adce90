/*
 * Tests for the record sets that map table rows to member fields. Each set is opened over the
 * fixture's connection, optionally after setFilter and setSort. It is moved with moveNext or
 * moveLast, and it is changed through addNew or edit followed by update. The tests check the
 * column layout, how filter values and sort text are handled, and row counting. They also cover
 * writes that touch only changed columns, and opening when there is no connection or no file.
 */
#include "common/db/RecordSet.h"

#include <gtest/gtest.h>

#include "DataFixture.h"
#include "common/db/CAntennaMDBSet.h"
#include "common/db/CMemberMDBSet.h"
#include "common/db/CNoticeMDBSet.h"
#include "common/db/CServerInfoMDBSet.h"

namespace {

using orvane::db::CMemberMDBSet;
using orvane::db::DbError;
using orvane::db::Filter;
using orvane::test::onPostgres;

class RecordSetTest : public orvane::test::DataFixture {
  protected:
    // Builds the filter for one user of the fixture's site and server. Each entry is a column name
    // paired with the exact value it must equal.
    Filter user(const std::string& id) {
        return {{"SiteID", site_.siteID}, {"ServerID", site_.serverID}, {"UserID", id}};
    }
    // A one-row limit keeps open from loading the table before the new row is appended. update
    // writes the row.
    void addMember(const std::string& id, const std::string& group, int position) {
        CMemberMDBSet m(db_.get());
        m.setMaxRows(1);
        m.open();
        m.addNew();
        m.SiteID = site_.siteID;
        m.ServerID = site_.serverID;
        m.UserID = id;
        m.UserName = "name of " + id;
        m.GroupID = group;
        m.Position = position;
        m.update();
        m.close();
    }
};

TEST_F(RecordSetTest, TablesHaveTheFixedColumnsInTheirOrder) {
    // Other programs bind these columns by position: names and order are part of the file.
    const std::map<std::string, std::string> expected = {
        {"Member",
         "ServerID,SiteID,UserID,UserName,Passwd,Email,Introduce,Sex,IPAddr,Proxy,OffMsg,"
         "bUseFirewall,bSetOffMsg,bOnline,LoginTime,LogOutTime,bOpen,Telephone,Birthday,Hp_Bp,"
         "ZipCode,Address,Position,GroupID,bWebLogin,bSolar,bWritePublicMsg"},
        {"GroupTbl", "ServerID,SiteID,GroupID,GroupName,Position"},
        {"LeavedMemo",
         "ServerID,SiteID,UserID,MessageID,SendedID,SendedName,SendedDate,MemoC,bRead,bMemo"},
        {"Notice", "ServerID,SiteID,BoardItemID,Name,Title,WriteDate,UserID,Content"},
        {"Antenna", "ServerID,SiteID,UserID,ListID"},
        {"Blacklist", "ServerID,SiteID,UserID,ListID"},
        {"ServerInfo",
         "ServerID,SiteID,ServerName,UserCount,Telephone,Email,Inumber,StartDate,EndDate,"
         "GroupVersion,PID,IPAddr,WebPort,Port,TargetURL,ZipCode,Address,Fax_Num,OrderDate,"
         "UseType,bOpen,TemplateNum,Serial,Version"},
        {"GroupBackup", "ServerID,SiteID,GroupID,GroupName"},
        {"MemberBackup", "ServerID,SiteID,UserID,Passwd,UserName,Email,Sex,GroupID,Position"},
    };
    for (const auto& [table, columns] : expected) {
        std::string names =
            onPostgres() ? "SELECT column_name FROM information_schema.columns WHERE "
                           "table_name = '" +
                               table + "' AND column_name <> 'rowid' ORDER BY ordinal_position"
                         : "SELECT name FROM pragma_table_info('" + table + "')";
        EXPECT_EQ(joined(names), columns) << table;
    }
    if (!onPostgres()) {
        EXPECT_EQ(scalar("PRAGMA journal_mode"), "wal");
    }
}

// The quote and the OR text must act as plain values, so each id matches exactly its own row and
// the row for "o" stays out.
TEST_F(RecordSetTest, QuoteInUserIdSelectsExactlyItsRows) {
    addMember("o'brien", "00", 1);
    addMember("o", "00", 2);
    addMember("x' OR '1'='1", "00", 3);
    for (const std::string id : {"o'brien", "x' OR '1'='1"}) {
        CMemberMDBSet m(db_.get());
        m.setFilter(user(id));
        m.open();
        ASSERT_EQ(m.recordCount(), 1u) << id;
        EXPECT_EQ(m.UserID, id);
        EXPECT_EQ(m.SiteID, "ambrel");
        m.moveNext();
        EXPECT_TRUE(m.isEOF()) << id;
    }
    CMemberMDBSet none(db_.get());
    // "o'" matches nothing, which shows that the filter compares for equality, not by prefix.
    none.setFilter(user("o'"));
    none.open();
    EXPECT_EQ(none.recordCount(), 0u);
    EXPECT_TRUE(none.isEOF());
}

TEST_F(RecordSetTest, SortsFiltersAndCountsRowsReached) {
    addMember("c", "0001", 3);
    addMember("a", "0001", 1);
    addMember("b", "0001", 2);
    addMember("z", "0002", 0);
    CMemberMDBSet m(db_.get());
    m.setFilter({{"SiteID", site_.siteID}, {"ServerID", site_.serverID}, {"GroupID", "0001"}});
    m.setSort("Position");
    m.open();
    // recordCount counts the rows reached so far. It is 1 right after open and 3 once the walk has
    // passed every row.
    EXPECT_EQ(m.recordCount(), 1u);
    std::string order;
    for (; !m.isEOF(); m.moveNext()) {
        order += m.UserID;
    }
    EXPECT_EQ(order, "abc");
    EXPECT_EQ(m.recordCount(), 3u);

    // requery reruns the query with the new sort and stands on its first row, c.
    m.setSort("Position DESC");
    m.requery();
    EXPECT_EQ(m.UserID, "c");
    m.moveLast();
    EXPECT_EQ(m.UserID, "a");
    EXPECT_EQ(m.recordCount(), 3u);
}

// Sort text must be a column, optionally with a direction. A filter key must be a column name.
// Anything else throws at open.
TEST_F(RecordSetTest, RefusesSortAndFilterTextThatIsNotAColumn) {
    for (const char* sort : {"Position; DROP TABLE Member", "Nope", "Position SIDEWAYS"}) {
        CMemberMDBSet m(db_.get());
        m.setSort(sort);
        EXPECT_THROW(m.open(), DbError) << sort;
    }
    CMemberMDBSet m(db_.get());
    m.setFilter({{"1=1 OR UserID", std::string("x")}});
    EXPECT_THROW(m.open(), DbError);
    // The count still matches the fixture's four rows, so none of the refused texts reached the
    // table.
    EXPECT_EQ(scalar("SELECT count(*) FROM Member"), "4");
}

TEST_F(RecordSetTest, EditWritesOnlyChangedColumnsAndDeleteRemovesTheRow) {
    addMember("kim", "00", 1);
    CMemberMDBSet m(db_.get());
    m.setFilter(user("kim"));
    m.open();
    // Another program changes a column after our read: our edit of another column keeps it.
    sql("UPDATE Member SET Email = 'new@x' WHERE UserID = 'kim' AND SiteID = 'ambrel' AND "
        "ServerID = 'veltrasoft'");
    // Email was changed after the read. Because update writes only OffMsg, the new e-mail
    // survives.
    m.edit();
    m.OffMsg = "away";
    m.update();
    EXPECT_EQ(scalar("SELECT Email || '/' || OffMsg FROM Member WHERE SiteID = 'ambrel' AND "
                     "ServerID = 'veltrasoft' AND UserID = 'kim'"),
              "new@x/away");
    m.deleteRow();
    EXPECT_EQ(scalar("SELECT count(*) FROM Member WHERE SiteID = 'ambrel' AND ServerID = "
                     "'veltrasoft'"),
              "0");
    // After deleteRow the set moves on to EOF, and edit with no current row throws.
    m.moveNext();
    EXPECT_TRUE(m.isEOF());
    EXPECT_THROW(m.edit(), DbError);
}

// BoardItemID is assigned by the database on insert. moveLast reaches the new row with that key
// filled in.
TEST_F(RecordSetTest, AddedRowIsReachedByMoveLastWithItsAssignedKey) {
    orvane::db::CNoticeMDBSet n(db_.get());
    n.setFilter({{"SiteID", site_.siteID}, {"ServerID", site_.serverID}});
    n.open();
    EXPECT_TRUE(n.isEOF());
    n.addNew();
    n.SiteID = site_.siteID;
    n.ServerID = site_.serverID;
    n.Title = "hello";
    n.update();
    n.moveLast();
    EXPECT_EQ(n.Title, "hello");
    EXPECT_EQ(std::to_string(n.BoardItemID),
              scalar("SELECT BoardItemID FROM Notice WHERE Title = 'hello'"));
    EXPECT_GT(n.BoardItemID, 0);
}

TEST_F(RecordSetTest, InitialValuesAndTheTableFlag) {
    // Without a connection the set starts with the fixed site and server ids and port 9201.
    orvane::db::CServerInfoMDBSet info(nullptr);
    EXPECT_EQ(info.SiteID, "ambrel");
    EXPECT_EQ(info.ServerID, "veltrasoft");
    EXPECT_EQ(info.Port, 9201);
    // The flag picks the table: true gives Antenna, false gives Blacklist.
    EXPECT_EQ(orvane::db::CAntennaMDBSet(nullptr, true).tableName(), "Antenna");
    EXPECT_EQ(orvane::db::CAntennaMDBSet(nullptr, false).tableName(), "Blacklist");

    // Without a connection the set opens the data folder's file on its own.
    info.setFilter({{"SiteID", std::string("other")}});
    info.open();
    // The fixture's row for site 'other' is the one found, so the file opened is the test's data
    // file.
    EXPECT_EQ(info.ServerName, "Foreign");
    info.close();
}

TEST_F(RecordSetTest, MissingFileIsAnEngineErrorAtOpen) {
    orvane::db::Database missing(dir_.path() / "absent" / "OrvaneDB.db");
    CMemberMDBSet m(&missing);
    EXPECT_THROW(m.open(), DbError);
    // Opening a missing file throws and creates nothing in its place.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "absent" / "OrvaneDB.db"));
}

}  // namespace
