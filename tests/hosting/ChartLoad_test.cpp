// Chart loads on a real database file: all or nothing, a failing statement answered at once,
// and no write lock held while the load is open, so another program (the messenger server
// logging users in and out) keeps writing.
#include <gtest/gtest.h>

#include "Scalar.h"
#include "TempFolder.h"
#include "common/Secrets.h"
#include "common/db/Database.h"
#include "common/db/OrganisationRows.h"
#include "common/db/Schema.h"
#include "hosting/chart/ChartLoad.h"
#include "hosting/protocol/HostingCommand.h"

namespace orvane::hosting {
namespace {

using test::scalar;

// The site and server every load targets; the fixture also seeds a member with the same ID under
// server s2, so tests can show that a statement touches s1's rows only.
const db::SiteKey kSite{"acme", "s1"};

// Builds a row for seeding the database directly, without going through a chart statement; every
// seeded member lands in group 0001.
db::MemberRow memberRow(const std::string& id, const std::string& name) {
    db::MemberRow row;
    row.userID = id;
    row.userName = name;
    row.passwd = "pw";
    row.groupID = "0001";
    row.position = 1;
    return row;
}

class ChartLoadTest : public ::testing::Test {
  protected:
    // Seeding leaves two groups (00 and 0001, both on s1), two members (kim on s1 and kim on s2)
    // and one Antenna row per server; the failure tests count against exactly these numbers.
    ChartLoadTest() : config_("XDG_CONFIG_HOME", home_.path().string()) {
        db::Database create(file(), db::Database::Mode::Create);
        db::schema::create(create);
        db::OrganisationRows rows(create, kSite);
        rows.addGroup("00", "본사", 0);
        rows.addGroup("0001", "경영지원팀", 1);
        rows.addMember(memberRow("kim", "김민준"));
        db::OrganisationRows other(create, db::SiteKey{"acme", "s2"});
        other.addMember(memberRow("kim", "남의김"));
        create.execute(
            "INSERT INTO Antenna (ServerID, SiteID, UserID, ListID) VALUES "
            "('s1', 'acme', 'kim', 'lee'), ('s2', 'acme', 'kim', 'lee');");
    }
    std::filesystem::path file() const { return home_.path() / "OrvaneDB.db"; }

    // Encodes a member into a packet addressed to kSite and parses it back, so each statement
    // passes through the same decoding as one read off the wire; the password is "pw-" plus the
    // ID, which the first test finds sealed after commit.
    static ChartStatement member(std::uint8_t command, const std::string& id,
                                 const std::string& name = "이름") {
        MemberRecord m;
        m.userID = id;
        m.userName = name;
        m.passwd = "pw-" + id;
        m.groupID = "0001";
        return make(command, BODY_MEMBER, m.encode());
    }
    // For GROUP_CHANGEID the first argument carries the old ID and the second the new one; for the
    // other commands the first argument is the group's name.
    static ChartStatement group(std::uint8_t command, const std::string& nameOrOldId,
                                const std::string& id, int position = 0) {
        GroupRecord g{nameOrOldId, id, position, 1};
        return make(command, BODY_GROUP, g.encode());
    }
    // A packet that fails to parse is reported through EXPECT_TRUE with the parser's error text.
    static ChartStatement make(std::uint8_t command, std::uint8_t type, const std::string& body) {
        HostingHeader h = HostingHeader::forTarget(command, kSite.siteID, kSite.serverID);
        h.setBody(type, body.size());
        std::string error;
        std::optional<ChartStatement> s = ChartStatement::fromPacket(Packet{h, body}, &error);
        EXPECT_TRUE(s) << error;
        return *s;
    }
    // Counts through db_, the same connection the loads stage and commit on.
    std::string count(const std::string& where) {
        return scalar(db_, "SELECT COUNT(*) FROM " + where);
    }

