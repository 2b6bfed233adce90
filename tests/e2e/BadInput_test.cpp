// The server against bad input and bad peers, in its sanitizer build: an oversized header
// behind a login, a recipient that stops reading, a backlog of left memos larger than one
// packet and one cut off midway, logins that end half-way, connections that never log in, a
// fan-out count far beyond its list, and random packets before and after a login. After each
// case the server must still serve, nothing stored may be lost, and nobody may be left marked
// online.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <random>
#include <set>
#include <sstream>

#include "TestDatabase.h"
#include "UserSession.h"
#include "common/CFieldTokenizer.h"
#include "common/CodePage.h"
#include "server/protocol/Messages.h"

namespace orvane::test {
namespace {

using namespace session;
using Millis = std::chrono::milliseconds;

// The number a test memo's text starts with ("12-..."), as SQL of the suite's engine.
std::string memoNumber() {
    return test::onPostgres() ? "split_part(MemoC, '-', 1)"
                              : "substr(MemoC, 1, instr(MemoC, '-') - 1)";
}

constexpr std::size_t kMaxBody = 65536;

std::string packet(std::uint8_t command, const std::string& utf8Text) {
    protocol::TextMessage m = protocol::textMessage(command, CodePage::toWire(utf8Text), "");
    return protocol::pack(m.header, &m.body, "");
}

std::string header(std::uint8_t command, std::uint8_t kind, std::size_t length) {
    protocol::BASE h = protocol::justCommandHeader(command, "");
    h.kind = kind;
    h.setLength(length);
    std::string out(protocol::kBaseSize, '\0');
    h.toBytes(out.data());
    return out;
}

std::string memoText(const std::string& from, const std::string& to, const std::string& content) {
    return "|a|" + from + "|" + from + "이름|" + to + "|5|6|7|2026/12/14 10:00|9|" + content +
           "|11|12|";
}

std::string onlineCount(E2eServer& server) {
    return server.scalar(
        "SELECT COUNT(*) FROM Member WHERE SiteID='ambrel' AND ServerID='veltrasoft' AND "
        "bOnline <> 0");
}

class BadInput : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::vector<SeedMember> extra;
        for (const char* id : {"bkim", "blee", "bsend", "bstall", "bback", "bdrop", "bhalf",
                               "bchat", "bchat2", "bfuzz", "bcheck"}) {
            extra.push_back(member(id));
        }
        auto server = std::make_unique<E2eServer>(withMembers(std::move(extra)));
        server->setSetting("Network", "MaxBodyBytes", std::to_string(kMaxBody));
        server->setSetting("Network", "MaxPendingOutputBytes", "262144");
        server->setSetting("Network", "PacketTimeoutMs", "3000");
        server->setSetting("Network", "LoginTimeoutMs", "3000");
        server_ = server.release();
        ASSERT_TRUE(server_->start());
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    E2eServer& server() { return *server_; }

    // After a case: every client of it has gone, the server still logs a user in and out,
    // and nobody is left marked online.
    void TearDown() override {
        {
            TestClient check(server().port());
            ASSERT_TRUE(check.loginOk("bcheck", "bcheckpw", "7"));
            EXPECT_TRUE(closeAndWait(server(), check));
        }
        EXPECT_TRUE(waitUntil([&] { return onlineCount(server()) == "0"; }))
            << onlineCount(server()) << " members still marked online";
    }

