#pragma once
// One connection to the database, with a cache of prepared statements: a SQLite file or a
// PostgreSQL database (DatabaseLocation), through the same calls. SQL handed to prepare() and
// execute() is portable (SqlDialect.h); the engine's dialect translates it.
//
// Owns the engine's connection. Not thread-safe: one thread uses a connection (the store
// thread of the messenger server, or a single-threaded program); a program with several
// database threads opens one Database per thread (debug builds check that the thread which
// opened the connection is the one using it). Every failure of the engine is thrown as
// DbError. The connection opens lazily on first use, so a missing file is an engine error at
// the first open of a record set.
//
// A PostgreSQL session that is lost (the server restarted, the session terminated) fails the
// statement that was running; the next statement opens a new session. Inside a write
// transaction the loss fails every statement until the transaction ends, so that nothing runs
// half inside, half outside it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "DatabaseLocation.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbValue.h"
#include "SqlDialect.h"
#include "Statement.h"
#include "common/OwningThread.h"

namespace orvane::db {

class Database {
  public:
    // Existing: read-write, never creates a SQLite file. Create: creates a missing SQLite
    // file (a PostgreSQL database must exist already). ReadOnly: reads a database of any
    // origin and never changes it (no journal set-up either).
    enum class Mode { Existing, Create, ReadOnly };

    explicit Database(DatabaseLocation location, Mode mode = Mode::Existing);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // "OrvaneDB.db" in the data folder.
    static std::filesystem::path defaultFile() { return DatabaseLocation::defaultFile(); }

    // Opens the connection when not open yet.
    void open();
    void close();
    bool isOpen() const { return connection_ != nullptr; }

    // A cached statement for the SQL text, reset and with cleared bindings; valid until the
    // connection closes. One statement of a given text is in use at a time.
    Statement& prepare(const std::string& sql);
    // Runs one or more statements without parameters.
    void execute(std::string_view sql);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;

    // A write transaction (Transaction.h wraps these). rollback() never throws.
    void begin();
    void commit();
    void rollback() noexcept;

    const SqlDialect& dialect() const { return *dialect_; }
    Engine engine() const { return location_.engine; }
    const DatabaseLocation& location() const { return location_; }
    // The SQLite file (empty for PostgreSQL).
    const std::filesystem::path& file() const { return location_.file; }

  private:
    DbConnection& live();

    DatabaseLocation location_;
    Mode mode_;
    const SqlDialect* dialect_;
    std::unordered_map<std::string, std::unique_ptr<Statement>> statements_;
    std::unique_ptr<DbConnection> connection_;  // declared last: statements go first
    bool inTransaction_ = false;
    OwningThread user_;  // the thread that opened the connection; checked in debug builds
};

}  // namespace orvane::db
