#pragma once
// A real database of the current layout (a file in a temporary folder, or a PostgreSQL
// database of the test's own when the suite runs on PostgreSQL), with the settings folder and
// the server log in the temporary folder; the settings name the database. Every fixture seeds rows
// of another site and of another server in every table; foreignRows() lets a test check they were
// never read or changed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Scalar.h"
#include "TempFolder.h"
#include "TestDatabase.h"
#include "common/DailyLog.h"
#include "common/db/Database.h"
#include "common/db/Schema.h"
#include "common/db/SiteKey.h"
#include "server/data/OperationContext.h"

namespace orvane::test {

class DataFixture : public ::testing::Test {
  protected:
    DataFixture()
        : config_("XDG_CONFIG_HOME", (dir_.path() / "config").string()),
          home_("ORVANE_HOME", dir_.path().string()),
          database_(freshTestDatabase(dir_.path() / "OrvaneDB.db")),
          log_(dir_.path() / "log", [](int, int, int) { return std::string("server.log"); }) {
        log_.open();
        pointSettingsAt(database_, dir_.path() / "config");
        db::Database created(database_, db::Database::Mode::Create);
        db::schema::create(created);
        seedForeignRows(created);
        foreignBefore_ = foreignRows(created);
        db_ = std::make_unique<db::Database>(database_);
    }

    ~DataFixture() override {
        if (db_) {
            EXPECT_EQ(foreignRows(*db_), foreignBefore_)
                << "rows of another site or server changed";
        }
    }

    // Runs SQL on the fixture's own connection (test setup and checks only).
    void sql(const std::string& text) { db_->execute(text); }

    // The first column of the first row of a query, as text ("" when no row).
    std::string scalar(const std::string& query) { return test::scalar(*db_, query); }
    // The first column of every row, joined with ','.
    std::string joined(const std::string& query) { return test::joined(*db_, query); }

    std::string logText() {
        log_.flush();
        std::ifstream in(dir_.path() / "log" / "server.log", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    data::OperationContext context() { return data::OperationContext{*db_, site_, log_}; }

    TempFolder dir_;
    ScopedEnv config_;
    ScopedEnv home_;
    db::DatabaseLocation database_;
    DailyLog log_;
    db::SiteKey site_ = db::SiteKey::defaultServer();
    std::unique_ptr<db::Database> db_;

  private:
    // Every table gets rows of site "other" and of server "other2" of site "ambrel", with the
    // same user, group and notice identifiers the tests use for the server's own rows.
    static void seedForeignRows(db::Database& db) {
        for (const char* key : {"'veltrasoft', 'other'", "'other2', 'ambrel'"}) {
            std::string k = key;
            db.execute(
                "INSERT INTO Member (ServerID, SiteID, UserID, UserName, Passwd, GroupID, "
                "Position) VALUES (" +
                k + ", 'kim', 'Other Kim', 'x', '00', 1), (" + k +
                ", 'o''brien', 'Other', 'x', '0001', 1);"
                "INSERT INTO GroupTbl VALUES (" +
                k + ", '00', 'Other root', 0), (" + k + ", '0001', 'Other dept', 1), (" + k +
                ", '0002', 'Other dept 2', 1);"
                "INSERT INTO LeavedMemo VALUES (" +
                k +
                ", 'kim', 7, 'x', 'X', 'd', 'foreign memo', 0, 1);"
                "INSERT INTO Notice (ServerID, SiteID, Name, Title, WriteDate, UserID, "
                "Content) VALUES (" +
                k +
                ", 'n', 'foreign', '9999', 'x', 'c');"
                "INSERT INTO Antenna VALUES (" +
                k +
                ", 'kim10', 'zed');"
                "INSERT INTO Blacklist VALUES (" +
                k +
                ", 'kim10', 'zed');"
                "INSERT INTO ServerInfo (ServerID, SiteID, ServerName, GroupVersion) "
                "VALUES (" +
                k + ", 'Foreign', '77');");
        }
    }

    static std::string foreignRows(db::Database& db) {
        std::string dump;
        for (const db::TableDef& t : db::schema::tables()) {
            db::Statement& st = db.prepare("SELECT * FROM \"" + std::string(t.name) +
                                           "\" WHERE NOT (SiteID = 'ambrel' AND ServerID = "
                                           "'veltrasoft') ORDER BY rowid");
            while (st.step()) {
                dump += std::string(t.name) + ":";
                for (std::size_t i = 0; i < t.columns.size(); ++i) {
                    db::DbValue v = st.column(static_cast<int>(i));
                    if (auto* s = std::get_if<std::string>(&v)) {
                        dump += *s;
                    } else if (auto* n = std::get_if<std::int64_t>(&v)) {
                        dump += std::to_string(*n);
                    }
                    dump += "|";
                }
                dump += "\n";
            }
            st.reset();
        }
        return dump;
    }

    std::string foreignBefore_;
};

}  // namespace orvane::test
