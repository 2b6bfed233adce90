#pragma once
// The database a test writes, on the backend its suite runs on. Without ORVANE_TEST_POSTGRES
// it is a SQLite file. With it (the socket folder of the throwaway cluster the tests labelled
// "postgresql" share, set by CTest) it is a new PostgreSQL database of the test's own in that
// cluster, so that tests run in parallel. pointSettingsAt() writes [Database] of the shared
// settings so that every program the test starts (and DatabaseLocation::configured()) uses it.

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "common/Settings.h"
#include "common/db/Database.h"

namespace orvane::test {

// The cluster's superuser and its password (postgres-cluster.sh sets them).
inline constexpr const char* kTestPostgresUser = "orvane";
inline constexpr const char* kTestPostgresPassword = "orvane-test";

// The cluster's socket folder; empty when the suite runs on SQLite.
inline std::string testPostgresFolder() {
    const char* folder = ::getenv("ORVANE_TEST_POSTGRES");
    return folder != nullptr ? folder : "";
}

inline bool onPostgres() {
    return !testPostgresFolder().empty();
}

// A database of the cluster by name (no password in the string: it travels apart).
inline db::DatabaseLocation testPostgresDatabase(const std::string& name) {
    return db::DatabaseLocation::postgres(
        "host=" + testPostgresFolder() + " dbname=" + name + " user=" + kTestPostgresUser,
        kTestPostgresPassword);
}

// On SQLite: sqliteFile (not created). On PostgreSQL: a new, empty database.
inline db::DatabaseLocation freshTestDatabase(const std::filesystem::path& sqliteFile) {
    if (!onPostgres()) {
        return db::DatabaseLocation(sqliteFile);
    }
    static std::atomic<int> counter{0};
    std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    db::Database admin(testPostgresDatabase("postgres"));
    admin.execute("CREATE DATABASE " + name + " TEMPLATE template0 STRATEGY FILE_COPY;");
    return testPostgresDatabase(name);
}

// The engine's description of a statement on a table that does not exist.
inline std::string missingTableText(const std::string& table) {
    return onPostgres() ? "relation \"" + table + "\" does not exist" : "no such table: " + table;
}

// Points the shared settings under configHome ($XDG_CONFIG_HOME of the programs) at the
// database: nothing for SQLite (the file in the data folder is the default), the connection
// string and the sealed password for PostgreSQL.
inline void pointSettingsAt(const db::DatabaseLocation& location,
                            const std::filesystem::path& configHome) {
    if (location.engine != db::Engine::Postgres) {
        return;
    }
    ScopedEnv config("XDG_CONFIG_HOME", configHome.string());
    Settings settings("OrvaneServer");
    settings.setString("Database", "Connection", location.connection);
    settings.setProtected("Database", "Password", location.password);
}

}  // namespace orvane::test
