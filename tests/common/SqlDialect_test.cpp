// What differs between the engines without a server: the PostgreSQL form of the portable SQL,
// and where the configured database is and how its password is kept.

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "common/Secrets.h"
#include "common/Settings.h"
#include "common/db/DatabaseLocation.h"
#include "common/db/PostgresDialect.h"

namespace {

using orvane::db::DatabaseLocation;
using orvane::db::Engine;
using orvane::test::ScopedEnv;
using orvane::test::TempFolder;

// Each case maps portable SQL to the form PostgreSQL runs: known schema names get double quotes,
// '?' markers become $1, $2 and so on in order of appearance, and text inside single or double
// quotes is copied unchanged, an unclosed literal at the end included.
TEST(PostgresDialect, QuotesTheSchemasNamesAndNumbersTheMarkersButNeverInsideQuotes) {
    const orvane::db::PostgresDialect d;
    const struct {
        const char* portable;
        const char* native;
    } cases[] = {
        {"SELECT MAX(Port) FROM ServerInfo WHERE IPAddr = ?",
         "SELECT MAX(\"Port\") FROM \"ServerInfo\" WHERE \"IPAddr\" = $1"},
        {"UPDATE Member SET bOnline = ? WHERE UserID = ? AND rowid = ?",
         "UPDATE \"Member\" SET \"bOnline\" = $1 WHERE \"UserID\" = $2 AND rowid = $3"},
        // Literals and quoted names stay as they are, doubled quotes included.
        {"SELECT 'Member ? o''Name' FROM \"GroupTbl\" WHERE Name = '?'",
         "SELECT 'Member ? o''Name' FROM \"GroupTbl\" WHERE \"Name\" = '?'"},
        // Only the exact spelling is a schema name; keywords and other words are left alone.
        {"SELECT count(*) AS name, POSITION FROM Notice_x",
         "SELECT count(*) AS name, POSITION FROM Notice_x"},
        {"CREATE INDEX Member_User ON Member (SiteID)",
         "CREATE INDEX \"Member_User\" ON \"Member\" (\"SiteID\")"},
        {"SELECT 'unclosed ?", "SELECT 'unclosed ?"},
    };
    // Streaming the portable text names the failing case in the test output.
    for (const auto& c : cases) {
        EXPECT_EQ(d.native(c.portable), c.native) << c.portable;
    }
}

TEST(PostgresDialect, SortsNullsFirstAsSqliteDoes) {
    const orvane::db::PostgresDialect d;
    // SQLite puts NULLs first when sorting ascending and last when sorting descending; the added
    // NULLS FIRST and NULLS LAST make PostgreSQL order rows the same way.
    EXPECT_EQ(d.orderTerm("\"Position\"", false), "\"Position\" NULLS FIRST");
    EXPECT_EQ(d.orderTerm("\"Position\"", true), "\"Position\" DESC NULLS LAST");
}

// Members initialise in declaration order, so both environment variables point at the temporary
// folder before settings_ opens its file there.
class ConfiguredDatabase : public ::testing::Test {
  protected:
    TempFolder dir_;
    ScopedEnv home_{"ORVANE_HOME", dir_.path().string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", dir_.path().string()};
    orvane::Settings settings_{"OrvaneServer"};
};

// With no Database/Connection setting, the location is SQLite, with the database file in the
// folder ORVANE_HOME names.
TEST_F(ConfiguredDatabase, WithoutAConnectionStringItIsTheSqliteFileOfTheDataFolder) {
    DatabaseLocation l = DatabaseLocation::configured();
    EXPECT_EQ(l.engine, Engine::Sqlite);
    EXPECT_EQ(l.file, dir_.path() / "OrvaneDB.db");
}

TEST_F(ConfiguredDatabase, APasswordInTheClearIsSealedAndMovedOutOfTheConnectionString) {
    // The password is quoted and contains a space, so reading the connection string must honour
    // the quotes.
    settings_.setString("Database", "Connection",
                        "host=db.example dbname=orvane user=quill password='s3cr et'");
    DatabaseLocation l = DatabaseLocation::configured();
    EXPECT_EQ(l.engine, Engine::Postgres);
    EXPECT_EQ(l.password, "s3cr et");
    std::string stored = settings_.getString("Database", "Connection");
    // Once configured() has run, the stored connection string no longer holds the password and its
    // values are re-quoted, as dbname='orvane' shows; the password now lives in a sealed
    // Database/Password setting.
    EXPECT_EQ(stored.find("s3cr"), std::string::npos) << stored;
    EXPECT_NE(stored.find("dbname='orvane'"), std::string::npos) << stored;
    EXPECT_TRUE(orvane::Secrets::isSealed(settings_.getString("Database", "Password")));
    // describe() gives a text for display that leaves the password out.
    EXPECT_EQ(l.describe().find("s3cr"), std::string::npos) << l.describe();

    // Read again: the same database and password, from the sealed setting.
    DatabaseLocation again = DatabaseLocation::configured();
    // A second read finds the rewritten string as stored and opens the sealed password.
    EXPECT_EQ(again.connection, stored);
    EXPECT_EQ(again.password, "s3cr et");
}

TEST_F(ConfiguredDatabase, APlainPasswordSettingIsSealedOnFirstRead) {
    settings_.setString("Database", "Connection", "host=/run/pg dbname=orvane");
    settings_.setString("Database", "Password", "plain");
    EXPECT_EQ(DatabaseLocation::configured().password, "plain");
    // Reading a plain Password setting rewrites it in sealed form; the next read opens it back to
    // the same value.
    EXPECT_TRUE(orvane::Secrets::isSealed(settings_.getString("Database", "Password")));
    EXPECT_EQ(DatabaseLocation::configured().password, "plain");
}

}  // namespace
