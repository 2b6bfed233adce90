// Login, the initial download and the disconnect, against the real server process.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "UserSession.h"
#include "common/CodePage.h"
#include "common/Secrets.h"

namespace orvane::test {
namespace {

using namespace session;

// One server serves the whole suite; each test logs in members of its own, while watcher is shared
// across tests.
class Login : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // All members any test logs in must be listed here, since the server is started only once.
        SuiteServer::start(withMembers(
            {member("seqa"), member("seqb"), member("refuse"), member("taker"), member("same"),
             member("fire"), member("watcher"), member("noaddr"), member("web"), member("upper"),
             member("blank"), member("early"), member("fresh0"), member("fresh1"), member("fresh2"),
             member("fresh3"), member("fresh4")}));
    }
    static void TearDownTestSuite() { SuiteServer::stop(); }
    E2eServer& server() { return SuiteServer::get(); }

    // The password is the user ID plus "pw", e.g. "seqa" gives "seqapw"; the refusal test shows
    // the match is case-sensitive.
    LoginRequest request(const std::string& user) {
        LoginRequest r;
        r.user = user;
        r.password = user + "pw";
        return r;
    }
};

// Sends chart version "7", which this server does not re-send: the chart download is skipped and
// the rest of the download waits for SUCCESS_GROUPFORM.
TEST_F(Login, CachedChartWaitsForGroupFormThenDownloadsWithTheOnlineList) {
    TestClient c(server().port());
    LoginRequest r = request("seqa");
    r.chartVersion = "7";
    ASSERT_TRUE(c.sendText(GET_AUTHORIZATION, r.text()));
    std::vector<ReceivedPacket> first;
    // Exactly three packets come before the server stops to wait.
    for (int i = 0; i < 3; ++i) {
        auto p = c.next();
        ASSERT_TRUE(p);
        first.push_back(*p);
    }
    EXPECT_EQ(commandsOf(first), (std::vector<int>{STARTSERVICE, SERVERNAME, START_LOAD_GROUP}));
    EXPECT_EQ(first[1].textUtf8(), "|e|테스트서버|");
    // drain returning nothing shows the server holds the rest back.
    EXPECT_TRUE(c.drain().empty()) << "nothing before SUCCESS_GROUPFORM";

    // SUCCESS_GROUPFORM names the user and address as "|user|address|".
    ASSERT_TRUE(c.sendText(SUCCESS_GROUPFORM, "|seqa|127.0.0.1|"));
    std::vector<ReceivedPacket> rest;
    // Reads until ENDSERVICE closes the download.
    while (auto p = c.next()) {
        rest.push_back(*p);
        if (p->header.command == ENDSERVICE) {
            break;
        }
    }
    EXPECT_EQ(commandsOf(rest),
              (std::vector<int>{ONLINE_USERINFO_SMALL, SELF_INFO, SEND_ANTENNA, START_DOWNPUBLICMSG,
                                DOWN_PUBLICMSG, ENDSERVICE}));
    ASSERT_EQ(rest.size(), 6u);
    // The online list already contains seqa itself, with its email and phone number.
    EXPECT_NE(rest[0].textUtf8().find("2|seqa|1|127.0.0.1|0||0||seqa@example.com|010|"),
              std::string::npos)
        << rest[0].textUtf8();
    EXPECT_EQ(rest[1].textUtf8(), "|0|");
    EXPECT_EQ(rest[2].textUtf8(), "|테스트서버|");
    EXPECT_EQ(rest[4].textUtf8(), "|0|");
    EXPECT_TRUE(server().waitForLog("seqa 사용자의 조직도로딩이 완료되었습니다."));
    EXPECT_EQ(memberColumn(server(), "seqa", "bOnline"), "1");
}

// With the outdated version "6" the chart is sent at once as ADD_TEAM, with no START_LOAD_GROUP
// wait and no online list.
TEST_F(Login, OutdatedChartGetsTheChartAndTheDownloadWithoutOnlineList) {
    TestClient c(server().port());
    LoginRequest r = request("seqb");
    r.chartVersion = "6";
    std::vector<ReceivedPacket> seq = c.login(r);
    EXPECT_EQ(commandsOf(seq),
              (std::vector<int>{STARTSERVICE, SERVERNAME, ADD_TEAM, SELF_INFO, SEND_ANTENNA,
                                START_DOWNPUBLICMSG, DOWN_PUBLICMSG, ENDSERVICE}));
    ASSERT_GE(seq.size(), 3u);
    // rfind with position 0 tests a prefix: the chart text starts with the current version 7.
    EXPECT_EQ(seq[2].textUtf8().rfind("|7|1|00|테스트서버|", 0), 0u) << seq[2].textUtf8();
    // The download is over: a later SUCCESS_GROUPFORM is not served again.
    c.sendText(SUCCESS_GROUPFORM, "|seqb|127.0.0.1|");
    EXPECT_FALSE(holds(c.drain(), ENDSERVICE));
}

