// Memos and left memos, against the real server process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "UserSession.h"
#include "common/CodePage.h"
#include "server/protocol/Messages.h"

namespace orvane::test {
namespace {

using namespace session;

class Memo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Thirteen members are seeded once for the whole suite, and every test shares this server
        // and its database, so a name used by two tests (mto, mpark, mlee) carries over whatever
        // an earlier test left behind.
        SuiteServer::start(withMembers(
            {member("mfrom"), member("mto"), member("mlater"), member("msend"), member("mkim"),
             member("mlee"), member("mpark"), member("moff"), member("mforge"), member("mburst"),
             member("mone"), member("mtwo"), member("mgone")}));
    }
    static void TearDownTestSuite() { SuiteServer::stop(); }
    E2eServer& server() { return SuiteServer::get(); }

    // Sends a marker memo and tells whether it is the next MEMO_COMMAND the client gets:
    // nothing else was on its way to it before.
    static bool nextMemoIsMarker(TestClient& from, TestClient& to, const std::string& sender,
                                 const std::string& recipient) {
        // The marker is the only memo whose content field is "marker". Memos to one client arrive
        // in the order sent, so if an earlier memo or a stray duplicate were still on its way,
        // waitFor would return that one first and the comparison would fail.
        std::string marker = "|m|" + sender + "|n|" + recipient + "|5|6|7|d|9|marker|11|12|";
        from.sendText(MEMO_COMMAND, marker);
        auto got = to.waitFor(MEMO_COMMAND);
        return got && got->textUtf8() == marker;
    }
};

TEST_F(Memo, MemoToALoggedInUserArrivesByteForByteAndIsNotStored) {
    std::unique_ptr<TestClient> from = loggedIn(server(), "mfrom");
    std::unique_ptr<TestClient> to = loggedIn(server(), "mto");
    // The text is converted to its wire bytes once and sent raw. The comparison below is then
    // between the exact bytes sent and the exact bytes relayed, with no re-encoding on either
    // side.
    std::string wire = CodePage::toWire(
        "|a|mfrom|보내는이|mto|5|6|7|2024/05/06 07:08|9|안녕하세요; 반갑습니다|11|12|");
    ASSERT_TRUE(from->raw().sendWireText(MEMO_COMMAND, wire));
    auto got = to->waitFor(MEMO_COMMAND);
    ASSERT_TRUE(got);
    EXPECT_EQ(wireText(*got), wire);
    EXPECT_EQ(got->header.kind, 22);
    // A memo handed to an online recipient leaves no row behind.
    EXPECT_EQ(leftMemoCount(server(), "mto"), "0");
}

TEST_F(Memo, MemoToAnOfflineUserIsDeliveredAtTheNextLoginOnly) {
    std::unique_ptr<TestClient> from = loggedIn(server(), "msend");
    from->sendText(MEMO_COMMAND, "|a|msend|보내는이|mlater|5|6|7|2024/05/06 07:08|9|내용|11|12|");
    // Sending does not wait for the server, so this polls until the stored row for the offline
    // recipient shows up.
    ASSERT_TRUE(waitUntil([&] { return leftMemoCount(server(), "mlater") == "1"; }));

    TestClient first(server().port());
    LoginRequest r;
    r.user = "mlater";
    r.password = "mlaterpw";
    r.chartVersion = "7";
    std::vector<ReceivedPacket> seq = first.login(r);
    // The left memo section sits between SEND_ANTENNA and START_DOWNPUBLICMSG. Counting from 0,
    // the single LEAVED_MEMO is element 7.
    EXPECT_EQ(commandsOf(seq),
              (std::vector<int>{STARTSERVICE, SERVERNAME, START_LOAD_GROUP, ONLINE_USERINFO_SMALL,
                                SELF_INFO, SEND_ANTENNA, START_DOWNLEAVEMEMO, LEAVED_MEMO,
                                START_DOWNPUBLICMSG, DOWN_PUBLICMSG, ENDSERVICE}));
    // The size is asserted before seq[7] is read, so that a short sequence fails here instead of
    // indexing past the end.
    ASSERT_EQ(seq.size(), 11u);
    // The stored memo comes back reshaped: a count of 1, then sender, sender name, date and
    // content, then a trailing 1. The other fields of the sent memo are not kept.
    EXPECT_EQ(seq[7].textUtf8(), "|1|msend|보내는이|2024/05/06 07:08|내용|1|");
    EXPECT_EQ(leftMemoCount(server(), "mlater"), "0");
    ASSERT_TRUE(closeAndWait(server(), first));

    // A second login with the same request gets no memo section, so a delivered memo is never sent
    // twice.
    TestClient second(server().port());
    std::vector<ReceivedPacket> again = second.login(r);
    EXPECT_FALSE(again.empty());
    EXPECT_FALSE(holds(again, START_DOWNLEAVEMEMO));
    EXPECT_FALSE(holds(again, LEAVED_MEMO));
}

