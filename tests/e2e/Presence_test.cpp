// Away state, profiles and the chart on request, against the real server process.
#include <gtest/gtest.h>

#include "UserSession.h"

namespace orvane::test {
namespace {

using namespace session;

class Presence : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // plee and pghost are seeded with explicit codes. pghost is the member that the last test
        // treats as having no chart entry.
        SuiteServer::start(withMembers({member("pkim"), member("plee", "0002"), member("pname"),
                                        member("pghost", "0099"), member("pview")}));
    }
    static void TearDownTestSuite() { SuiteServer::stop(); }
    E2eServer& server() { return SuiteServer::get(); }

    // The chart as a client asks for it anew.
    static std::string chartText(TestClient& c) {
        // The fresh chart comes back as ADD_TEAM. If nothing arrives, this returns an empty
        // string, so the checks on the chart fail.
        c.sendJust(REQUEST_NEW_GROUPLIST);
        auto chart = c.waitFor(ADD_TEAM);
        return chart ? chart->textUtf8() : std::string();
    }
};

TEST_F(Presence, AwayStateIsBroadcastAsSentAndKeptInTheChartOnlyWhileSet) {
    std::unique_ptr<TestClient> kim = loggedIn(server(), "pkim");
    std::unique_ptr<TestClient> lee = loggedIn(server(), "plee");
    struct Case {
        std::string text, employeeLine;
    } cases[] = {
        {"|pkim|0001|회의중|1|", "2|pkim|pkim이름|127.0.0.1|0|1|1|회의중|0||pkim@example.com|010|"},
        // A cleared flag clears the text in the chart, while the broadcast keeps it.
        {"|pkim|0001|바쁨|0|", "2|pkim|pkim이름|127.0.0.1|0|1|0||0||pkim@example.com|010|"},
    };
    for (const Case& k : cases) {
        kim->sendText(CHANGE_USERSTATE, k.text);
        EXPECT_TRUE(waitForText(*lee, CHANGE_USERSTATE, k.text));
        EXPECT_TRUE(waitForText(*kim, CHANGE_USERSTATE, k.text)) << "the sender too";
        std::string chart = chartText(*lee);
        EXPECT_EQ(chart.rfind("|7|1|00|테스트서버|", 0), 0u) << chart;
        EXPECT_NE(chart.find(k.employeeLine), std::string::npos) << chart;
    }
    EXPECT_TRUE(server().waitForLog("pkim의 수신상태변경", 2));

    // Another user's state cannot be set.
    lee->sendText(CHANGE_USERSTATE, "|pkim|0001|forged|1|");
    lee->sendText(CHANGE_USERSTATE, "|plee|0002||0|");
    auto next = kim->waitFor(CHANGE_USERSTATE);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->textUtf8(), "|plee|0002||0|");
}

TEST_F(Presence, ProfileCarriesThePasswordOnlyForOneself) {
    std::unique_ptr<TestClient> c = loggedIn(server(), "pview");
    // The password field holds the member's password only when the requester is asking about
    // themselves. In another member's profile it is empty.
    const std::string own = "|pview|pviewpw|pview이름||pview@example.com|0||0|0|0|0||010|1|";
    const std::string other = "|pkim||pkim이름||pkim@example.com|0||0|0|0|0||010|1|";
    struct Case {
        std::uint8_t code;
        std::string user, expected;
    } cases[] = {
        {REQUEST_USERINFO, "pview", own},
        {REQUEST_VIEWUSERINFO, "pview", own},
        {REQUEST_USERINFO, "pkim", other},
        {REQUEST_VIEWUSERINFO, "pkim", other},
    };
    for (const Case& k : cases) {
        // "nobody" is sent first. Because it is never answered, the reply that waitFor returns
        // belongs to k.user.
        c->sendText(k.code, "nobody");  // no such member: not answered
        c->sendText(k.code, k.user);
        auto reply = c->waitFor(k.code);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->textUtf8(), k.expected) << int(k.code);
    }
}

