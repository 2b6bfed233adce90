// Watch lists, the operator message, the update-content file and the chart-editing
// notifications, against the real server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "ProgramRun.h"
#include "RelayFixture.h"
#include "common/CodePage.h"
#include "common/db/Database.h"

namespace orvane::test::relay {
namespace {

using Admin = RelayTest;

// Writes the text as CP949 bytes, the form the server reads these files in, and creates the parent
// folders first.
void writeWireFile(const std::filesystem::path& path, const std::string& utf8) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << CodePage::toWire(utf8);
}

// Counts one user's rows for the fixture's site and server. The count comes back as text, so
// callers compare it with strings such as "2".
std::string listRows(E2eServer& server, const std::string& table, const std::string& owner) {
    return server.scalar("SELECT COUNT(*) FROM " + table +
                         " WHERE SiteID='ambrel' AND ServerID='veltrasoft' AND UserID='" + owner +
                         "'");
}

TEST_F(Admin, WatchAndBlockListsAreAnsweredWithTheirOwnCodes) {
    // List type 2 with two ids is answered with code 3 and fills Blacklist; type 1 with one id is
    // answered with code 1 and fills Antenna.
    ASSERT_TRUE(kim_->sendText(CHANGE_ANTENNA, "|kim|2|;lee;park|0|"));
    EXPECT_TRUE(waitForText(*kim_, RECEIVE_ERRORCODE, "|66|3|"));
    ASSERT_TRUE(kim_->sendText(CHANGE_ANTENNA, "|kim|1|;choi|1|"));
    EXPECT_TRUE(waitForText(*kim_, RECEIVE_ERRORCODE, "|66|1|"));
    EXPECT_EQ(listRows(server_, "Blacklist", "kim"), "2");
    EXPECT_EQ(listRows(server_, "Antenna", "kim"), "1");

    // INIT_ANTENNA clears one list at a time: type 0 empties Blacklist only (answer code 3), and
    // type 1 then empties Antenna (answer code 1).
    ASSERT_TRUE(kim_->sendText(INIT_ANTENNA, "|kim|0|"));
    EXPECT_TRUE(waitForText(*kim_, RECEIVE_ERRORCODE, "|67|3|"));
    EXPECT_EQ(listRows(server_, "Blacklist", "kim"), "0");
    EXPECT_EQ(listRows(server_, "Antenna", "kim"), "1");
    EXPECT_TRUE(server_.waitForLog("kim의 안테나 DB초기화"));
    ASSERT_TRUE(kim_->sendText(INIT_ANTENNA, "|kim|1|"));
    EXPECT_TRUE(waitForText(*kim_, RECEIVE_ERRORCODE, "|67|1|"));
    EXPECT_EQ(listRows(server_, "Antenna", "kim"), "0");
}

TEST_F(Admin, ListsOfAnotherUserAreLeftAlone) {
    ASSERT_TRUE(lee_->sendText(CHANGE_ANTENNA, "|lee|1|;kim|1|"));
    ASSERT_TRUE(waitForText(*lee_, RECEIVE_ERRORCODE, "|66|1|"));
    // kim sends requests that name lee. Neither gets an answer, and lee's single Antenna row
    // stays.
    ASSERT_TRUE(kim_->sendText(INIT_ANTENNA, "|lee|1|"));
    ASSERT_TRUE(kim_->sendText(CHANGE_ANTENNA, "|lee|1|;park|1|"));
    EXPECT_FALSE(holds(untilProbe(*kim_), RECEIVE_ERRORCODE));
    EXPECT_EQ(listRows(server_, "Antenna", "lee"), "1");
}

TEST_F(Admin, OperatorMessageIsBroadcastWithItsDateAndAnEmptyFileStillCounts) {
    // Without the file nothing happens.
    ASSERT_TRUE(kim_->sendJust(MASTER_ALLMSG));
    // With no message file there is no broadcast.
    EXPECT_FALSE(holds(untilProbe(*kim_), REQUEST_PUBLICMSG));

    // An empty file still counts: everyone receives the broadcast and the message part is empty.
    writeWireFile(server_.home() / "Brel_AllMsg.txt", "");
    ASSERT_TRUE(kim_->sendJust(MASTER_ALLMSG));
    // Group 1 captures the weekday after the date, and group 2 captures the message text that
    // follows it.
    const std::regex form(
        "\\|2\\|1\\|앰브렐 운영진에서 알려드립니다\\.\\|ambrel\\|운영자\\|"
        "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2} \\((Sun|Mon|Tue|Wed|Thu|Fri|Sat)\\)\\|(.*)\\|");
    for (TestClient* c : {kim_.get(), lee_.get(), park_.get()}) {
        std::optional<ReceivedPacket> p = c->waitFor(REQUEST_PUBLICMSG);
        ASSERT_TRUE(p);
        std::smatch m;
        std::string text = p->textUtf8();
        ASSERT_TRUE(std::regex_match(text, m, form)) << text;
        EXPECT_EQ(m[2].str(), "");
    }

    writeWireFile(server_.home() / "Brel_AllMsg.txt", "오늘 18시에 서버 점검이 있습니다.");
    ASSERT_TRUE(lee_->sendJust(MASTER_ALLMSG));
    std::optional<ReceivedPacket> p = park_->waitFor(REQUEST_PUBLICMSG);
    ASSERT_TRUE(p);
    std::smatch m;
    std::string text = p->textUtf8();
    ASSERT_TRUE(std::regex_match(text, m, form)) << text;
    EXPECT_EQ(m[2].str(), "오늘 18시에 서버 점검이 있습니다.");
}

TEST_F(Admin, UpdateContentIsSentWithTheSiteOnlyWhenTheFileExists) {
    ASSERT_TRUE(kim_->sendJust(REQUEST_UPDATECONTENT));
    EXPECT_FALSE(holds(untilProbe(*kim_), ACK_UPDATECONTENT));

    // The file's content is sent back after the site name "ambrel".
    writeWireFile(server_.home() / "patch" / "patch.txt", "버전 2.1|새 기능");
    ASSERT_TRUE(kim_->sendJust(REQUEST_UPDATECONTENT));
    EXPECT_TRUE(waitForText(*kim_, ACK_UPDATECONTENT, "|ambrel|버전 2.1|새 기능|"));
}

TEST_F(Admin, ChartEditingNotificationsReachEveryClient) {
    // The sender also receives its own notification, as the loop checks for every client, lee
    // included.
    ASSERT_TRUE(lee_->sendJust(GROUPLIST_LOADING));
    for (TestClient* c : {kim_.get(), lee_.get(), park_.get()}) {
        EXPECT_TRUE(c->waitFor(GROUPLIST_LOADING));
    }
    ASSERT_TRUE(lee_->sendJust(CANCEL_UPDATEGROUPMAP));
    for (TestClient* c : {kim_.get(), lee_.get(), park_.get()}) {
        EXPECT_TRUE(c->waitFor(CANCEL_UPDATEGROUPMAP));
    }
}

// Each of these requests reaches every user: one connection gets at most [Network]
// BroadcastsPerMinute (10) of them a minute, the first one over is logged, other connections
// and the server's own requests still go through.
TEST_F(Admin, OneConnectionCannotFloodEveryoneWithBroadcasts) {
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(lee_->sendJust(GROUPLIST_LOADING));
        ASSERT_TRUE(lee_->sendJust(CANCEL_UPDATEGROUPMAP));
    }
    // Waits until all 16 of lee's requests are handled before kim's packets are counted.
    untilProbe(*lee_);  // every request of lee's is handled
    std::vector<ReceivedPacket> atKim = untilProbe(*kim_);
    std::vector<int> codes = commandsOf(atKim);
    // 5 of each kind, 10 in all, matches the limit of 10 a minute. The 6 extra requests of each
    // kind are dropped and only the first of them is logged.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), GROUPLIST_LOADING), 5);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CANCEL_UPDATEGROUPMAP), 5);
    EXPECT_TRUE(server_.waitForLog("BroadcastsPerMinute"));
    EXPECT_EQ(countOf(server_.logText(), "BroadcastsPerMinute"), 1u);

