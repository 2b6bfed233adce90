// Chart loads through the channel against a running OrvaneServer with logged-in users: the
// server is told when a load begins, is committed or is dropped, and users log in and out
// while a load is open.
#include <gtest/gtest.h>

#include "ServedFixture.h"
#include "server/protocol/CommandTable.h"

namespace orvane::test {
namespace {

using namespace hosting;

// Adds two logged-in users, kim and lee, to ServedFixture's running server, so each test can watch
// what the server tells users while a chart load is open, committed or dropped.
class ChartLoadE2e : public ServedFixture {
  protected:
    void SetUp() override {
        ServedFixture::SetUp();
        // Created after ServedFixture::SetUp, since they need serverPort_; both logins must
        // succeed before a test body runs.
        kimClient_ = std::make_unique<TestClient>(serverPort_);
        leeClient_ = std::make_unique<TestClient>(serverPort_);
        ASSERT_TRUE(kim().loginOk("kim", "kim1234"));
        ASSERT_TRUE(lee().loginOk("lee", "lee1234"));
    }
    bool statement(HostingSession& s, std::uint8_t command, const std::string& body) {
        // The three member commands carry a member record and every other command a group record,
        // as GROUP_DELETE does below with an empty name.
        bool member = command == MEMBER_ADD || command == MEMBER_UPDATE || command == MEMBER_DELETE;
        return s.send(command, site_.siteID, site_.serverID, member ? BODY_MEMBER : BODY_GROUP,
                      body);
    }
    // Filters on site and user only, and returns the column as text, so tests compare against "1"
    // and "0".
    std::string online(const std::string& user) {
        return home_.scalar("SELECT bOnline FROM Member WHERE SiteID = '" + site_.siteID +
                            "' AND UserID = '" + user + "'");
    }

    TestClient& kim() { return *kimClient_; }
    TestClient& lee() { return *leeClient_; }

    std::unique_ptr<TestClient> kimClient_;
    std::unique_ptr<TestClient> leeClient_;
};

TEST_F(ChartLoadE2e, CommittedLoadReloadsTheServerWhileUsersLogInAndOut) {
    HostingSession s = session();
    ASSERT_TRUE(s.send(LOAD_BEGIN, site_.siteID, site_.serverID));
    // kim hears of the load as soon as LOAD_BEGIN arrives, before any statement.
    EXPECT_TRUE(kim().waitFor(protocol::GROUPLIST_LOADING));
    ASSERT_TRUE(statement(s, GROUP_ADD, HostingSession::groupBody("영업팀", "0003", 3)));
    ASSERT_TRUE(statement(s, MEMBER_ADD,
                          HostingSession::memberBody("jung", "정하늘", "jung1234", "0003", 5)));
    ASSERT_TRUE(statement(s, MEMBER_UPDATE,
                          HostingSession::memberBody("park", "박지훈", "park5678", "0001", 3)));
    // Staged statements draw no answer while the load is open.
    EXPECT_TRUE(s.nothingBeforeCheck());

    // The load is open: logins and logouts still write their rows.
    {
        TestClient choi(serverPort_);
        ASSERT_TRUE(choi.loginOk("choi", "choi1234"));
        EXPECT_TRUE(waitUntil([&] { return online("choi") == "1"; }));
    }
    // Leaving the scope destroys choi and closes its connection; the logout still writes bOnline,
    // though jung stays unwritten until LOAD_END.
    EXPECT_TRUE(waitUntil([&] { return online("choi") == "0"; }));
    EXPECT_EQ(count("Member", "UserID = 'jung'"), "0");

    std::optional<Packet> ok = s.ask(LOAD_END, site_.siteID, site_.serverID);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->command(), LOAD_OK);
    EXPECT_TRUE(kim().waitFor(protocol::GROUPLIST_UPDATE));
    EXPECT_TRUE(lee().waitFor(protocol::GROUPLIST_UPDATE));
    // One committed load raises the version from the seeded 7 to 8.
    EXPECT_EQ(groupVersion(), "8");
    // The new member and the new password are the server's now.
    TestClient jung(serverPort_);
    EXPECT_TRUE(jung.loginOk("jung", "jung1234"));
    TestClient park(serverPort_);
    // Logging in with the staged password shows that MEMBER_UPDATE replaced park's password.
    EXPECT_TRUE(park.loginOk("park", "park5678"));
}

TEST_F(ChartLoadE2e, AThirdStatementFailingAnswersOneLoadFailedAndChangesNothing) {
    HostingSession s = session();
    ASSERT_TRUE(s.send(LOAD_BEGIN, site_.siteID, site_.serverID));
    ASSERT_TRUE(statement(s, GROUP_ADD, HostingSession::groupBody("영업팀", "0003", 3)));
    ASSERT_TRUE(statement(s, MEMBER_ADD,
                          HostingSession::memberBody("jung", "정하늘", "jung1234", "0003", 5)));
    // kim exists already.
    ASSERT_TRUE(
        statement(s, MEMBER_ADD, HostingSession::memberBody("kim", "김둘", "x", "0003", 6)));
    // The failure is answered at once, before LOAD_END.
    std::optional<Packet> failed = s.next();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->command(), LOAD_FAILED);
    // Statements after a failure, and LOAD_END itself, draw no further answer.
    ASSERT_TRUE(statement(s, GROUP_DELETE, HostingSession::groupBody("", "0001", 0)));
    ASSERT_TRUE(s.send(LOAD_END, site_.siteID, site_.serverID));
    EXPECT_TRUE(s.nothingBeforeCheck());  // no second LOAD_FAILED, no LOAD_OK

