#pragma once
// A connection to a PostgreSQL database over libpq, and its prepared statements (named
// server-side statements, run with every value bound as a parameter, text in and out).
//
// Owns the PGconn; its statements borrow it and are dropped before it closes (the Database
// drops them first). Used on one thread only. When the server ends the session (a restart,
// pg_terminate_backend) the running statement fails with DbError and lost() turns true.

#include <string>

#include "DatabaseLocation.h"
#include "DbConnection.h"
#include "DbError.h"

struct pg_conn;

namespace orvane::db {

class PostgresConnection final : public DbConnection {
  public:
    PostgresConnection(const DatabaseLocation& location, bool readOnly);
    ~PostgresConnection() override;

    std::unique_ptr<Statement> prepare(std::string_view sql) override;
    void execute(std::string_view sql) override;
    int changes() const override { return changes_; }
    bool lost() const override;

    // For the statements: the last command's row count, and the error of a failed call
    // (result: its PGresult, may be null).
    void setChanges(int n) { changes_ = n; }
    DbError error(const void* result) const;

  private:
    pg_conn* conn_ = nullptr;
    int changes_ = 0;
    unsigned long nextName_ = 0;
};

}  // namespace orvane::db