    untilProbe(*park_);
    // kim's connection has its own allowance, so its broadcast still reaches park.
    ASSERT_TRUE(kim_->sendJust(GROUPLIST_LOADING));
    EXPECT_TRUE(park_->waitFor(GROUPLIST_LOADING));
    // A request posted by the server's own tool is not charged to lee's limit, so park still
    // receives it.
    ProgramResult posted = post(
        server_.home(), {"--send", "ambrel_OrvaneServer(veltrasoft)", "ASP_SERVER_DBWRITEFAIL"});
    ASSERT_EQ(posted.exitCode, 0) << posted.output;
    EXPECT_TRUE(park_->waitFor(CANCEL_UPDATEGROUPMAP));
}

TEST_F(Admin, ClientReloadBringsTheNewChartAndItsVersionToEveryone) {
    {
        // Changes the database directly, behind the running server, so only a reload can show the
        // new team and version 8.
        db::Database db(server_.database());
        db.execute(
            "INSERT INTO GroupTbl (SiteID, ServerID, GroupID, GroupName, Position) VALUES "
            "('ambrel', 'veltrasoft', '0003', '영업팀', 3)");
        db.execute(
            "UPDATE ServerInfo SET GroupVersion = '8' WHERE SiteID = 'ambrel' AND "
            "ServerID = 'veltrasoft'");
    }
    ASSERT_TRUE(kim_->sendJust(GROUPLIST_UPDATE));
    for (TestClient* c : {kim_.get(), lee_.get(), park_.get()}) {
        EXPECT_TRUE(c->waitFor(GROUPLIST_UPDATE));
    }
    ASSERT_TRUE(park_->sendJust(REQUEST_NEW_GROUPLIST));
    std::optional<ReceivedPacket> chart = park_->waitFor(ADD_TEAM);
    ASSERT_TRUE(chart);
    std::string text = chart->textUtf8();
    // rfind with position 0 tests for a prefix: the chart text must start with the new group
    // version "|8|".
    EXPECT_EQ(text.rfind("|8|", 0), 0u) << text;
    EXPECT_NE(text.find("|0003|영업팀|"), std::string::npos);
    // Presence survives the reload: it comes back from the member rows.
    EXPECT_TRUE(std::regex_search(text, std::regex("2\\|kim\\|김민준\\|[^|]*\\|[01]\\|1\\|")))
        << text;
}

TEST_F(Admin, FailedReloadLogsAndEndsTheServer) {
    {
        db::Database db(server_.database());
        // After this row is added, the reload must fail: the server logs the failure, closes kim's
        // connection and exits.
        db.execute(
            "INSERT INTO GroupTbl (SiteID, ServerID, GroupID, GroupName, Position) VALUES "
            "('ambrel', 'veltrasoft', '0901', '고아팀', 1)");
    }
    ASSERT_TRUE(kim_->sendJust(GROUPLIST_UPDATE));
    EXPECT_TRUE(server_.waitForLog("조직도 메모리 로딩에 실패하여 종료합니다."));
    EXPECT_TRUE(kim_->waitClosed());
    EXPECT_TRUE(server_.process().waitExit().has_value());
}

}  // namespace
}  // namespace orvane::test::relay