TEST_F(Login, RefusalsLeaveTheConnectionOpenForAnotherTry) {
    std::unique_ptr<TestClient> first = loggedIn(server(), "refuse", "10.0.0.1");
    // Error codes: 10 for an unknown user, 11 for a wrong password ("REFUSEpw" differs from
    // "refusepw" only in case), 12 for a user online elsewhere without take-over.
    struct Case {
        std::string user, password, address, expected, logLine;
    } cases[] = {
        {"nobody", "x", "10.0.0.2", "|27|10|", ""},
        {"refuse", "REFUSEpw", "10.0.0.2", "|27|11|", "비밀번호가 일치하지 않습니다."},
        {"refuse", "refusepw", "10.0.0.2", "|27|12|", "이미 접속된 사용자입니다."},
    };
    // All three tries share one connection, which shows a refusal leaves it open.
    TestClient c(server().port());
    for (const Case& k : cases) {
        LoginRequest r = request(k.user);
        r.password = k.password;
        r.address = k.address;
        std::vector<ReceivedPacket> seq = c.login(r);
        // A refusal is a single RECEIVE_ERRORCODE packet.
        ASSERT_EQ(seq.size(), 1u) << k.expected;
        EXPECT_EQ(seq[0].header.command, RECEIVE_ERRORCODE);
        EXPECT_EQ(seq[0].textUtf8(), k.expected);
        // The unknown user has no log line to check.
        if (!k.logLine.empty()) {
            EXPECT_TRUE(server().waitForLog(k.logLine));
        }
    }
    EXPECT_FALSE(holds(first->drain(), COMPULSORY_DISCONNECT))
        << "a refused login displaces nobody";
    LoginRequest again = request("refuse");
    again.address = "10.0.0.1";  // the stored address: a take-over without a word
    // From the address the server stored, the same connection now logs in fully without takeOver.
    EXPECT_EQ(c.login(again).back().header.command, ENDSERVICE);
}

TEST_F(Login, TakeOverDisplacesTheOlderLoginWhoseCloseLeavesTheUserOnline) {
    std::unique_ptr<TestClient> older = loggedIn(server(), "taker", "10.0.0.1");
    std::unique_ptr<TestClient> watcher = loggedIn(server(), "watcher");
    TestClient newer(server().port());
    LoginRequest r = request("taker");
    r.address = "10.0.0.2";
    r.takeOver = "1";
    EXPECT_EQ(newer.login(r).back().header.command, ENDSERVICE);
    EXPECT_TRUE(confirmLoggedIn(newer, "taker"));
    EXPECT_TRUE(older->waitFor(COMPULSORY_DISCONNECT));

    // Closing the displaced connection must not log taker out: bOnline stays 1 and IPAddr is the
    // newer address.
    ASSERT_TRUE(closeAndWait(server(), *older));
    EXPECT_EQ(memberColumn(server(), "taker", "bOnline"), "1");
    EXPECT_EQ(memberColumn(server(), "taker", "IPAddr"), "10.0.0.2");
    // The newer login is the one memos reach.
    std::string memo = "|x|watcher|w|taker|5|6|7|2024/01/02 03:04|9|hi|11|12|";
    watcher->sendText(MEMO_COMMAND, memo);
    auto got = newer.waitFor(MEMO_COMMAND);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->textUtf8(), memo);
    // The older close also sends no CHANGE_OFFSTATE for taker.
    EXPECT_FALSE(holds(watcher->drain(), CHANGE_OFFSTATE, "taker"));
    // The newer connection's own close does take the user offline.
    ASSERT_TRUE(closeAndWait(server(), newer));
    EXPECT_TRUE(wentOffline(server(), "taker"));
    EXPECT_TRUE(waitForText(*watcher, CHANGE_OFFSTATE, "taker"));
}

TEST_F(Login, SecondLoginFromTheStoredAddressNeedsNoTakeOverAndDisplacesSilently) {
    std::unique_ptr<TestClient> older = loggedIn(server(), "same", "127.0.0.1");
    std::unique_ptr<TestClient> newer = loggedIn(server(), "same", "127.0.0.1");
    // Same user from the same address: the older client gets no COMPULSORY_DISCONNECT, and its
    // close leaves the user online.
    EXPECT_FALSE(holds(older->drain(), COMPULSORY_DISCONNECT));
    ASSERT_TRUE(closeAndWait(server(), *older));
    EXPECT_EQ(memberColumn(server(), "same", "bOnline"), "1");
}

