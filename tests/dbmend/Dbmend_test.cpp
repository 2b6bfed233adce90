// Runs the Dbmend program as the scripts do, then opens what it made as the server would.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "RunFile.h"
#include "TempFolder.h"
#include "common/DailyLog.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "server/data/DataStore.h"

namespace {

using orvane::test::ScopedEnv;
using orvane::test::TempFolder;

using orvane::test::FileRun;

// The program's combined output lands in dbmend.out inside the test folder and comes back in the
// result.
FileRun runDbmend(const std::filesystem::path& folder, std::vector<std::string> args) {
    return orvane::test::runFile(std::string(ORVANE_BIN_DIR) + "/Dbmend", std::move(args),
                                 folder / "dbmend.out");
}

// Members are built in declaration order. dir_ must come first because both environment variables
// and file_ are made from its path.
class DbmendTest : public ::testing::Test {
  protected:
    TempFolder dir_;
    // ORVANE_HOME sends the program to the data folder, which is where file_ is expected to
    // appear.
    ScopedEnv home_{"ORVANE_HOME", (dir_.path() / "data").string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
    std::filesystem::path file_ = dir_.path() / "data" / "OrvaneDB.db";
};

TEST_F(DbmendTest, CreateDemoMakesADatabaseTheServerStartsOn) {
    FileRun run = runDbmend(dir_.path(), {"--create", "--demo"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // In demo mode the program prints the demo password, which is checked again against kim's
    // stored row below.
    EXPECT_NE(run.output.find("kim1234"), std::string::npos) << run.output;
    ASSERT_TRUE(std::filesystem::exists(file_));
    EXPECT_EQ(orvane::Settings("OrvaneServer").getString("DeskTop", "Version"), "B601");

    orvane::DailyLog log(dir_.path() / "log", [](int, int, int) { return std::string("l"); });
    orvane::data::DataStore store(file_, orvane::db::SiteKey::defaultServer(), log);
    orvane::data::ServerInfo info(orvane::db::SiteKey::defaultServer(), "");
    // The server's own loading code reads the new file, showing that its layout is the one the
    // server expects.
    store.LoadServerInfo(info);
    auto v = info.values();
    EXPECT_EQ(v.UserCount, 50);
    EXPECT_EQ(v.GroupVersion, "1");
    EXPECT_FALSE(v.ServerName.empty());

    orvane::data::OrgChart chart;
    ASSERT_TRUE(store.LoadChart(chart, v.ServerName));
    {
        auto access = chart.lock();
        ASSERT_NE(access.root(), nullptr);
        EXPECT_EQ(access.root()->GroupName, v.ServerName);
        EXPECT_NE(access.FindEmployee("park"), nullptr);
        EXPECT_NE(access.FindGroup("000201"), nullptr);
    }
    orvane::data::MEMBER_INFO kim;
    kim.UserID = "kim";
    ASSERT_EQ(store.ReadMemberInfo(kim), orvane::data::StoreResult::Done);
    EXPECT_EQ(kim.Passwd, "kim1234");
    // Counts rows whose Passwd column holds the plain "1234". kim's password contains it, yet the
    // count must be 0.
    EXPECT_EQ(store.run([](const orvane::data::OperationContext& ctx) {
        auto& st = ctx.db.prepare(
            "SELECT count(*) FROM Member WHERE Passwd LIKE "
            "'%1234%'");
        st.step();
        auto n = st.columnInt(0);
        st.reset();
        return n;
    }),
              0)
        << "passwords must be stored sealed";
}

TEST_F(DbmendTest, NeverTouchesAnExistingFile) {
    std::filesystem::create_directories(file_.parent_path());
    {
        std::ofstream existing(file_);
        existing << "precious";
    }
    FileRun run = runDbmend(dir_.path(), {"--create", "--demo"});
    // The program refuses an existing target: nonzero exit, an "already exists" message, the
    // file's content unchanged and no version written.
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("already exists"), std::string::npos) << run.output;
    std::ifstream in(file_);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "precious");
    EXPECT_FALSE(orvane::Settings("OrvaneServer").find("DeskTop", "Version"));
}

TEST_F(DbmendTest, PlainCreateMakesEmptyTablesAndOtherArgumentsPrintUsage) {
    FileRun run = runDbmend(dir_.path(), {"--create"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    orvane::db::Database db(file_);
    auto& st = db.prepare(
        "SELECT (SELECT count(*) FROM Member) + (SELECT count(*) FROM "
        "ServerInfo) + (SELECT count(*) FROM MemberBackup)");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnInt(0), 0);
    st.reset();

    // Each of these combinations must print the usage text and exit with 2: an unknown flag,
    // --demo without --create, --create together with --import-mdb, and --import-mdb without a
    // file.
    for (std::vector<std::string> args : {std::vector<std::string>{"--bogus"},
                                          {"--demo"},
                                          {"--create", "--import-mdb", "x.mdb"},
                                          {"--import-mdb"}}) {
        FileRun usage = runDbmend(dir_.path(), args);
        EXPECT_EQ(usage.exitCode, 2);
        EXPECT_NE(usage.output.find("usage: Dbmend"), std::string::npos);
    }
}

}  // namespace
