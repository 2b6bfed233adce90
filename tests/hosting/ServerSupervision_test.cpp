// Pellmar supervising a real OrvaneServer: started with its identity, found by its window,
// stopped by the exit message; the delayed stop with the users' notice.
#include <gtest/gtest.h>

#include <fstream>

#include "ServedFixture.h"
#include "common/CodePage.h"
#include "hosting/supervision/HostingTexts.h"
#include "server/protocol/CommandTable.h"

namespace orvane::test {
namespace {

using namespace hosting;

using ServerSupervision = ServedFixture;

// The fixture has already started the server, so this test begins with a live process: a positive
// pid and a run marker under the home's run folder, named from the site id and the server id.
TEST_F(ServerSupervision, AStartedServerIsFoundByItsWindowAndStoppedByTheExitMessage) {
    EXPECT_GT(serverPid_, 0);  // the machine's process ids fit the five-byte field
    EXPECT_TRUE(
        std::filesystem::exists(home_.home() / "run" / (site_.siteID + "_OrvaneServer(s1)")));
    HostingSession s = session();
    // CHECK_SERVERRUN gives the state through the command it answers with: START_SERVER while the
    // server runs, STOP_SERVER once it is gone.
    std::optional<Packet> running = s.ask(CHECK_SERVERRUN, site_.siteID, "s1");
    ASSERT_TRUE(running);
    EXPECT_EQ(running->command(), START_SERVER);
    EXPECT_EQ(running->header.siteID(), site_.siteID);
    // A second START_SERVER for a running server answers with the result pair 11, 5. A repeated
    // STOP_SERVER after the stop answers with 12, 6.
    EXPECT_EQ(resultOf(s.ask(START_SERVER, site_.siteID, "s1")), std::make_pair(11, 5));

    TestClient kim(serverPort_);
    ASSERT_TRUE(kim.loginOk("kim", "kim1234"));
    // A client logs in before the stop, so the test sees the stop close a live connection and not
    // only end the process.
    std::optional<Packet> stopped = s.ask(STOP_SERVER, site_.siteID, "s1");
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->command(), STOP_SERVER);
    EXPECT_TRUE(kim.waitClosed());
    // The process may take a while to exit after its clients are closed, hence the twenty-second
    // wait.
    EXPECT_TRUE(waitUntil([&] { return serverGone(); }, std::chrono::seconds(20)));
    // Stopping also resets the server's PID in ServerInfo to "0".
    EXPECT_EQ(home_.scalar("SELECT PID FROM ServerInfo WHERE SiteID = '" + site_.siteID + "'"),
              "0");
    std::optional<Packet> notRunning = s.ask(CHECK_SERVERRUN, site_.siteID, "s1");
    ASSERT_TRUE(notRunning);
    EXPECT_EQ(notRunning->command(), STOP_SERVER);
    EXPECT_EQ(resultOf(s.ask(STOP_SERVER, site_.siteID, "s1")), std::make_pair(12, 6));

    // START_SITESERVERS starts every open server of the site again.
    std::optional<Packet> echo = s.ask(START_SITESERVERS, site_.siteID, "");
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->command(), START_SITESERVERS);
    // The echo comes back before the restart finishes, so the test polls CHECK_SERVERRUN until it
    // reports START_SERVER again.
    EXPECT_TRUE(waitUntil([&] {
        std::optional<Packet> p = s.ask(CHECK_SERVERRUN, site_.siteID, "s1");
        return p && p->command() == START_SERVER;
    }));
}

TEST_F(ServerSupervision, DelayedStopTellsTheUsersThenStopsTheSite) {
    TestClient kim(serverPort_);
    ASSERT_TRUE(kim.loginOk("kim", "kim1234"));
    HostingSession s = session();
    // No minutes: the stop follows at once, after the notice.
    ASSERT_TRUE(s.send(STOP_SITESERVERS_LATER, site_.siteID, "", kNoBody, {}, "0"));
    std::optional<Packet> echo = s.next();
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->command(), STOP_SITESERVERS_LATER);
    // The notice file is kept in the legacy code page, so it is converted to UTF-8 before it is
    // compared with delayedStopNotice(0).
    std::string notice = CodePage::toUtf8(readFile(home_.home() / "Brel_AllMsg.txt"));
    EXPECT_EQ(notice, texts::delayedStopNotice(0));
    EXPECT_TRUE(kim.waitClosed());
    EXPECT_TRUE(waitUntil([&] { return serverGone(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(home_.waitForLog(texts::delayedStopPopup(0)));
}

TEST_F(ServerSupervision, NoticeReachesTheRunningServersUsers) {
    TestClient kim(serverPort_);
    ASSERT_TRUE(kim.loginOk("kim", "kim1234"));
    HostingSession s = session();
    ASSERT_TRUE(
        s.send(SEND_ALLMSG, site_.siteID, "", BODY_NOTICE, encodeNotice("점검 안내입니다")));
    EXPECT_TRUE(s.nothingBeforeCheck());  // SEND_ALLMSG has no answer
    // The notice reaches the connected client as REQUEST_PUBLICMSG. Only containment is checked,
    // so surrounding text is allowed.
    std::optional<ReceivedPacket> received = kim.waitFor(protocol::REQUEST_PUBLICMSG);
    ASSERT_TRUE(received);
    EXPECT_NE(received->textUtf8().find("점검 안내입니다"), std::string::npos);
}

}  // namespace
}  // namespace orvane::test