    static inline E2eServer* server_ = nullptr;
};

// Packets complete in one read and a header announcing too large a body behind them: the
// packets are served (as the peer that sent them) before the connection closes, and a peer
// connecting right after never receives any of it.
TEST_F(BadInput, OversizedHeaderBehindALoginNeverReachesTheNextPeer) {
    LoginRequest r;
    r.user = "bkim";
    r.password = "bkimpw";
    r.chartVersion = "7";
    const std::string burst = packet(GET_AUTHORIZATION, r.text()) +
                              packet(SUCCESS_GROUPFORM, "|bkim|127.0.0.1|") +
                              header(MEMO_COMMAND, 22, kMaxBody + 1);
    for (int round = 0; round < 15; ++round) {
        TestClient attacker(server().port());
        ASSERT_TRUE(attacker.raw().sendRaw(burst));
        TestClient next(server().port());
        EXPECT_TRUE(attacker.waitClosed());
        std::vector<ReceivedPacket> stray = next.drain(Millis(200));
        ASSERT_TRUE(stray.empty()) << "round " << round << ": " << stray[0].describe();
    }
    EXPECT_TRUE(waitUntil([&] { return memberColumn(server(), "bkim", "bOnline") == "0"; }));
}

// Memos queued for a recipient that stops reading are kept as left memos once its connection
// is closed: every memo is either received or stored, none twice.
TEST_F(BadInput, MemosForARecipientThatStopsReadingAreKept) {
    std::unique_ptr<TestClient> sender = loggedIn(server(), "bsend");
    std::unique_ptr<TestClient> stalled = loggedIn(server(), "bstall");
    const int count = 300;
    const std::string padding(3000, 'x');
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(sender->sendText(
            MEMO_COMMAND, memoText("bsend", "bstall", std::to_string(i) + "-" + padding)));
    }
    // The server gives up on it (its output passed the bound or stopped moving); what was
    // handed to its socket before can still be read.
    std::multiset<int> seen;
    while (std::optional<ReceivedPacket> p = stalled->next(Millis(5000))) {
        if (p->header.command == MEMO_COMMAND) {
            std::vector<std::string> f;
            CFieldTokenizer t{p->textUtf8(), '|'};
            for (int k = 0; k < 10; ++k) {
                f.push_back(t.next());
            }
            seen.insert(std::stoi(f[9]));
        }
    }
    EXPECT_TRUE(stalled->waitClosed());
    auto stored = [&] { return std::stoi(leftMemoCount(server(), "bstall")); };
    ASSERT_TRUE(waitUntil([&] { return static_cast<int>(seen.size()) + stored() >= count; }))
        << seen.size() << " received, " << stored() << " stored";
    EXPECT_LT(seen.size(), static_cast<std::size_t>(count));  // the case did stall
    std::string keptText = server().joined(
        "SELECT " + memoNumber() +
        " FROM LeavedMemo WHERE SiteID='ambrel' AND ServerID='veltrasoft' AND UserID='bstall'");
    std::stringstream kept(keptText);
    for (std::string n; std::getline(kept, n, ',');) {
        seen.insert(std::stoi(n));
    }
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(seen.count(i), 1u) << i;
    }
    server().scalar(
        "DELETE FROM LeavedMemo WHERE SiteID='ambrel' AND ServerID='veltrasoft' AND "
        "UserID='bstall'");
}

// A backlog larger than one packet may carry arrives in several LEAVED_MEMO packets, each
// within the body bound, and every memo once.
TEST_F(BadInput, LeftMemoBacklogArrivesInSeveralPacketsWithinTheBound) {
    {
        std::unique_ptr<TestClient> sender = loggedIn(server(), "bsend");
        for (int i = 0; i < 60; ++i) {
            sender->sendText(
                MEMO_COMMAND,
                memoText("bsend", "bback", std::to_string(i) + "-" + std::string(3000, 'y')));
        }
        ASSERT_TRUE(waitUntil([&] { return leftMemoCount(server(), "bback") == "60"; }));
    }
    TestClient c(server().port());
    LoginRequest r;
    r.user = "bback";
    r.password = "bbackpw";
    r.chartVersion = "7";
    std::vector<ReceivedPacket> seq = c.login(r);
    ASSERT_FALSE(seq.empty());
    EXPECT_EQ(seq.back().header.command, ENDSERVICE);
    int packets = 0;
    int memos = 0;
    for (const ReceivedPacket& p : seq) {
        if (p.header.command == LEAVED_MEMO) {
            ++packets;
            EXPECT_LE(p.body.size(), kMaxBody);
            memos += std::stoi(p.textUtf8().substr(1));
        }
    }
    EXPECT_GE(packets, 3);
    EXPECT_EQ(memos, 60);
    EXPECT_EQ(leftMemoCount(server(), "bback"), "0");
}

