/*
 * Tests the store thread that runs database operations one at a time: run hands a callable to one
 * dedicated thread and returns its result or rethrows its exception, and runGrouped lets several
 * writes share a transaction. DataStore calls are checked under the same load: from many caller
 * threads, beside a second process writing the same database, and through a flood of memos posted
 * without waiting. The rows are then counted over a connection of the test's own.
 */
#include "server/data/StoreThread.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "DataFixture.h"
#include "server/data/DataStore.h"

// posix_spawn gets the test's own environment, so the helper runs with the same variables.
extern char** environ;

namespace {

using orvane::data::DataStore;
using orvane::data::OperationContext;
using orvane::data::StoreResult;

class StoreThreadTest : public orvane::test::DataFixture {};

TEST_F(StoreThreadTest, OperationsFromManyThreadsRunOneAtATimeOnTheStoreThread) {
    orvane::data::StoreThread store(database_, site_, log_);
    // The first operation records which thread runs operations, and that thread must not be the
    // test thread.
    std::thread::id storeId =
        store.run([](const OperationContext&) { return std::this_thread::get_id(); });
    EXPECT_NE(storeId, std::this_thread::get_id());

    // Counts the operations inside their callback; a non-zero count on entry means two of them
    // overlapped.
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<int> elsewhere{0};
    std::vector<std::jthread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                store.run([&](const OperationContext& ctx) {
                    // fetch_add returns the old count, so a non-zero value means another operation
                    // was still running; once set, overlapped stays true.
                    overlapped = overlapped || running.fetch_add(1) != 0;
                    elsewhere += std::this_thread::get_id() != storeId;
                    ctx.db.execute("INSERT INTO Antenna VALUES ('veltrasoft', 'ambrel', 'x', 'y')");
                    running.fetch_sub(1);
                });
            }
        });
    }
    // Destroying the jthreads joins them, so all 4 x 50 operations have finished before the
    // checks.
    callers.clear();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(elsewhere, 0);
    // Four threads times 50 inserts each gives 200 rows.
    EXPECT_EQ(scalar("SELECT count(*) FROM Antenna WHERE UserID = 'x'"), "200");

    // A nested hand-over from the store thread runs at once instead of waiting on itself.
    EXPECT_EQ(store.run([&](const OperationContext&) {
        return store.run([](const OperationContext&) { return 7; });
    }),
              7);
    // An exception thrown inside the operation reaches the caller of run.
    EXPECT_THROW(store.run([](const OperationContext&) -> int { throw std::runtime_error("x"); }),
                 std::runtime_error);
}

TEST_F(StoreThreadTest, SecondProcessWritesWhileTheStoreThreadWorks) {
    // kim must exist as a member so ReadMemberInfo finds him and WriteMemberInfo has a row to
    // update.
    sql("INSERT INTO Member (ServerID, SiteID, UserID, Passwd, GroupID) VALUES ('veltrasoft', "
        "'ambrel', 'kim', 'pw', '00')");
    DataStore store(database_, site_, log_);
    constexpr int kRows = 300;
    std::string helper = std::string(ORVANE_BIN_DIR) + "/data_second_writer";
    std::string count = std::to_string(kRows);
    // posix_spawn needs a null-terminated array of mutable strings: the program path, then the row
    // count as its only argument.
    std::vector<char*> argv = {helper.data(), count.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv.data(), environ), 0);

    int ops = 0;
    int failures = 0;
    int status = 0;
    bool exited = false;
    // This process keeps writing until the helper exits; the 120-second deadline makes a hung
    // helper fail the test instead of blocking it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!exited && std::chrono::steady_clock::now() < deadline) {
        failures += store.StoreLeftMemo("|kim|lee|Lee|d|memo " + std::to_string(ops) + "|x|") !=
                    StoreResult::Done;
        orvane::data::MEMBER_INFO info;
        info.UserID = "kim";
        failures += store.ReadMemberInfo(info) != StoreResult::Done || info.UserID != "kim";
        info.LoginTime = std::to_string(ops);
        failures += store.WriteMemberInfo(info, "") != StoreResult::Done;
        ++ops;
        // With WNOHANG, waitpid returns at once and gives the pid only after the helper has
        // exited.
        exited = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    // A helper still running is killed and waited for, so it does not outlive the test.
    if (!exited) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the second process did not finish";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(failures, 0);
    // The helper's rows have user IDs starting with 'w'; all kRows of them must have landed
    // despite the writes made here.
    EXPECT_EQ(scalar("SELECT count(*) FROM Member WHERE SiteID = 'ambrel' AND UserID LIKE 'w%'"),
              std::to_string(kRows));
    EXPECT_EQ(scalar("SELECT count(*) FROM LeavedMemo WHERE SiteID = 'ambrel' AND ServerID = "
                     "'veltrasoft' AND UserID = 'kim'"),
              std::to_string(ops));
    // Memos are numbered per recipient from 1, so after ops memos the highest MessageID equals ops
    // only if no number was skipped or reused.
    EXPECT_EQ(scalar("SELECT max(MessageID) FROM LeavedMemo WHERE SiteID = 'ambrel' AND "
                     "ServerID = 'veltrasoft' AND UserID = 'kim'"),
              std::to_string(ops));
}

}  // namespace

