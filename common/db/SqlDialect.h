#pragma once
// Every piece of SQL text that is particular to the engine. The rest of the database layer
// writes portable SQL through these functions, so that a second engine (PostgreSQL is planned)
// only needs its own version of this file and of the connection class.
//
// Pure functions; safe from any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::db {

enum class ColumnType {
    Text,      // short text
    LongText,  // long text (memo bodies)
    Long,      // 32-bit integer
    Boolean,   // 0 / 1
    Date,      // ISO text or NULL
    AutoKey,   // integer key the database assigns on insert
};

namespace dialect {

// A quoted identifier (table or column name); names keep their case.
std::string quote(std::string_view identifier);

// The n-th (0-based) parameter marker of a statement.
std::string parameter(std::size_t index);

// The column type of a CREATE TABLE.
std::string columnType(ColumnType type);

// The clause that limits a query to its first n rows.
std::string limit(std::size_t n);

// The hidden column that identifies a row of any table (the row a record set edits or deletes).
std::string_view rowKey();

// Statements run on every new connection (journal, durability).
std::string_view connectionSetup();

// Writes everything the journal holds into the database file itself (before a new file is
// handed over).
std::string_view checkpoint();

// Milliseconds a statement waits for another process's lock before it fails.
constexpr int kBusyTimeoutMs = 10000;

}  // namespace dialect
}  // namespace orvane::db