// A recipient that stops reading in the middle of a large backlog: the server gives up on it,
// and the LEAVED_MEMO packets that never reached its socket are stored back. Every memo is
// either received or stored, none twice, and one stored back keeps its sender, name, time and
// text (a name in Hangul shows the stored text was not taken through the wire code page).
TEST_F(BadInput, LeftMemoBacklogCutOffMidwayIsStoredBack) {
    const int count = 3000;  // ~9 MB: more than loopback socket buffers hold unread
    const std::string where =
        " FROM LeavedMemo WHERE SiteID='ambrel' AND ServerID='veltrasoft' AND UserID='bdrop'";
    const std::string number = memoNumber();
    const std::string padding = "'" + std::string(3000, 'z') + "'";
    server().scalar(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(count) +
        ") INSERT INTO LeavedMemo (ServerID, SiteID, UserID, MessageID, SendedID, SendedName, "
        "SendedDate, MemoC, bRead, bMemo) SELECT 'veltrasoft', 'ambrel', 'bdrop', i, 'bsend', "
        "'보낸이' || i, '2026/12/01 ' || i, i || '-' || " +
        padding + ", 0, 1 FROM n");
    ASSERT_EQ(leftMemoCount(server(), "bdrop"), std::to_string(count));

    std::size_t gaveUp = countOf(server().logText(), "Peer stopped reading");
    TestClient c(server().port());
    LoginRequest r;
    r.user = "bdrop";
    r.password = "bdroppw";
    r.chartVersion = "7";
    ASSERT_TRUE(c.sendText(GET_AUTHORIZATION, r.text()));
    ASSERT_TRUE(c.waitFor(START_LOAD_GROUP));
    ASSERT_TRUE(c.sendText(SUCCESS_GROUPFORM, "|bdrop|127.0.0.1|"));
    // Not a byte more is read until the server has closed the connection for it.
    ASSERT_TRUE(server().waitForLog("Peer stopped reading", gaveUp + 1));
    std::multiset<int> seen;
    while (std::optional<ReceivedPacket> p = c.next(Millis(5000))) {
        if (p->header.command != LEAVED_MEMO) {
            continue;
        }
        CFieldTokenizer t{p->textUtf8(), '|'};
        int memos = std::stoi(t.next());
        for (int k = 0; k < memos; ++k) {
            t.next();
            t.next();
            t.next();
            seen.insert(std::stoi(t.next()));
            t.next();
        }
    }
    EXPECT_TRUE(c.waitClosed());
    EXPECT_LT(seen.size(), static_cast<std::size_t>(count));
    // Stored back ones carry a MessageID beyond the seeded ones.
    auto storedBack = [&] {
        return std::stoi(server().scalar("SELECT COUNT(*)" + where + " AND MessageID > " +
                                         std::to_string(count)));
    };
    ASSERT_TRUE(waitUntil([&] {
        return static_cast<int>(seen.size()) + std::stoi(leftMemoCount(server(), "bdrop")) >=
                   count &&
               storedBack() > 0;
    })) << seen.size()
        << " received, " << leftMemoCount(server(), "bdrop") << " stored, " << storedBack()
        << " of them stored back";
    EXPECT_EQ(server().scalar("SELECT COUNT(*)" + where + " AND (SendedID <> 'bsend' OR " +
                              "SendedName <> '보낸이' || " + number + " OR SendedDate <> " +
                              "'2026/12/01 ' || " + number + " OR MemoC <> " + number +
                              " || '-' || " + padding + " OR bRead <> 0 OR bMemo = 0)"),
              "0");
    std::stringstream kept(server().joined("SELECT " + number + where));
    for (std::string n; std::getline(kept, n, ',');) {
        seen.insert(std::stoi(n));
    }
    for (int i = 1; i <= count; ++i) {
        EXPECT_EQ(seen.count(i), 1u) << i;
    }
    server().scalar("DELETE" + where);
}

