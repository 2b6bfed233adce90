// The site list read through unixODBC from a real PostgreSQL cluster the test starts itself.
#include <gtest/gtest.h>

#include "PostgresCluster.h"
#include "TempFolder.h"
#include "common/Secrets.h"
#include "common/Settings.h"
#include "hosting/registry/SiteDirectory.h"

namespace orvane::test {
namespace {

using hosting::SiteSource;

// Each test gets its own PostgreSQL cluster holding the site table and an ODBC data source.
// XDG_CONFIG_HOME points at a temporary folder, so the Settings a test writes land there.
class SiteList : public ::testing::Test {
  protected:
    void SetUp() override {
        // missing() returns the reason the cluster cannot run, empty when everything is there; a
        // non-empty reason skips the test instead of failing it.
        if (std::string why = PostgresCluster::missing(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        // The password has a quote and a semicolon, so the connection must carry it through
        // intact.
        ASSERT_EQ(cluster_.start("quill", "p@ss'word;1"), "");
        // The rows are not inserted in sorted order, and one id is non-ASCII, so the first test
        // can show that ids come back in table order, unsorted and unmangled.
        ASSERT_EQ(cluster_.sql("CREATE SCHEMA dbo;"
                               "CREATE TABLE dbo.SiteAdminTable (SiteID varchar(255), "
                               "SiteURL varchar(255), Sitepasswd varchar(255), "
                               "ServiceURL varchar(255), Messenger varchar(255), "
                               "Path varchar(255), Email varchar(255));"
                               "INSERT INTO dbo.SiteAdminTable (SiteID, Email) VALUES "
                               "('zeta', 'z@example.com'), ('acme', NULL), ('한빛', NULL);"),
                  "");
        // The data source is registered as "OrvaneServer", the name fromSettings is then expected
        // to report.
        cluster_.writeDataSource("OrvaneServer");
    }

    PostgresCluster cluster_;
    TempFolder config_;
    ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.path().string()};
};

TEST_F(SiteList, ReadsTheSiteIdsInTableOrderWithTheProtectedPassword) {
    Settings settings("Pellmar");
    settings.setString("SiteDatabase", "Table", "dbo.SiteAdminTable");
    // Written by hand in the clear: sealed the first time it is read.
    settings.setString("SiteDatabase", "Password", "p@ss'word;1");
    // Reading the settings seals the clear password as a side effect, and the next check sees that
    // in the stored value.
    SiteSource source = SiteSource::fromSettings(settings);
    EXPECT_EQ(source.dataSource, "OrvaneServer");
    EXPECT_EQ(source.user, "quill");
    EXPECT_TRUE(Secrets::isSealed(settings.getString("SiteDatabase", "Password")));

    hosting::SiteList list = hosting::readSites(source);
    ASSERT_TRUE(list.ok()) << list.error;
    EXPECT_EQ(list.siteIDs, (std::vector<std::string>{"zeta", "acme", "한빛"}));
}

TEST_F(SiteList, FailuresComeBackAsTheDatabasesText) {
    // Only the password and the table are set; every other field keeps its default.
    SiteSource source;
    source.password = "wrong";
    source.table = "dbo.SiteAdminTable";
    hosting::SiteList wrongPassword = hosting::readSites(source);
    EXPECT_FALSE(wrongPassword.ok());
    EXPECT_NE(wrongPassword.error.find("password"), std::string::npos) << wrongPassword.error;

    source.password = "p@ss'word;1";
    source.table = "[dbo].[SiteAdminTable]";  // the default, in another server's dialect
    EXPECT_FALSE(hosting::readSites(source).ok());

    // The table name carries a second statement and is refused with a reason. The count of three
    // rows afterwards shows the table was not dropped.
    source.table = "dbo.SiteAdminTable; DROP TABLE dbo.SiteAdminTable";
    hosting::SiteList refused = hosting::readSites(source);
    EXPECT_NE(refused.error.find("not a plain qualified name"), std::string::npos);
    source.table = "dbo.SiteAdminTable";
    EXPECT_EQ(hosting::readSites(source).siteIDs.size(), 3u);
}

}  // namespace
}  // namespace orvane::test
