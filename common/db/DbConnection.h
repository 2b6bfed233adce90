#pragma once
// One open connection of an engine, behind the Database that owns it.
//
// Not thread-safe: used on the thread of its Database only. Every failure is thrown as DbError.

#include <memory>
#include <string_view>

#include "Statement.h"

namespace orvane::db {

class DbConnection {
  public:
    DbConnection() = default;
    virtual ~DbConnection() = default;
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // sql: the engine's own text (the dialect has translated it already).
    virtual std::unique_ptr<Statement> prepare(std::string_view sql) = 0;
    // One or more statements without parameters.
    virtual void execute(std::string_view sql) = 0;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    virtual int changes() const = 0;
    // True once the link to the database server is gone; the Database then opens a new one.
    virtual bool lost() const = 0;
};

}  // namespace orvane::db
