#pragma once
// Where the database lives: a SQLite file, or a PostgreSQL database named by a libpq
// connection string (with its password kept apart, never written into that string).
//
// A plain value; safe to copy between threads. The password is never part of describe().

#include <filesystem>
#include <string>

namespace orvane::db {

enum class Engine { Sqlite, Postgres };

struct DatabaseLocation {
    Engine engine = Engine::Sqlite;
    std::filesystem::path file;  // SQLite
    std::string connection;      // PostgreSQL: libpq connection string, without the password
    std::string password;        // PostgreSQL: empty when the server needs none

    DatabaseLocation() = default;
    // A SQLite file.
    DatabaseLocation(std::filesystem::path sqliteFile)  // NOLINT: a file is a location
        : file(std::move(sqliteFile)) {}
    static DatabaseLocation postgres(std::string connection, std::string password = {});

    // "OrvaneDB.db" in the data folder.
    static std::filesystem::path defaultFile();
    // The database every program of the installation shares: PostgreSQL when [Database]
    // Connection of the shared settings holds a connection string (its password the protected
    // value [Database] Password), else the SQLite file defaultFile(). A password found in the
    // connection string itself, or stored in the clear, is moved into the sealed setting.
    static DatabaseLocation configured();

    // For messages and logs: the file, or the connection string (no password).
    std::string describe() const;
};

}  // namespace orvane::db
