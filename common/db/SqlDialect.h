#pragma once
// The SQL of the database layer. Programs write portable SQL: "?" parameter markers, the
// schema's names as they stand (quoted or not), the hidden row key "rowid", standard clauses.
// What differs between the engines lives in one SqlDialect class per engine (SqliteDialect,
// PostgresDialect): column types, the write transaction, connection set-up, and the
// translation of the portable text into the engine's own.
//
// The free functions below are the same for both engines. Everything here is pure and safe
// from any thread; the dialect objects are immutable singletons.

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

enum class Engine;

class SqlDialect {
  public:
    virtual ~SqlDialect() = default;

    static const SqlDialect& of(Engine engine);

    // The column type of a CREATE TABLE.
    virtual std::string columnType(ColumnType type) const = 0;
    // The definition of the hidden row key column a CREATE TABLE appends ("" when the engine
    // keeps one of its own).
    virtual std::string_view rowKeyColumn() const = 0;
    // Begins a write transaction.
    virtual std::string_view beginWrite() const = 0;
    // Statements run on every new read-write connection.
    virtual std::string_view connectionSetup() const = 0;
    // Makes everything the journal holds durable in the database itself before a new database
    // is handed over ("" when there is nothing to do).
    virtual std::string_view checkpoint() const = 0;
    // A term of ORDER BY for a quoted column; NULLs sort first ascending on both engines.
    virtual std::string orderTerm(std::string_view quotedColumn, bool descending) const = 0;
    // After rows were inserted with explicit values of an AutoKey column: the statement that
    // makes the next assigned key follow them ("" when the engine needs none).
    virtual std::string keyFollowsRows(std::string_view table, std::string_view column) const = 0;
    // A query with one parameter, a table name: 1 when the database holds the table, else 0.
    virtual std::string_view tableCount() const = 0;
    // Begins a read-only transaction that sees one consistent state of every table.
    virtual std::string_view beginSnapshot() const = 0;
    // The portable SQL text in the engine's own form.
    virtual std::string native(std::string_view portable) const = 0;
};

namespace dialect {

// A quoted identifier (table or column name); names keep their case.
std::string quote(std::string_view identifier);

// The n-th (0-based) parameter marker of a statement.
std::string parameter(std::size_t index);

// The clause that limits a query to its first n rows.
std::string limit(std::size_t n);

// The hidden column that identifies a row of any table (the row a record set edits or deletes).
std::string_view rowKey();

// Milliseconds a statement waits for another process's lock before it fails.
constexpr int kBusyTimeoutMs = 10000;

}  // namespace dialect
}  // namespace orvane::db