    test::TempFolder home_;
    test::ScopedEnv config_;
    db::Database db_{file()};
};

TEST_F(ChartLoadTest, OpenLoadHoldsNoWriteLockAndCommitsAllAtOnce) {
    ChartLoad load;
    load.begin(kSite);
    // stage() answers false when a statement succeeds and true when it fails, as the failure cases
    // below show.
    EXPECT_FALSE(load.stage(group(GROUP_ADD, "개발팀", "0002", 2), db_));
    EXPECT_FALSE(load.stage(member(MEMBER_ADD, "lee"), db_));
    EXPECT_FALSE(load.stage(member(MEMBER_UPDATE, "kim", "김대표"), db_));

    // Another program writes while the load is open: an immediate transaction gets the lock.
    db::Database server(file());
    // BEGIN IMMEDIATE asks for the write lock straight away, so this only completes while the open
    // load holds none.
    server.execute("BEGIN IMMEDIATE; UPDATE Member SET bOnline = 1 WHERE UserID = 'kim'; COMMIT;");
    EXPECT_EQ(count("Member WHERE UserID = 'lee'"), "0");  // nothing applied yet

    // commit() follows the same convention as stage(): false means everything was written, and the
    // load is closed afterwards.
    EXPECT_FALSE(load.commit(db_));
    EXPECT_FALSE(load.open());
    // Three groups: the two seeded plus 0002 from the load.
    EXPECT_EQ(count("GroupTbl WHERE SiteID = 'acme' AND ServerID = 's1'"), "3");
    EXPECT_EQ(scalar(db_, "SELECT UserName FROM Member WHERE ServerID = 's1' AND UserID = 'kim'"),
              "김대표");
    // The MEMBER_UPDATE matched kim on s1 only; s2's member with the same ID keeps its name.
    EXPECT_EQ(scalar(db_, "SELECT UserName FROM Member WHERE ServerID = 's2' AND UserID = 'kim'"),
              "남의김");
    // The password is stored sealed, and opens to what was sent.
    std::string stored = scalar(db_, "SELECT Passwd FROM Member WHERE UserID = 'lee'");
    EXPECT_TRUE(Secrets::isSealed(stored));
    EXPECT_EQ(Secrets::open(stored), "pw-lee");
}

TEST_F(ChartLoadTest, AFailingStatementFailsTheLoadAndNothingIsWritten) {
    struct Case {
        const char* what;
        std::vector<ChartStatement> statements;  // the last one fails
    };
    std::vector<Case> cases{
        {"member exists",
         {group(GROUP_ADD, "a", "0009"), member(MEMBER_ADD, "lee"), member(MEMBER_ADD, "kim")}},
        {"added twice", {member(MEMBER_ADD, "lee"), member(MEMBER_ADD, "lee")}},
        {"group exists", {group(GROUP_ADD, "x", "0001")}},
        {"id in use", {group(GROUP_ADD, "b", "0005"), group(GROUP_CHANGEID, "0005", "0001")}},
        {"empty id", {member(MEMBER_ADD, "")}},
    };
    // Each case opens a new load on the same database; since no case commits, every case must find
    // the seeded two members and two groups.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChartLoad load;
        load.begin(kSite);
        for (std::size_t i = 0; i + 1 < c.statements.size(); ++i) {
            EXPECT_FALSE(load.stage(c.statements[i], db_));
        }
        EXPECT_TRUE(load.stage(c.statements.back(), db_));
        EXPECT_EQ(load.state(), ChartLoad::State::Failed);
        EXPECT_FALSE(load.stage(member(MEMBER_ADD, "later"), db_));  // skipped silently
        // A failed load's commit reports failure and writes none of the statements that succeeded
        // before the failing one.
        EXPECT_TRUE(load.commit(db_));
        EXPECT_EQ(count("Member"), "2");
        EXPECT_EQ(count("GroupTbl"), "2");
    }
}

TEST_F(ChartLoadTest, StagedStatementsSeeEachOther) {
    ChartLoad load;
    load.begin(kSite);
    // Each statement runs against the state the earlier ones left, so deleting kim frees the ID
    // for the add that follows, and changing 0001 to 0007 frees 0001 for a new group.
    EXPECT_FALSE(load.stage(member(MEMBER_DELETE, "kim"), db_));
    EXPECT_FALSE(load.stage(member(MEMBER_ADD, "kim", "새김"), db_));  // gone, so free again
    EXPECT_FALSE(load.stage(group(GROUP_CHANGEID, "0001", "0007", 4), db_));
    EXPECT_FALSE(load.stage(group(GROUP_ADD, "다시", "0001"), db_));  // its old ID is free
    EXPECT_FALSE(load.stage(group(GROUP_DELETE, "", "0404"), db_));   // no row: succeeds
    EXPECT_FALSE(load.commit(db_));
    EXPECT_EQ(scalar(db_, "SELECT UserName FROM Member WHERE ServerID = 's1'"), "새김");
    EXPECT_EQ(scalar(db_, "SELECT Position FROM GroupTbl WHERE GroupID = '0007'"), "4");
    EXPECT_EQ(scalar(db_, "SELECT GroupName FROM GroupTbl WHERE GroupID = '0001'"), "다시");
    // Deleting the member took its watch-list rows on this server only.
    EXPECT_EQ(count("Antenna"), "1");
}

TEST_F(ChartLoadTest, AConflictArisingBeforeLoadEndRollsEverythingBack) {
    ChartLoad load;
    load.begin(kSite);
    EXPECT_FALSE(load.stage(group(GROUP_ADD, "개발팀", "0002"), db_));
    EXPECT_FALSE(load.stage(member(MEMBER_ADD, "lee"), db_));
    // A second connection inserts lee after the load staged its own lee, so the conflict only
    // shows up when the load is committed.
    db::Database other(file());
    other.execute(
        "INSERT INTO Member (ServerID, SiteID, UserID, UserName) VALUES ('s1', 'acme', 'lee', "
        "'먼저')");
    // The failing commit also drops the staged group 0002, and the other program's row survives
    // with its name.
    EXPECT_TRUE(load.commit(db_));
    EXPECT_EQ(count("GroupTbl WHERE GroupID = '0002'"), "0");
    EXPECT_EQ(scalar(db_, "SELECT UserName FROM Member WHERE UserID = 'lee'"), "먼저");
}

TEST_F(ChartLoadTest, StatementsOutsideALoadApplyAtOnceAndLoadEndWithoutLoadFails) {
    // runAlone() applies one statement with no load open and gives the same false-on-success
    // answer.
    EXPECT_FALSE(ChartLoad::runAlone(group(GROUP_UPDATE, "총무팀", "0001", 5), db_));
    EXPECT_EQ(scalar(db_, "SELECT GroupName FROM GroupTbl WHERE GroupID = '0001'"), "총무팀");
    // Fails because kim already exists on s1.
    EXPECT_TRUE(ChartLoad::runAlone(member(MEMBER_ADD, "kim"), db_));
    ChartLoad load;
    // commit() on a load that was never begun reports failure.
    EXPECT_TRUE(load.commit(db_));
}

}  // namespace
}  // namespace orvane::hosting