    // Counts and version are as seeded, so neither the group nor jung, both staged before the
    // failure, survived.
    EXPECT_EQ(count("Member"), "4");
    EXPECT_EQ(count("GroupTbl"), "4");
    EXPECT_EQ(groupVersion(), "7");
    EXPECT_TRUE(kim().waitFor(protocol::CANCEL_UPDATEGROUPMAP));
    // The rest of kim's packets must hold no GROUPLIST_UPDATE, since nothing was committed.
    for (const ReceivedPacket& p : kim().drain()) {
        EXPECT_NE(p.header.command, protocol::GROUPLIST_UPDATE);
    }

    // Each load gets its own answer: a second failing load on the same connection is told
    // too, once, and so is a statement failing outside a load.
    ASSERT_TRUE(s.send(LOAD_BEGIN, site_.siteID, site_.serverID));
    // Group 0001 exists already (it is renamed below), so this load fails and gets exactly one
    // LOAD_FAILED.
    ASSERT_TRUE(statement(s, GROUP_ADD, HostingSession::groupBody("중복", "0001", 1)));
    ASSERT_TRUE(statement(s, GROUP_ADD, HostingSession::groupBody("중복", "0002", 2)));
    ASSERT_TRUE(s.send(LOAD_END, site_.siteID, site_.serverID));
    std::optional<Packet> second = s.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->command(), LOAD_FAILED);
    EXPECT_TRUE(s.nothingBeforeCheck());
    ASSERT_TRUE(statement(s, GROUP_ADD, HostingSession::groupBody("중복", "0001", 1)));
    std::optional<Packet> alone = s.next();
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->command(), LOAD_FAILED);
    // A statement outside a load takes effect at once.
    ASSERT_TRUE(statement(s, GROUP_UPDATE, HostingSession::groupBody("총무팀", "0001", 1)));
    EXPECT_TRUE(s.nothingBeforeCheck());
    EXPECT_EQ(home_.scalar("SELECT GroupName FROM GroupTbl WHERE SiteID = '" + site_.siteID +
                           "' AND GroupID = '0001'"),
              "총무팀");
}

TEST_F(ChartLoadE2e, ClosingWithALoadOpenChangesNothingAndTellsTheServer) {
    {
        HostingSession s = session();
        ASSERT_TRUE(s.send(LOAD_BEGIN, site_.siteID, site_.serverID));
        ASSERT_TRUE(statement(s, GROUP_ADD, HostingSession::groupBody("영업팀", "0003", 3)));
        ASSERT_TRUE(statement(s, MEMBER_DELETE, HostingSession::memberBody("lee", "", "", "", 0)));
        EXPECT_TRUE(s.nothingBeforeCheck());
        // Waiting here makes sure the server had announced the load before the session closes.
        EXPECT_TRUE(kim().waitFor(protocol::GROUPLIST_LOADING));
    }
    EXPECT_TRUE(kim().waitFor(protocol::CANCEL_UPDATEGROUPMAP));
    EXPECT_TRUE(lee().waitFor(protocol::CANCEL_UPDATEGROUPMAP));
    // lee's staged deletion was rolled back with the group: four members, four groups, version 7.
    EXPECT_EQ(count("Member"), "4");
    EXPECT_EQ(count("GroupTbl"), "4");
    EXPECT_EQ(groupVersion(), "7");
    EXPECT_TRUE(home_.waitForLog("The connection closed with a chart load open: rolled back"));
}

}  // namespace
}  // namespace orvane::test