// Memos that arrive in one read, for recipients in turn and for one who is offline: each
// online recipient gets its own in the order sent, once; the offline one's is stored.
TEST_F(Memo, MemosOfOneReadForSeveralRecipientsArriveInTheirOrder) {
    std::unique_ptr<TestClient> from = loggedIn(server(), "mburst");
    std::unique_ptr<TestClient> one = loggedIn(server(), "mone");
    std::unique_ptr<TestClient> two = loggedIn(server(), "mtwo");
    // "MONE" differs from "mone" only in case. Because the expected map is keyed by the
    // lower-cased name, its memo must arrive at mone, in sequence. "mgone" is not logged in and
    // appears twice, so two memos should be stored for it.
    const std::vector<std::string> to = {"mone", "mone", "mtwo", "MONE", "mgone",
                                         "mtwo", "mone", "mone", "mtwo", "mgone"};
    std::string burst;
    std::map<std::string, std::vector<std::string>> expected;
    for (std::size_t i = 0; i < to.size(); ++i) {
        std::string text = "|m|mburst|n|" + to[i] + "|5|6|7|d|9|" + std::to_string(i) + "|11|12|";
        protocol::TextMessage m = protocol::textMessage(MEMO_COMMAND, text, "");
        // Every memo is packed and appended to one buffer, and the buffer goes out in a single
        // send so that the server reads several memos at once. mone expects the memos numbered 0,
        // 1, 3, 6 and 7 in that order, and mtwo expects 2, 5 and 8.
        burst += protocol::pack(m.header, &m.body, "");
        std::string key = to[i];
        std::transform(key.begin(), key.end(), key.begin(), [](char c) { return std::tolower(c); });
        expected[key].push_back(text);
    }
    ASSERT_TRUE(from->raw().sendRaw(burst));
    for (auto [user, client] : {std::pair{"mone", one.get()}, std::pair{"mtwo", two.get()}}) {
        for (const std::string& text : expected[user]) {
            auto got = client->waitFor(MEMO_COMMAND);
            ASSERT_TRUE(got) << user;
            EXPECT_EQ(got->textUtf8(), text) << user;
        }
    }
    ASSERT_TRUE(waitUntil([&] { return leftMemoCount(server(), "mgone") == "2"; }));
    // The marker checks show that no memo from the burst reached either recipient a second time.
    EXPECT_TRUE(nextMemoIsMarker(*from, *one, "mburst", "mone")) << "mone: each memo once";
    EXPECT_TRUE(nextMemoIsMarker(*from, *two, "mburst", "mtwo")) << "mtwo: each memo once";
}

