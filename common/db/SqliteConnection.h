#pragma once
// A connection to a SQLite database file (the C API), and its prepared statements.
//
// Owns the sqlite3 handle; its statements borrow it and are finalized before it closes (the
// Database drops them first). Used on one thread only.

#include <filesystem>

#include "DbConnection.h"

struct sqlite3;

namespace orvane::db {

class SqliteConnection final : public DbConnection {
  public:
    // create: a missing file is created; readOnly: nothing is ever written (no journal set-up).
    SqliteConnection(const std::filesystem::path& file, bool create, bool readOnly);
    ~SqliteConnection() override;

    std::unique_ptr<Statement> prepare(std::string_view sql) override;
    void execute(std::string_view sql) override;
    int changes() const override;
    bool lost() const override { return false; }

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace orvane::db