namespace {

// Left memos from many senders at once share transactions; each caller hears "stored" only
// once its memo is committed (another connection sees it), and the numbering per recipient
// stays 1, 2, 3... without gaps or repeats.
TEST_F(StoreThreadTest, GroupedLeftMemosAreCommittedBeforeTheirCallersHearOfThem) {
    // 8 senders times 60 memos, with even i going to kim and odd i to lee, gives each recipient
    // 240 memos.
    constexpr int kSenders = 8;
    constexpr int kMemos = 60;
    std::atomic<int> failures{0};
    {
        // senders is declared after store, so its jthreads join before store is destroyed.
        DataStore store(database_, site_, log_);
        std::vector<std::jthread> senders;
        for (int t = 0; t < kSenders; ++t) {
            senders.emplace_back([&, t] {
                std::string sender = "s" + std::to_string(t);
                // Each sender reads through a connection of its own, so it sees only memos that
                // were committed.
                orvane::db::Database own(database_);
                for (int i = 0; i < kMemos; ++i) {
                    std::string to = i % 2 == 0 ? "kim" : "lee";
                    if (store.StoreLeftMemo("|" + to + "|" + sender + "|이름|2026/12/14|메모 " +
                                            std::to_string(i) + "|1") != StoreResult::Done) {
                        ++failures;
                    }
                    // Once StoreLeftMemo returns, this other connection must already count i + 1
                    // memos from the sender; a memo waiting in an uncommitted group would leave
                    // the count at i.
                    EXPECT_EQ(orvane::test::scalar(own,
                                                   "SELECT COUNT(*) FROM LeavedMemo WHERE "
                                                   "SendedID = '" +
                                                       sender + "'"),
                              std::to_string(i + 1));
                }
            });
        }
    }
    EXPECT_EQ(failures, 0);
    for (const char* to : {"kim", "lee"}) {
        std::string where = std::string(
                                " FROM LeavedMemo WHERE SiteID = 'ambrel' AND "
                                "ServerID = 'veltrasoft' AND UserID = '") +
                            to + "'";
        // 240 distinct IDs with a highest of 240 means the numbers are exactly 1 to 240.
        EXPECT_EQ(scalar("SELECT COUNT(DISTINCT MessageID)" + where),
                  std::to_string(kSenders * kMemos / 2));
        EXPECT_EQ(scalar("SELECT MAX(MessageID)" + where), std::to_string(kSenders * kMemos / 2));
    }
}

TEST_F(StoreThreadTest, AGroupedWriteThatFailsLeavesTheOthersOfItsTransaction) {
    orvane::data::StoreThread store(database_, site_, log_);
    // Each slot starts as NotFound, so a caller that never stored its result would show up in the
    // comparison.
    std::vector<StoreResult> results(6, StoreResult::NotFound);
    {
        std::vector<std::jthread> callers;
        for (int i = 0; i < 6; ++i) {
            callers.emplace_back([&, i] {
                results[static_cast<std::size_t>(i)] =
                    store.runGrouped([i](const OperationContext& ctx) {
                        if (i == 3) {
                            throw std::runtime_error("write " + std::to_string(i) + " failed");
                        }
                        ctx.db.execute(
                            "INSERT INTO Antenna VALUES ('veltrasoft', 'ambrel', 'g', 'w" +
                            std::to_string(i) + "')");
                        return StoreResult::Done;
                    });
            });
        }
    }
    const StoreResult done = StoreResult::Done;
    // The throwing write is reported to its own caller as EngineError, and the other five get
    // Done.
    EXPECT_EQ(results,
              (std::vector<StoreResult>{done, done, done, StoreResult::EngineError, done, done}));
    // The five writes that did not throw are committed; the failed one adds no row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Antenna WHERE UserID = 'g'"), "5");
}

// A memo handed over without waiting is stored before anything asked for later (the next
// login's fetch), and the store thread finishes the ones still queued when it stops; a flood
// beyond the queue's bound is held back, not lost.
TEST_F(StoreThreadTest, PostedLeftMemosComeBeforeLaterOperationsAndSurviveTheStop) {
    // 500 more memos than the queue may hold, so posting has to hold callers back instead of
    // dropping memos.
    constexpr int kFlood = static_cast<int>(orvane::data::StoreThread::kMaxQueuedWrites) + 500;
    {
        // The store is destroyed at the end of the block, which must store every queued memo
        // before the count below.
        DataStore store(database_, site_, log_);
        for (int i = 0; i < 300; ++i) {
            store.PostLeftMemo("|kim|lee|이씨|2026/12/14|메모 " + std::to_string(i) + "|1");
        }
        std::string memos;
        // The fetch is asked for after 300 posts, so its leading field of 300 shows that every
        // posted memo was stored first.
        EXPECT_EQ(store.FetchLeftMemos("kim", memos), StoreResult::Done);
        EXPECT_TRUE(memos.starts_with("|300|")) << memos.substr(0, 20);
        for (int i = 0; i < kFlood; ++i) {
            store.PostLeftMemo("|lee|kim|김씨|2026/12/14|메모 " + std::to_string(i) + "|1");
        }
    }
    // Every memo of the flood is present once the store has stopped.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LeavedMemo WHERE SiteID = 'ambrel' AND ServerID = "
                     "'veltrasoft' AND UserID = 'lee'"),
              std::to_string(kFlood));
}

}  // namespace