TEST_F(Memo, MemoInAnotherUsersNameIsIgnored) {
    std::unique_ptr<TestClient> forger = loggedIn(server(), "mforge");
    std::unique_ptr<TestClient> to = loggedIn(server(), "mto");
    // mforge sends in mfrom's name: one memo to an online user, one to an offline user, and one
    // multi memo to the offline user.
    forger->sendText(MEMO_COMMAND, "|a|mfrom|x|mto|5|6|7|d|9|forged|11|12|");
    forger->sendText(MEMO_COMMAND, "|a|mfrom|x|moff|5|6|7|d|9|forged|11|12|");
    forger->sendText(MEMO_MULTICOMMAND, "|a|mfrom|x|1|;moff|0||8|9|10|d|12|forged|14|");
    // The marker arriving first shows that the forged memo to mto was dropped. The count of 0 for
    // moff shows that neither forged memo to moff was stored.
    EXPECT_TRUE(nextMemoIsMarker(*forger, *to, "mforge", "mto"));
    EXPECT_EQ(leftMemoCount(server(), "moff"), "0");
}

TEST_F(Memo, MultiMemoWalkWrapsAroundAndKeepsTheRestWhole) {
    std::unique_ptr<TestClient> park = loggedIn(server(), "mpark");
    std::unique_ptr<TestClient> kim = loggedIn(server(), "mkim");
    std::unique_ptr<TestClient> lee = loggedIn(server(), "mlee");
    // The recipient count of 4 is larger than the two-name list. The checks below require that the
    // walk gives mkim two memos and mlee one.
    park->sendText(
        MEMO_MULTICOMMAND,
        "|f1|mpark|박지훈|4|;mkim;mlee|0||f8|f9|f10|2024/01/01 10:00|f12|내용|f14|R1|R2");
    // Each relayed copy names a single recipient in place of the count and list fields, and the
    // fields after the list, R1 and R2 included, pass through unchanged.
    std::string expectedKim = "|f1|mpark|박지훈|mkim|f8|f9|f10|2024/01/01 10:00|f12|내용|f14|R1|R2";
    std::string expectedLee = "|f1|mpark|박지훈|mlee|f8|f9|f10|2024/01/01 10:00|f12|내용|f14|R1|R2";
    for (int i = 0; i < 2; ++i) {
        auto got = kim->waitFor(MEMO_COMMAND);
        ASSERT_TRUE(got) << i;
        EXPECT_EQ(got->textUtf8(), expectedKim);
    }
    auto got = lee->waitFor(MEMO_COMMAND);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->textUtf8(), expectedLee);
    EXPECT_TRUE(nextMemoIsMarker(*park, *kim, "mpark", "mkim")) << "kim: exactly twice";
    EXPECT_TRUE(nextMemoIsMarker(*park, *lee, "mpark", "mlee")) << "lee: exactly once";
}

TEST_F(Memo, MultiMemoStoresForOfflineAndStorageListButNeverForTheSender) {
    std::unique_ptr<TestClient> park = loggedIn(server(), "mpark");
    std::unique_ptr<TestClient> lee = loggedIn(server(), "mlee");
    // Because the suite server is shared, mlee's count is read first and the increase is checked,
    // instead of an absolute number.
    std::string before = leftMemoCount(server(), "mlee");
    // The storage list gets left memos even when its users are online.
    park->sendText(MEMO_MULTICOMMAND,
                   "|f1|mpark|박지훈|2|;mpark;moff|2|;mlee;mpark|f8|f9|f10|d|f12|보관|f14|");
    ASSERT_TRUE(waitUntil([&] { return leftMemoCount(server(), "moff") == "1"; }));
    ASSERT_TRUE(waitUntil(
        [&] { return leftMemoCount(server(), "mlee") == std::to_string(std::stoi(before) + 1); }));
    EXPECT_EQ(leftMemoCount(server(), "mpark"), "0");
    // The stored content is the Korean text as sent.
    EXPECT_EQ(server().scalar("SELECT MemoC FROM LeavedMemo WHERE UserID='moff'"), "보관");
    EXPECT_TRUE(nextMemoIsMarker(*park, *lee, "mpark", "mlee")) << "no live copy for mlee";
}

}  // namespace
}  // namespace orvane::test
