// The server's database session ended from the database side (pg_terminate_backend) again and
// again while a crowd logs in and takes its left memos: every memo is delivered once or stays
// stored, none is lost or doubled. PostgreSQL only (SQLite has no session to lose).

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "E2eServer.h"
#include "Scalar.h"
#include "TestDatabase.h"
#include "UserSession.h"
#include "common/CFieldTokenizer.h"
#include "common/db/Database.h"

namespace orvane::test {
namespace {

using namespace session;

// 24 users with 3 memos each gives 72 seeded left memos.
constexpr int kUsers = 24;
constexpr int kMemosEach = 3;

std::string userId(int i) {
    return "r" + std::to_string(i);
}

// The texts of the memos of one login's LEAVED_MEMO packets.
std::vector<std::string> memoTexts(const std::vector<ReceivedPacket>& packets) {
    std::vector<std::string> texts;
    for (const ReceivedPacket& p : packets) {
        if (p.header.command != LEAVED_MEMO) {
            continue;
        }
        CFieldTokenizer t{p.textUtf8(), '|'};
        int memos = std::stoi(t.next());
        for (int k = 0; k < memos; ++k) {
            t.next();
            t.next();
            t.next();
            texts.push_back(t.next());
            t.next();
        }
    }
    return texts;
}

TEST(Reconnect, SessionsEndedDuringALoginStormLoseNoLeftMemo) {
    if (!onPostgres()) {
        GTEST_SKIP() << "PostgreSQL only";
    }
    std::vector<SeedMember> crowd;
    for (int i = 0; i < kUsers; ++i) {
        crowd.push_back(member(userId(i)));
    }
    E2eServer server(withMembers(crowd));
    ASSERT_TRUE(server.start());
    for (int i = 0; i < kUsers; ++i) {
        for (int k = 0; k < kMemosEach; ++k) {
            // Each user gets MessageIDs 1 to 3 with contents "rN-0" to "rN-2", so every memo can
            // be traced by its content.
            server.scalar(
                "INSERT INTO LeavedMemo (ServerID, SiteID, UserID, MessageID, SendedID, "
                "SendedName, SendedDate, MemoC, bRead, bMemo) VALUES ('veltrasoft', "
                "'ambrel', '" +
                userId(i) + "', " + std::to_string(k + 1) + ", 'kim', 'Kim', 'd', '" + userId(i) +
                "-" + std::to_string(k) + "', 0, 1)");
        }
    }

    std::atomic<bool> storming{true};
    std::atomic<int> ended{0};
    // Every 15 ms, the killer ends every other session on the test database and adds up how many
    // it ended, until the logins finish.
    std::thread killer([&] {
        db::Database admin(server.database());
        while (storming) {
            // CASE keeps the order: the killer's own session is never ended.
            ended += std::stoi(scalar(admin,
                                      "SELECT count(CASE WHEN pid <> pg_backend_pid() AND "
                                      "pg_terminate_backend(pid) THEN 1 END) FROM "
                                      "pg_stat_activity WHERE datname = current_database()"));
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    });
    std::map<std::string, std::vector<std::string>> received;
    std::mutex receivedMutex;
    std::vector<std::thread> logins;
    for (int w = 0; w < 4; ++w) {
        logins.emplace_back([&, w] {
            // Worker w logs in users w, w+4, w+8 and so on, so each of the 24 users logs in
            // exactly once across the four workers.
            for (int i = w; i < kUsers; i += 4) {
                TestClient c(server.port());
                LoginRequest r;
                r.user = userId(i);
                r.password = r.user + "pw";
                r.chartVersion = server.organisation().groupVersion;
                std::vector<std::string> texts = memoTexts(c.login(r));
                // All four workers write into received, so each write is made under the lock.
                std::lock_guard lock(receivedMutex);
                received[r.user] = std::move(texts);
            }
        });
    }
    for (std::thread& t : logins) {
        t.join();
    }
    storming = false;
    killer.join();
    // If no session was ended, the storm tested nothing, so this counts as a failure.
    EXPECT_GT(ended.load(), 0) << "no session was ended during the storm";

    for (int i = 0; i < kUsers; ++i) {
        std::multiset<std::string> all(received[userId(i)].begin(), received[userId(i)].end());
        // The rows still stored are read back as one comma-joined string and split on commas.
        // Every memo must appear exactly once across the delivered and stored texts, and the size
        // check rules out any extra copy.
        std::string stored = server.joined(
            "SELECT MemoC FROM LeavedMemo WHERE SiteID = 'ambrel' "
            "AND ServerID = 'veltrasoft' AND UserID = '" +
            userId(i) + "'");
        std::stringstream rest(stored);
        for (std::string text; std::getline(rest, text, ',');) {
            all.insert(text);
        }
        for (int k = 0; k < kMemosEach; ++k) {
            EXPECT_EQ(all.count(userId(i) + "-" + std::to_string(k)), 1u)
                << userId(i) << " memo " << k << "; stored: " << stored;
        }
        EXPECT_EQ(all.size(), static_cast<std::size_t>(kMemosEach)) << userId(i);
    }
}

}  // namespace
}  // namespace orvane::test
