// The notice board against the real server: writing with the right and as oneself, changing,
// deleting, fetching, the newest notice for the web gateway, and the list at login.
#include <gtest/gtest.h>

#include <regex>

#include "RelayFixture.h"

namespace orvane::test::relay {
namespace {

using Notice = RelayTest;

// This returns an empty string when the site has no notices, which is how the tests check that
// nothing was written or that everything was deleted.
std::string newestKey(E2eServer& server) {
    return server.scalar(
        "SELECT MAX(BoardItemID) FROM Notice WHERE SiteID='ambrel' AND ServerID='veltrasoft'");
}

TEST_F(Notice, WriteIsBroadcastWithTheKeyTheDatabaseAssigned) {
    // A leading field of 0 writes, 1 changes and 2 deletes. The key 999 sent by the client is not
    // kept: the broadcast carries the key the database assigned.
    ASSERT_TRUE(lee_->sendText(
        PUBLIC_MESSAGE, "|0|999|휴가 안내|lee|이서연|2001/07/31 09:05|다음 주 휴무입니다.|"));
    std::optional<ReceivedPacket> atKim = kim_->waitFor(PUBLIC_MESSAGE);
    ASSERT_TRUE(atKim);
    std::string key = newestKey(server_);
    ASSERT_FALSE(key.empty());
    ASSERT_NE(key, "999");
    const std::string expected =
        "|0|" + key + "|휴가 안내|lee|이서연|2001/07/31 09:05|다음 주 휴무입니다.|";
    EXPECT_EQ(atKim->textUtf8(), expected);
    EXPECT_TRUE(waitForText(*lee_, PUBLIC_MESSAGE, expected));  // the writer too
    EXPECT_TRUE(server_.waitForLog("lee이 공지사항작성"));

    // Fetching it by key echoes the second field first.
    ASSERT_TRUE(kim_->sendText(REQUEST_PUBLICMSG, "|" + key + "|e7|"));
    EXPECT_TRUE(
        waitForText(*kim_, REQUEST_PUBLICMSG,
                    "|e7|" + key + "|휴가 안내|lee|이서연|2001/07/31 09:05|다음 주 휴무입니다.|"));
    EXPECT_TRUE(server_.waitForLog(key + "키를 갖는 공지사항 요청"));
}

TEST_F(Notice, UserWithoutTheRightIsAnsweredLikeAFailureAndNothingIsBroadcast) {
    ASSERT_TRUE(lee_->sendText(PUBLIC_MESSAGE, "|0|0|원본|lee|이서연|2001/07/31 09:05|본문|"));
    ASSERT_TRUE(kim_->waitFor(PUBLIC_MESSAGE));
    std::string key = newestKey(server_);
    // untilProbe drains lee's queue, so the later check only sees packets that follow kim's
    // attempts.
    untilProbe(*lee_);

    struct Case {
        std::string text;
        std::string answer;
    };
    // kim lacks the right for each operation. Each attempt is answered with RECEIVE_ERRORCODE
    // "|22|op|", where op repeats the leading field (0, 1 or 2), and the title stays "원본".
    const Case cases[] = {
        {"|0|0|제목|kim|김민준|2001/07/31 10:00|본문|", "|22|0|"},
        {"|1|" + key + "|바꿈|kim|김민준|2001/07/31 10:00|본문|", "|22|1|"},
        {"|2|" + key + "|", "|22|2|"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(kim_->sendText(PUBLIC_MESSAGE, c.text));
        EXPECT_TRUE(waitForText(*kim_, RECEIVE_ERRORCODE, c.answer)) << c.text;
    }
    EXPECT_FALSE(holds(untilProbe(*lee_), PUBLIC_MESSAGE));
    EXPECT_EQ(server_.scalar("SELECT Title FROM Notice WHERE BoardItemID=" + key), "원본");
}

TEST_F(Notice, WriteInAnotherUsersNameIsIgnored) {
    // lee writes in kim's name. There is no broadcast, no error answer and no stored notice.
    ASSERT_TRUE(lee_->sendText(PUBLIC_MESSAGE, "|0|0|제목|kim|김민준|2001/07/31 10:00|본문|"));
    std::vector<ReceivedPacket> atLee = untilProbe(*lee_);
    EXPECT_FALSE(holds(atLee, PUBLIC_MESSAGE));
    EXPECT_FALSE(holds(atLee, RECEIVE_ERRORCODE));
    EXPECT_EQ(newestKey(server_), "");
}

TEST_F(Notice, ChangeAndDeleteAreBroadcastUnchangedAndMissingKeysFail) {
    ASSERT_TRUE(lee_->sendText(PUBLIC_MESSAGE, "|0|0|원본|lee|이서연|2001/07/31 09:05|본문|"));
    ASSERT_TRUE(kim_->waitFor(PUBLIC_MESSAGE));
    std::string key = newestKey(server_);

    const std::string change = "|1|" + key + "|고침|lee|이서연|2001/08/01 10:00|새 본문|";
    ASSERT_TRUE(lee_->sendText(PUBLIC_MESSAGE, change));
    EXPECT_TRUE(waitForText(*kim_, PUBLIC_MESSAGE, change));
    EXPECT_EQ(server_.scalar("SELECT Content FROM Notice WHERE BoardItemID=" + key), "새 본문");

    const std::string remove = "|2|" + key + "|";
    ASSERT_TRUE(lee_->sendText(PUBLIC_MESSAGE, remove));
    EXPECT_TRUE(waitForText(*kim_, PUBLIC_MESSAGE, remove));
    EXPECT_TRUE(server_.waitForLog("이 공지사항 삭제"));
    EXPECT_EQ(newestKey(server_), "");

    // Once the key is gone, deleting again answers "|22|2|", changing answers "|22|1|", and
    // fetching answers "|23|0|".
    ASSERT_TRUE(lee_->sendText(PUBLIC_MESSAGE, remove));
    EXPECT_TRUE(waitForText(*lee_, RECEIVE_ERRORCODE, "|22|2|"));
    ASSERT_TRUE(lee_->sendText(PUBLIC_MESSAGE, change));
    EXPECT_TRUE(waitForText(*lee_, RECEIVE_ERRORCODE, "|22|1|"));
    ASSERT_TRUE(kim_->sendText(REQUEST_PUBLICMSG, "|" + key + "|x|"));
    EXPECT_TRUE(waitForText(*kim_, RECEIVE_ERRORCODE, "|23|0|"));
}

TEST_F(Notice, LoginListsTheTwentyNewestAndTheWebGatewayGetsTheNewest) {
    for (int i = 1; i <= 25; ++i) {
        char date[32];
        // Notices 1 to 25 are dated 2001/07/01 to 2001/07/25, so each later notice is newer.
        std::snprintf(date, sizeof date, "2001/07/%02d 09:00", i);
        ASSERT_TRUE(lee_->sendText(
            PUBLIC_MESSAGE, "|0|0|공지" + std::to_string(i) + "|lee|이서연|" + date + "|본문|"));
        ASSERT_TRUE(lee_->waitFor(PUBLIC_MESSAGE));
    }
    auto choi = std::make_unique<TestClient>(server_.port());
    LoginRequest request;
    request.user = "choi";
    request.password = "choi1234";
    request.chartVersion = server_.organisation().groupVersion;
    std::vector<ReceivedPacket> sequence = choi->login(request);
    untilProbe(*choi);  // choi is logged in, so the broadcast below reaches it
    std::string list;
    for (const ReceivedPacket& p : sequence) {
        if (p.header.command == DOWN_PUBLICMSG) {
            list = p.textUtf8();
        }
    }
    // The login list begins with its count of 20, newest first, so notices 6 to 25 are listed and
    // 5 is not. The bars around "공지5" keep it from matching inside "공지25".
    ASSERT_EQ(list.rfind("|20|", 0), 0u) << list;
    EXPECT_NE(list.find("|공지25|lee|이서연|2001/07/25 09:00|"), std::string::npos);
    EXPECT_EQ(list.find("|공지5|"), std::string::npos);
    EXPECT_LT(list.find("공지25"), list.find("공지24"));

    // WEB_PUBLICMSG from kim makes the server broadcast the newest notice, which reaches choi as a
    // write with the stored key.
    ASSERT_TRUE(kim_->sendJust(WEB_PUBLICMSG));
    std::string key = newestKey(server_);
    EXPECT_TRUE(waitForText(*choi, PUBLIC_MESSAGE,
                            "|0|" + key + "|공지25|lee|이서연|2001/07/25 09:00|본문|"));
}

}  // namespace
}  // namespace orvane::test::relay
