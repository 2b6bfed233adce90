// Dbmend --create on PostgreSQL and --copy between the engines, run as an administrator runs
// them: a demo database made on PostgreSQL travels to a SQLite file and back unchanged, a
// target that holds rows is refused, and a copy that fails half-way leaves the target empty.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunFile.h"
#include "Scalar.h"
#include "TempFolder.h"
#include "TestDatabase.h"
#include "common/db/CNoticeMDBSet.h"
#include "common/db/Database.h"
#include "common/db/Schema.h"

namespace orvane::test {
namespace {

// Runs the Dbmend program's --create, --demo and --copy options against fresh PostgreSQL databases
// and a SQLite file. Whole databases are compared through dump and rows are counted through rows.
// runDbmend launches the built program with its output captured into the given folder. dump
// renders every schema table's rows with each value's kind, so a copy that turned a number into
// text or a NULL into an empty string would not match. The fixture skips unless the tests run on
// PostgreSQL and keeps data and settings inside the temporary folder.
FileRun runDbmend(const std::filesystem::path& folder, std::vector<std::string> args) {
    return runFile(std::string(ORVANE_BIN_DIR) + "/Dbmend", std::move(args), folder / "dbmend.out");
}

// Every row of every table in its order, every value with its kind (NULL, number, text).
std::string dump(const db::DatabaseLocation& location) {
    db::Database db(location);
    std::string out;
    for (const db::TableDef& t : db::schema::tables()) {
        std::string columns;
        for (const db::ColumnDef& c : t.columns) {
            // Columns are listed in schema order and quoted through the dialect, so the dump has
            // the same layout on both engines.
            columns += (columns.empty() ? "" : ", ") + db::dialect::quote(c.name);
        }
        db::Statement& st = db.prepare("SELECT " + columns + " FROM " + db::dialect::quote(t.name) +
                                       " ORDER BY rowid");
        while (st.step()) {
            out += std::string(t.name) + ":";
            for (std::size_t i = 0; i < t.columns.size(); ++i) {
                db::DbValue v = st.column(static_cast<int>(i));
                // Text is wrapped in quotes and numbers are not, so '1' and 1 dump differently.
                if (auto* s = std::get_if<std::string>(&v)) {
                    out += "'" + *s + "'";
                } else if (auto* n = std::get_if<std::int64_t>(&v)) {
                    out += std::to_string(*n);
                } else {
                    out += "NULL";
                }
                out += "|";
            }
            out += "\n";
        }
        st.reset();
    }
    return out;
}

std::size_t rows(const db::DatabaseLocation& location) {
    db::Database db(location);
    std::size_t n = 0;
    for (const db::TableDef& t : db::schema::tables()) {
        // Sums count(*) over every schema table; scalar returns the count as text, hence stoul.
        n += std::stoul(scalar(db, "SELECT count(*) FROM " + db::dialect::quote(t.name)));
    }
    return n;
}

class DatabaseCopyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!onPostgres()) {
            GTEST_SKIP() << "PostgreSQL only";
        }
    }

    TempFolder dir_;
    ScopedEnv home_{"ORVANE_HOME", (dir_.path() / "data").string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
};

TEST_F(DatabaseCopyTest, ADemoDatabaseTravelsToSqliteAndBackUnchanged) {
    db::DatabaseLocation first = freshTestDatabase({});
    pointSettingsAt(first, dir_.path() / "config");
    // --create takes its target from the settings that pointSettingsAt wrote, and --demo fills it
    // with rows.
    FileRun created = runDbmend(dir_.path(), {"--create", "--demo"});
    ASSERT_EQ(created.exitCode, 0) << created.output;
    EXPECT_NE(created.output.find("Created PostgreSQL"), std::string::npos) << created.output;
    // The output must not reveal the password contained in the connection.
    EXPECT_EQ(created.output.find(kTestPostgresPassword), std::string::npos) << created.output;
    // A second --create on the same database is refused instead of adding the tables again.
    FileRun again = runDbmend(dir_.path(), {"--create"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.output.find("already holds the tables"), std::string::npos) << again.output;
    {
        db::Database db(first);
        // Adds a notice with a single quote, double quotes, a CRLF break and a NULL date, so the
        // dumps show these survive both copies.
        db.execute(
            "INSERT INTO Notice (ServerID, SiteID, Name, Title, WriteDate, UserID, Content) "
            "VALUES ('veltrasoft', 'ambrel', '관리자', 'o''brien \"q\"', NULL, 'admin', "
            "'줄1\r\n줄2');");
    }
    const std::string original = dump(first);
    // Requiring more than ten rows keeps the test from passing by comparing two empty dumps.
    ASSERT_GT(rows(first), 10u);

    // The copy folder is not created here, so the copy itself must create it.
    const std::string file = (dir_.path() / "copy" / "OrvaneDB.db").string();
    FileRun out = runDbmend(dir_.path(), {"--copy", first.connection, file});
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_EQ(dump(db::DatabaseLocation(file)), original);

    db::DatabaseLocation second = freshTestDatabase({});
    FileRun back = runDbmend(dir_.path(), {"--copy", file, second.connection});
    ASSERT_EQ(back.exitCode, 0) << back.output;
    EXPECT_EQ(dump(second), original);
    // The reported count must equal rows(first), the total over all tables.
    EXPECT_NE(back.output.find("Copied " + std::to_string(rows(first)) + " rows"),
              std::string::npos)
        << back.output;

    // A notice written afterwards gets a key beyond the copied ones.
    db::Database db(second);
    std::string highest = scalar(db, "SELECT MAX(BoardItemID) FROM Notice");
    // The notice is added without a BoardItemID, and moveLast reads back the row just written to
    // see which key it received.
    db::CNoticeMDBSet notice(&db);
    notice.open();
    notice.addNew();
    notice.SiteID = "ambrel";
    notice.ServerID = "veltrasoft";
    notice.Title = "new";
    notice.update();
    notice.moveLast();
    // The new key must lie above the highest copied key, so the next insert does not collide with
    // copied notices.
    EXPECT_GT(notice.BoardItemID, std::stoi(highest));

    // second now holds rows, so a copy into it is refused with exit code 1.
    FileRun refused = runDbmend(dir_.path(), {"--copy", file, second.connection});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("already holds rows"), std::string::npos) << refused.output;
}

TEST_F(DatabaseCopyTest, ACopyFailingHalfWayLeavesTheTargetEmpty) {
    db::DatabaseLocation source = freshTestDatabase({});
    pointSettingsAt(source, dir_.path() / "config");
    ASSERT_EQ(runDbmend(dir_.path(), {"--create", "--demo"}).exitCode, 0);
    db::DatabaseLocation target = freshTestDatabase({});
    {
        db::Database db(target);
        db::schema::create(db);
        // The seventh table refuses every row, after six have been copied.
        db.execute("ALTER TABLE ServerInfo ADD CONSTRAINT refuse CHECK (Port < 0);");
    }
    // The copy fails at ServerInfo, and the target, which already holds the schema, must end with
    // no rows at all.
    FileRun run = runDbmend(dir_.path(), {"--copy", source.connection, target.connection});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("nothing copied"), std::string::npos) << run.output;
    EXPECT_EQ(rows(target), 0u);
}

}  // namespace
}  // namespace orvane::test