// A login that ends between START_LOAD_GROUP and SUCCESS_GROUPFORM takes the user offline
// again, so the next login from elsewhere is not refused as "already online".
TEST_F(BadInput, LoginAbortedBeforeTheChartIsLoadedLeavesTheUserOffline) {
    {
        TestClient c(server().port());
        LoginRequest r;
        r.user = "bhalf";
        r.password = "bhalfpw";
        r.chartVersion = "7";
        ASSERT_TRUE(c.sendText(GET_AUTHORIZATION, r.text()));
        ASSERT_TRUE(c.waitFor(START_LOAD_GROUP));
        EXPECT_EQ(memberColumn(server(), "bhalf", "bOnline"), "1");
        ASSERT_TRUE(closeAndWait(server(), c));
    }
    EXPECT_TRUE(wentOffline(server(), "bhalf"));
    TestClient again(server().port());
    LoginRequest r;
    r.user = "bhalf";
    r.password = "bhalfpw";
    r.address = "10.1.2.3";
    std::vector<ReceivedPacket> seq = again.login(r);
    ASSERT_FALSE(seq.empty());
    EXPECT_EQ(seq.back().header.command, ENDSERVICE);
}

TEST_F(BadInput, ConnectionThatNeverLogsInIsClosed) {
    std::size_t before = countOf(server().logText(), "not logged in after");
    TestClient idle(server().port());
    EXPECT_TRUE(idle.waitClosed(Millis(15000)));
    EXPECT_TRUE(server().waitForLog("not logged in after", before + 1));
}

// A chat line whose count says 10,000 and whose list names one user reaches that user twice
// (the list walk's one step beyond), not 5,000 times.
TEST_F(BadInput, HugeFanOutCountReachesTheListedUserAtMostTwice) {
    std::unique_ptr<TestClient> from = loggedIn(server(), "bchat");
    std::unique_ptr<TestClient> to = loggedIn(server(), "bchat2");
    from->sendText(protocol::GROUP_CHATMSG, "|10000|;bchat2|room|bchat|hello|x|");
    const std::string marker = memoText("bchat", "bchat2", "marker");
    from->sendText(MEMO_COMMAND, marker);
    int lines = 0;
    while (std::optional<ReceivedPacket> p = to->next()) {
        if (p->header.command == protocol::GROUP_CHATMSG) {
            ++lines;
        } else if (p->header.command == MEMO_COMMAND && p->textUtf8() == marker) {
            break;
        }
    }
    EXPECT_EQ(lines, 2);
}

// Random packets, before a login and after one: the server drops what it cannot use, closes
// what it must, and goes on serving.
TEST_F(BadInput, RandomPacketsBeforeAndAfterLogin) {
    std::mt19937 random(20261214);
    auto byte = [&] { return static_cast<char>(random() & 0xFF); };
    auto randomPacket = [&] {
        std::uint8_t command = static_cast<std::uint8_t>(random() % 110);
        std::uint8_t kinds[] = {0xFF, 22, 12, 3, 4, 9, 20, 0, 23, 200};
        std::uint8_t kind = kinds[random() % std::size(kinds)];
        std::string body(random() % 400, '\0');
        for (char& c : body) {
            c = random() % 3 == 0 ? '|' : byte();
        }
        if (kind == 22 || kind == 12) {
            std::snprintf(body.data(), 8, "%zu", body.size() > 8 ? body.size() - 8 : 0);
        }
        std::string p = header(command, kind, body.size()) + body;
        if (random() % 10 == 0) {
            for (int i = 2; i < 13; ++i) {
                p[static_cast<std::size_t>(i)] = byte();  // a length field that is no number
            }
        }
        return p;
    };
    for (bool logIn : {false, true}) {
        std::unique_ptr<TestClient> c;
        for (int i = 0; i < 1500; ++i) {
            if (!c || !c->connected()) {
                c = logIn ? loggedIn(server(), "bfuzz")
                          : std::make_unique<TestClient>(server().port());
            }
            if (!c->raw().sendRaw(randomPacket())) {
                c.reset();
            }
        }
        c.reset();
    }
    EXPECT_TRUE(waitUntil([&] { return memberColumn(server(), "bfuzz", "bOnline") == "0"; }));
}

