#pragma once
// Creates a database of the current layout, never touching an existing one.
//
// A SQLite file is built under a temporary name beside the target and linked into place only
// when complete. A PostgreSQL database (which must exist, empty of the layout's tables) gets
// the tables in one transaction; when filling them fails they are dropped again.
// Single-threaded (Dbmend's main thread).

#include <functional>
#include <string>

#include "common/db/Database.h"

namespace orvane::dbmend {

class DatabaseCreator {
  public:
    // Fills the new database before it is handed over (for instance with demo rows); may
    // throw DbError.
    using Fill = std::function<void(db::Database&)>;

    explicit DatabaseCreator(db::DatabaseLocation target) : target_(std::move(target)) {}

    // True when the database was created; otherwise `error` says why (an existing database is
    // left exactly as it was).
    bool create(const Fill& fill, std::string& error);

  private:
    bool createFile(const Fill& fill, std::string& error);
    bool createTables(const Fill& fill, std::string& error);

    db::DatabaseLocation target_;
};

}  // namespace orvane::dbmend
