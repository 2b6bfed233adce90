// A PostgreSQL session the server ends (pg_terminate_backend, a restart): the statement that
// meets the loss fails as an engine error, the next one runs on a new session, and a write
// transaction cut off leaves nothing behind. (SQLite has no session to lose.)

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "DataFixture.h"
#include "common/db/Transaction.h"
#include "server/data/DataStore.h"

namespace {

using orvane::db::Database;
using orvane::db::DbError;
using orvane::test::onPostgres;

// Every test here is skipped unless the fixture runs on PostgreSQL.
class ReconnectTest : public orvane::test::DataFixture {
  protected:
    void SetUp() override {
        if (!onPostgres()) {
            GTEST_SKIP() << "PostgreSQL only";
        }
    }

    // Ends every other session on the test's database and waits (bounded) until they are gone.
    void terminateOtherSessions() {
        // Uses a connection of its own, so pg_backend_pid() excludes only this admin session and
        // the fixture's session is among those ended.
        Database admin(database_);
        const std::string others =
            " FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
            "pg_backend_pid()";
        orvane::test::scalar(admin, "SELECT count(pg_terminate_backend(pid))" + others);
        // Termination is asynchronous, so the count of other sessions is polled every 10 ms for up
        // to 20 seconds before the test fails.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (orvane::test::scalar(admin, "SELECT count(*)" + others) != "0") {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

// The first statement after the loss must surface it as DbError with code 8006.
TEST_F(ReconnectTest, TheStatementMeetingTheLossFailsAndTheNextRunsOnANewSession) {
    std::string before = scalar("SELECT pg_backend_pid()");
    terminateOtherSessions();
    try {
        scalar("SELECT count(*) FROM Member");
        FAIL() << "the lost session went unnoticed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), 8006) << e.description();
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM Member WHERE SiteID = 'other'"), "2");
    EXPECT_NE(scalar("SELECT pg_backend_pid()"), before);
}

TEST_F(ReconnectTest, ATransactionCutOffLeavesNothingAndFailsUntilItEnds) {
    {
        orvane::db::Transaction transaction(*db_);
        sql("INSERT INTO Antenna VALUES ('veltrasoft', 'ambrel', 'kim', 'half')");
        terminateOtherSessions();
        EXPECT_THROW(sql("INSERT INTO Antenna VALUES ('veltrasoft', 'ambrel', 'kim', 'other')"),
                     DbError);
        // Never on a new session outside the transaction: every statement fails until it ends.
        EXPECT_THROW(sql("INSERT INTO Antenna VALUES ('veltrasoft', 'ambrel', 'kim', 'stray')"),
                     DbError);
        // A commit of the cut-off transaction also throws, and the scope then ends it.
        EXPECT_THROW(transaction.commit(), DbError);
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM Antenna WHERE SiteID = 'ambrel' AND ServerID = "
                     "'veltrasoft'"),
              "0");
}

// The store is built on its own connection to the same database, so terminateOtherSessions ends
// the store's session too.
TEST_F(ReconnectTest, TheStoreThreadReportsTheEngineErrorOnceAndCarriesOn) {
    orvane::data::DataStore store(database_, site_, log_);
    using orvane::data::StoreResult;
    ASSERT_EQ(store.StoreLeftMemo("|kim|lee|Lee|d|first|x|"), StoreResult::Done);
    terminateOtherSessions();
    // Only the memo that meets the loss is reported as EngineError. The next one is stored, so the
    // table holds first and third.
    EXPECT_EQ(store.StoreLeftMemo("|kim|lee|Lee|d|lost|x|"), StoreResult::EngineError);
    EXPECT_EQ(store.StoreLeftMemo("|kim|lee|Lee|d|third|x|"), StoreResult::Done);
    EXPECT_EQ(joined("SELECT MemoC FROM LeavedMemo WHERE SiteID = 'ambrel' AND ServerID = "
                     "'veltrasoft' ORDER BY MessageID"),
              "first,third");
    // The server's own termination message must reach the log.
    EXPECT_NE(logText().find("terminating connection"), std::string::npos) << logText();
}

// A cluster of the test's own, restarted under a connection.
class PrivateCluster {
  public:
    // mkdtemp replaces the XXXXXX in the buffer with a unique name and creates that folder. The
    // cluster is then started in it by the script.
    PrivateCluster() {
        std::string pattern = "/tmp/orvane-pgr-XXXXXX";
        folder_ = ::mkdtemp(pattern.data());
        started_ = control("start");
    }
    // Stops the cluster on every exit path. Copying is deleted so that only one object stops a
    // given folder.
    ~PrivateCluster() { control("stop"); }
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    bool started() const { return started_; }
    bool restart() { return control("restart"); }
    orvane::db::DatabaseLocation database() const {
        // In libpq, a host that starts with / names the folder holding the server socket, so this
        // connects to the cluster in folder_.
        return orvane::db::DatabaseLocation::postgres(
            "host=" + folder_ + " dbname=postgres user=" + orvane::test::kTestPostgresUser,
            orvane::test::kTestPostgresPassword);
    }

  private:
    // Runs the cluster script with the action and folder, discarding its output. Success means
    // exit status 0.
    bool control(const std::string& action) {
        std::string command = std::string(ORVANE_SOURCE_DIR) + "/scripts/postgres-cluster.sh " +
                              action + " " + folder_ + " > /dev/null";
        return std::system(command.c_str()) == 0;
    }

    std::string folder_;
    bool started_ = false;
};

TEST_F(ReconnectTest, AServerRestartFailsTheStatementThatMeetsItAndTheNextReconnects) {
    PrivateCluster cluster;
    ASSERT_TRUE(cluster.started());
    Database db(cluster.database());
    ASSERT_EQ(orvane::test::scalar(db, "SELECT 1"), "1");
    ASSERT_TRUE(cluster.restart());
    // The statement that meets the restart throws, and the next one reconnects and returns 3.
    EXPECT_THROW(orvane::test::scalar(db, "SELECT 2"), DbError);
    EXPECT_EQ(orvane::test::scalar(db, "SELECT 3"), "3");
}

}  // namespace
