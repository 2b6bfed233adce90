// Dbmend writes into the database the installation is configured for: with [Database]
// Connection set, the conversion of an old installation and --import-mdb put their rows into
// that PostgreSQL database, where the server reads them, and leave no OrvaneDB.db behind.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "AccessFile.h"
#include "LogWait.h"
#include "OldLayoutFile.h"
#include "RunFile.h"
#include "Scalar.h"
#include "TempFolder.h"
#include "TestDatabase.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/db/Schema.h"

namespace orvane::test {
namespace {

// Checks that Dbmend writes into a PostgreSQL database named in the installation's settings, not
// into a SQLite file in the data folder. Each test makes a fresh database with freshTestDatabase,
// points the settings under the temporary config folder at it with pointSettingsAt, and runs the
// Dbmend program. It then reads counts back through count(), which opens its own connection on
// every call. The fixture skips itself unless the tests run against PostgreSQL.
class ConfiguredDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!onPostgres()) {
            GTEST_SKIP() << "PostgreSQL only";
        }
        std::filesystem::create_directories(bin_);
        std::filesystem::create_directories(data_);
    }

    std::string count(const db::DatabaseLocation& location, const std::string& table) {
        db::Database db(location);
        // The table name is quoted through the dialect, because PostgreSQL folds unquoted names
        // such as Member to lower case.
        return scalar(db, "SELECT count(*) FROM " + db::dialect::quote(table));
    }

    TempFolder dir_;
    std::filesystem::path bin_ = dir_.path() / "bin";
    std::filesystem::path data_ = dir_.path() / "data";
    ScopedEnv home_{"ORVANE_HOME", data_.string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
};

TEST_F(ConfiguredDatabaseTest, ConversionWritesIntoTheConfiguredDatabase) {
    // The database is created and given the schema first, so the conversion fills tables that
    // already exist.
    db::DatabaseLocation target = freshTestDatabase({});
    {
        db::Database db(target);
        db::schema::create(db);
    }
    pointSettingsAt(target, dir_.path() / "config");
    // Dbmend as the server starts it, beside a stand-in server that notes it was started.
    std::filesystem::copy_file(std::string(ORVANE_BIN_DIR) + "/Dbmend", bin_ / "Dbmend");
    // A shell script named OrvaneServer writes a marker into ORVANE_HOME when it is run, and
    // owner_all lets it execute.
    std::ofstream(bin_ / "OrvaneServer")
        << "#!/bin/sh\necho started > \"$ORVANE_HOME/server-started\"\n";
    std::filesystem::permissions(bin_ / "OrvaneServer", std::filesystem::perms::owner_all);
    {
        // The old data here is an OrvaneServer.db, not an .mdb; a single member with a Korean name
        // is enough to show the text arrives decoded.
        OldLayoutFile old(data_ / "OrvaneServer.db");
        old.add("GroupVersion", cp949("17"), cp949("SN-1"), cp949("본사 메신저"), cp949("v1"), 120,
                9300);
        old.add("GroupTable", cp949("개발부"), cp949("01"));
        old.add("MemberTable", cp949("hong"), cp949("pw1"), cp949("홍길동"), cp949("hong@a.kr"),
                cp949(""), 1, cp949(""), cp949(""), cp949(""), 0, 0, cp949(""), 1, 0, cp949(""), 1,
                cp949(""), cp949(""), cp949(""), cp949(""), cp949(""), 0, cp949("01"), 1);
        old.close();
    }

    FileRun run = runFile(bin_ / "Dbmend", {"--headless"}, dir_.path() / "out.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Polls for up to ten seconds, because the marker is written by the started script, not by
    // Dbmend itself.
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(data_ / "server-started"); },
                          std::chrono::seconds(10)));
    EXPECT_EQ(count(target, "Member"), "1");
    {
        db::Database db(target);
        // The UTF-8 name shows that the CP949 field was decoded on its way into PostgreSQL.
        EXPECT_EQ(scalar(db, "SELECT \"UserName\" FROM \"Member\""), "홍길동");
    }
    // No SQLite file is left in the data folder, so nothing was written beside the configured
    // database.
    EXPECT_FALSE(std::filesystem::exists(data_ / "OrvaneDB.db"));
    EXPECT_EQ(Settings("OrvaneServer").getString("DeskTop", "Version"), "B601");
}

TEST_F(ConfiguredDatabaseTest, ImportMdbWritesIntoTheConfiguredDatabase) {
    std::filesystem::path mdb = dir_.path() / "OrvaneDB.mdb";
    writeAccessFile(mdb, currentLayoutTables(true, AccessFormat::Jet4), AccessFormat::Jet4);
    const std::string dbmend = std::string(ORVANE_BIN_DIR) + "/Dbmend";
    // Into an empty database (its tables are created) and into one made by --create.
    for (bool created : {false, true}) {
        SCOPED_TRACE(created);
        // Each pass gets a fresh database and points the settings at it, so the second pass never
        // sees the first pass's rows.
        db::DatabaseLocation target = freshTestDatabase({});
        pointSettingsAt(target, dir_.path() / "config");
        if (created) {
            ASSERT_EQ(runFile(dbmend, {"--create"}, dir_.path() / "create.txt").exitCode, 0);
        }
        FileRun run = runFile(dbmend, {"--import-mdb", mdb.string()}, dir_.path() / "out.txt");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("Imported 27 rows"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("into PostgreSQL"), std::string::npos) << run.output;
        for (const db::TableDef& def : db::schema::tables()) {
            EXPECT_EQ(count(target, std::string(def.name)), "3") << def.name;
        }
        EXPECT_FALSE(std::filesystem::exists(data_ / "OrvaneDB.db"));
        EXPECT_EQ(Settings("OrvaneServer").getString("DeskTop", "Version"), "B601");
    }
}

}  // namespace
}  // namespace orvane::test