TEST_F(Login, OnStateCarriesTheFirewallFlagAndCloseBroadcastsOffState) {
    std::unique_ptr<TestClient> watcher = loggedIn(server(), "watcher");
    struct Case {
        std::string address, firewall, proxy, expected;
    } cases[] = {
        // The peer is 127.0.0.1: a different reported address means address translation.
        {"10.9.8.7", "0", "", "|fire|10.9.8.7|1||"},
        {"127.0.0.1", "0", "proxy:8080", "|fire|127.0.0.1|0|proxy:8080|"},
        {"127.0.0.1", "1", "", "|fire|127.0.0.1|1||"},
    };
    // Each case uses a fresh connection and closes it before the next, so the user is offline
    // again at each start.
    for (const Case& k : cases) {
        TestClient c(server().port());
        LoginRequest r = request("fire");
        r.address = k.address;
        r.firewall = k.firewall;
        r.proxy = k.proxy;
        r.takeOver = "1";
        ASSERT_EQ(c.login(r).back().header.command, ENDSERVICE);
        auto on = watcher->waitFor(CHANGE_ONSTATE);
        // Skips CHANGE_ONSTATE packets about other users, which the shared watcher may also
        // receive.
        while (on && on->textUtf8().rfind("|fire|", 0) != 0) {
            on = watcher->waitFor(CHANGE_ONSTATE);
        }
        ASSERT_TRUE(on);
        // The ON state text is "|user|address|firewall flag|proxy|".
        EXPECT_EQ(on->textUtf8(), k.expected);
        ASSERT_TRUE(closeAndWait(server(), c));
        auto off = waitForText(*watcher, CHANGE_OFFSTATE, "fire");
        ASSERT_TRUE(off);
        // The OFF state carries the bare user ID.
        EXPECT_EQ(wireText(*off), "fire") << "the bare user ID";
        EXPECT_TRUE(wentOffline(server(), "fire"));
        // After close bUseFirewall is back to 0, even after cases that set the flag.
        EXPECT_EQ(memberColumn(server(), "fire", "bUseFirewall"), "0");
    }
}

// Others learn of a login only once the newcomer is online: a memo sent the moment the
// announcement arrives is delivered at once (the window is short: a few logins try it), and
// the newcomer is not told of itself.
TEST_F(Login, AMemoSentOnTheAnnouncementIsDeliveredLive) {
    std::unique_ptr<TestClient> watcher = loggedIn(server(), "watcher");
    // Five logins in a row, since one try may miss the short window between announcement and memo.
    for (int i = 0; i < 5; ++i) {
        std::string user = "fresh" + std::to_string(i);
        TestClient c(server().port());
        ASSERT_EQ(c.login(request(user)).back().header.command, ENDSERVICE);
        // Waits for the announcement of this user, then sends the memo at once.
        ASSERT_TRUE(waitForText(*watcher, CHANGE_ONSTATE, "|" + user + "|127.0.0.1|0||"));
        watcher->sendText(MEMO_COMMAND, "|x|watcher|w|" + user + "|5|6|7|d|9|hi|11|12|");
        std::vector<ReceivedPacket> got = c.drain();
        // The newcomer must not be announced to itself.
        EXPECT_FALSE(holds(got, CHANGE_ONSTATE)) << "told of its own login";
        EXPECT_TRUE(holds(got, MEMO_COMMAND)) << user;
        // No stored memo: it was delivered live, not left for later.
        EXPECT_EQ(leftMemoCount(server(), user), "0");
    }
}

TEST_F(Login, EmptyReportedAddressNeverReachesTheLoggedInState) {
    std::unique_ptr<TestClient> watcher = loggedIn(server(), "watcher");
    TestClient c(server().port());
    LoginRequest r = request("noaddr");
    // An empty reported address still completes the download to ENDSERVICE.
    r.address = "";
    ASSERT_EQ(c.login(r).back().header.command, ENDSERVICE);
    // Not findable: a memo to it is stored, not delivered.
    watcher->sendText(MEMO_COMMAND, "|x|watcher|w|noaddr|5|6|7|d|9|hi|11|12|");
    // A memo to noaddr is stored, so leftMemoCount becomes "1".
    EXPECT_TRUE(waitUntil([&] { return leftMemoCount(server(), "noaddr") == "1"; }));
    // Its close still logs the user out: it authenticated the user.
    ASSERT_TRUE(closeAndWait(server(), c));
    EXPECT_TRUE(wentOffline(server(), "noaddr"));
}

