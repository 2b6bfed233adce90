#pragma once
// One connection to the database file, with a cache of prepared statements.
//
// Owns the engine's connection handle. Not thread-safe: one thread uses a connection (the store
// thread of the messenger server, or a single-threaded program). Every failure of the engine
// is thrown as DbError. The connection opens lazily on first use, so a missing file is an
// engine error at the first open of a record set.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "DbError.h"
#include "DbValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orvane::db {

// A prepared statement, reset and cleared each time it is handed out.
class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql);  // throws DbError
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // index is 0-based.
    void bind(std::size_t index, const DbValue& value);
    // True while a row is available; false when done.
    bool step();
    DbValue column(int index) const;
    std::int64_t columnInt(int index) const;
    int columnCount() const;
    void reset();

  private:
    [[noreturn]] void fail(int rc) const;

    sqlite3* db_;  // borrowed from the Database
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
  public:
    // Existing: read-write, never creates a file. Create: creates a missing file.
    // ReadOnly: reads a file of any origin and never changes it (no journal set-up either).
    enum class Mode { Existing, Create, ReadOnly };

    explicit Database(std::filesystem::path file, Mode mode = Mode::Existing);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // "OrvaneDB.db" in the data folder.
    static std::filesystem::path defaultFile();

    // Opens the file when not open yet. Existing mode never creates a file.
    void open();
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // A cached statement for the SQL text, reset and with cleared bindings; valid until the
    // connection closes. One statement of a given text is in use at a time.
    Statement& prepare(const std::string& sql);
    // Runs one or more statements without parameters.
    void execute(std::string_view sql);

    std::int64_t lastInsertKey() const;
    int changes() const;

    const std::filesystem::path& file() const { return file_; }

  private:
    std::filesystem::path file_;
    Mode mode_;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>> statements_;
};

}  // namespace orvane::db