// The server's own ends: an orderly stop logs every user out, and a server that was killed
// with users online starts with nobody online, so their next logins are not refused.
TEST(BadInputEnds, StopLogsEveryoneOutAndAStartAfterAKillMarksNobodyOnline) {
    E2eServer server(withMembers({member("ekim"), member("elee")}));
    ASSERT_TRUE(server.start());
    {
        std::unique_ptr<TestClient> kim = loggedIn(server, "ekim");
        std::unique_ptr<TestClient> lee = loggedIn(server, "elee");
        ASSERT_EQ(onlineCount(server), "2");
        EXPECT_EQ(server.stop(), 0);
    }
    EXPECT_EQ(onlineCount(server), "0");

    ASSERT_TRUE(server.restart());
    {
        std::unique_ptr<TestClient> kim = loggedIn(server, "ekim");
        ASSERT_TRUE(server.kill());
    }
    EXPECT_EQ(memberColumn(server, "ekim", "bOnline"), "1");  // nobody logged it out
    ASSERT_TRUE(server.restart());
    EXPECT_EQ(onlineCount(server), "0");
    TestClient again(server.port());
    LoginRequest r;
    r.user = "ekim";
    r.password = "ekimpw";
    r.address = "10.9.8.7";  // another place, no take-over asked
    std::vector<ReceivedPacket> seq = again.login(r);
    ASSERT_FALSE(seq.empty());
    EXPECT_EQ(seq.back().header.command, ENDSERVICE);
}

// The log's disk stalls (the day's file is a pipe nobody reads): the clients are served all the
// same, and once the disk takes lines again the log says how many it could not keep.
TEST(BadInputEnds, AStalledLogDiskNeverHoldsUpTheClients) {
    E2eServer server(withMembers({member("skim"), member("slee")}));
    std::filesystem::path log = server.logFile();
    std::filesystem::create_directories(log.parent_path());
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    int reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(server.start());
    {
        std::unique_ptr<TestClient> kim = loggedIn(server, "skim");
        std::unique_ptr<TestClient> lee = loggedIn(server, "slee");
        // Far more log lines than the pipe holds.
        constexpr int kMemos = 3000;
        for (int i = 0; i < kMemos; ++i) {
            ASSERT_TRUE(kim->sendText(MEMO_COMMAND, memoText("skim", "slee", std::to_string(i))));
        }
        for (int i = 0; i < kMemos; ++i) {
            auto got = lee->waitFor(MEMO_COMMAND);
            ASSERT_TRUE(got) << "memo " << i << " held up";
            ASSERT_EQ(got->textUtf8(), memoText("skim", "slee", std::to_string(i)));
        }
    }
    // The disk comes back: everything still waiting is written (the server stops cleanly,
    // which needs its log), and the lost lines, if any, are reported.
    std::string text;
    auto drain = std::async(std::launch::async, [&] {
        char chunk[65536];
        for (int idle = 0; idle < 600;) {
            pollfd p{reader, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                ++idle;
                continue;
            }
            ssize_t n = ::read(reader, chunk, sizeof chunk);
            if (n <= 0) {
                return;
            }
            text.append(chunk, static_cast<std::size_t>(n));
        }
    });
    EXPECT_EQ(server.stop(), 0);
    drain.wait();
    ::close(reader);
    EXPECT_NE(text.find("Close Event 실행"), std::string::npos);
}

}  // namespace
}  // namespace orvane::test