TEST_F(Login, GroupFormIsServedOnlyAfterThisConnectionsStartLoadGroup) {
    TestClient stranger(server().port());
    // A connection that never logged in gets nothing back for SUCCESS_GROUPFORM.
    stranger.sendText(SUCCESS_GROUPFORM, "|early|127.0.0.1|");
    EXPECT_TRUE(stranger.drain().empty());

    TestClient c(server().port());
    LoginRequest r = request("early");
    r.chartVersion = "7";
    ASSERT_TRUE(c.sendText(GET_AUTHORIZATION, r.text()));
    ASSERT_TRUE(c.waitFor(START_LOAD_GROUP));
    // A SUCCESS_GROUPFORM naming another user than the one authenticated is ignored, with no reply
    // and no completion line in the log.
    c.sendText(SUCCESS_GROUPFORM, "|other|127.0.0.1|");  // not the user it authenticated
    EXPECT_TRUE(c.drain().empty());
    EXPECT_EQ(countOf(server().logText(), "early 사용자의 조직도로딩이 완료되었습니다."), 0u);
    // The form naming the authenticated user finishes the download with ENDSERVICE.
    c.sendText(SUCCESS_GROUPFORM, "|early|127.0.0.1|");
    EXPECT_TRUE(c.waitFor(ENDSERVICE));
    EXPECT_EQ(countOf(server().logText(), "other 사용자의 조직도로딩이 완료되었습니다."), 0u);
}

TEST_F(Login, WebLoginIsAllowedForTheLoggedInUser) {
    std::unique_ptr<TestClient> c = loggedIn(server(), "web");
    // WEBLOGIN from a logged-in user is answered with DIRECT_WEBLOGIN and sets bWebLogin to 1.
    ASSERT_TRUE(c->sendJust(WEBLOGIN));
    EXPECT_TRUE(c->waitFor(DIRECT_WEBLOGIN));
    EXPECT_EQ(memberColumn(server(), "web", "bWebLogin"), "1");
}

TEST_F(Login, UserIdsAreMatchedWithoutRegardToCase) {
    TestClient c(server().port());
    // Logging in as "UPPER" finds member "upper"; a memo addressed to "Upper" reaches it too.
    LoginRequest r = request("UPPER");
    r.password = "upperpw";
    ASSERT_EQ(c.login(r).back().header.command, ENDSERVICE);
    EXPECT_TRUE(confirmLoggedIn(c, "upper"));
    std::unique_ptr<TestClient> watcher = loggedIn(server(), "watcher");
    watcher->sendText(MEMO_COMMAND, "|x|watcher|w|Upper|5|6|7|d|9|hi|11|12|");
    EXPECT_TRUE(c.waitFor(MEMO_COMMAND));
}

TEST_F(Login, MemberThatCannotBeReadKeepsItsProfileAtCloseAndIsRefusedLogin) {
    std::unique_ptr<TestClient> watcher = loggedIn(server(), "watcher");
    // blank is logged in before its stored password is replaced.
    std::unique_ptr<TestClient> c = loggedIn(server(), "blank");
    // A password sealed under another key cannot be opened by the server: its read fails.
    std::string foreign;
    {
        // A separate config home means Secrets::seal uses a key the server does not hold.
        TempFolder otherConfig;
        ScopedEnv env("XDG_CONFIG_HOME", otherConfig.path().string());
        // value() takes the sealed text out of seal's result.
        foreign = Secrets::seal("blankpw").value();
    }
    server().scalar("UPDATE Member SET Passwd='" + foreign +
                    "' WHERE SiteID='ambrel' AND ServerID='veltrasoft' AND UserID='blank'");
    // Even with the member unreadable, closing still announces OFF state, and Email and UserName
    // keep their stored values.
    ASSERT_TRUE(closeAndWait(server(), *c));
    EXPECT_TRUE(waitForText(*watcher, CHANGE_OFFSTATE, "blank"));
    EXPECT_EQ(memberColumn(server(), "blank", "Email"), "blank@example.com");
    EXPECT_EQ(memberColumn(server(), "blank", "UserName"), "blank이름");
    // The same failed read refuses a login with 15.
    TestClient again(server().port());
    std::vector<ReceivedPacket> seq = again.login(request("blank"));
    ASSERT_EQ(seq.size(), 1u);
    // The failed read refuses a new login with error code 15.
    EXPECT_EQ(seq[0].textUtf8(), "|27|15|");
}

}  // namespace
}  // namespace orvane::test