TEST_F(Presence, ChangedProfileIsStoredBroadcastToEveryoneAndAnsweredToTheChanger) {
    std::unique_ptr<TestClient> name = loggedIn(server(), "pname");
    std::unique_ptr<TestClient> lee = loggedIn(server(), "plee");
    name->sendText(CHANGED_USERINFO,
                   "|pname|newpw|새이름|1|new@example.com|010-9|02-1|서울|1990|3|15|1|소개|0|");
    // The broadcast keeps only the id, name, a number field, email and mobile. The changer also
    // gets RECEIVE_ERRORCODE "|46|1|".
    const std::string broadcast = "|pname|새이름|1|new@example.com|010-9|";
    EXPECT_TRUE(waitForText(*lee, CHANGED_USERINFO, broadcast));
    EXPECT_TRUE(waitForText(*name, CHANGED_USERINFO, broadcast));
    EXPECT_TRUE(waitForText(*name, RECEIVE_ERRORCODE, "|46|1|"));
    name->sendText(REQUEST_USERINFO, "pname");
    auto profile = name->waitFor(REQUEST_USERINFO);
    ASSERT_TRUE(profile);
    // The stored profile comes back in another field order, with the new password included.
    EXPECT_EQ(profile->textUtf8(),
              "|pname|newpw|새이름|소개|new@example.com|1|서울|1990|3|15|1|02-1|010-9|0|");

    // Not a number: 0. An empty name keeps the stored one, in the chart and the broadcast.
    name->sendText(CHANGED_USERINFO, "|pname||||e2||||x|x|x|0||1|");
    // The fields "x" are stored as 0. The empty name keeps 새이름 in the broadcast and in the chart.
    EXPECT_TRUE(waitForText(*lee, CHANGED_USERINFO, "|pname|새이름|0|e2||"));
    EXPECT_TRUE(waitForText(*name, RECEIVE_ERRORCODE, "|46|1|"));
    name->sendText(REQUEST_USERINFO, "pname");
    profile = name->waitFor(REQUEST_USERINFO);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->textUtf8(), "|pname|newpw|새이름||e2|0||0|0|0|0|||1|");
    EXPECT_NE(chartText(*lee).find("2|pname|새이름|"), std::string::npos);
}

TEST_F(Presence, ChangedProfileOfAnotherUserIsIgnored) {
    std::unique_ptr<TestClient> lee = loggedIn(server(), "plee");
    // The change for pkim is ignored. The first CHANGED_USERINFO that lee receives is lee's own,
    // and pkim's stored name is unchanged.
    lee->sendText(CHANGED_USERINFO, "|pkim||해커|0|x@x|||||||||1|");
    lee->sendText(CHANGED_USERINFO, "|plee||plee이름|0|plee@example.com|010|||||||||1|");
    auto reply = lee->waitFor(CHANGED_USERINFO);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->textUtf8(), "|plee|plee이름|0|plee@example.com|010|");
    EXPECT_EQ(memberColumn(server(), "pkim", "UserName"), "pkim이름");
}

TEST_F(Presence, ChangedProfileWithoutChartEntryIsStoredButAnsweredZero) {
    std::unique_ptr<TestClient> ghost = loggedIn(server(), "pghost");
    ghost->sendText(CHANGED_USERINFO, "|pghost||유령|0|ghost@new|||||||||1|");
    // With no chart entry, the change is still stored but answered "|46|0|", and no broadcast of
    // it reaches the changer.
    EXPECT_TRUE(waitForText(*ghost, RECEIVE_ERRORCODE, "|46|0|"));
    EXPECT_EQ(memberColumn(server(), "pghost", "Email"), "ghost@new");
    EXPECT_FALSE(holds(ghost->drain(), CHANGED_USERINFO, "|pghost|유령|0|ghost@new||"));
}

}  // namespace
}  // namespace orvane::test
