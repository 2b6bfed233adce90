#pragma once
// The SQL particular to PostgreSQL. Tables carry a hidden identity column "rowid" in place of
// SQLite's built-in one; text columns sort byte by byte (collation "C") and NULLs sort first
// ascending, as on SQLite, so that every ordered read returns the same rows in the same order
// on both engines.
//
// native() rewrites the portable text: each "?" marker becomes $1, $2, ... and every bare name
// of the schema (tables, columns, indexes) is quoted, since PostgreSQL folds unquoted names to
// lower case. String literals and quoted names are left as they are.
//
// Immutable; safe from any thread.

#include <set>

#include "SqlDialect.h"

namespace orvane::db {

class PostgresDialect final : public SqlDialect {
  public:
    PostgresDialect();

    std::string columnType(ColumnType type) const override;
    std::string_view rowKeyColumn() const override {
        return "rowid BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
    }
    // Row locks only: readers never wait for a writer, and writers wait only for the rows
    // another transaction changes.
    std::string_view beginWrite() const override { return "BEGIN;"; }
    std::string_view connectionSetup() const override { return {}; }
    std::string_view checkpoint() const override { return {}; }
    std::string orderTerm(std::string_view quotedColumn, bool descending) const override;
    std::string keyFollowsRows(std::string_view table, std::string_view column) const override;
    std::string_view tableCount() const override {
        return "SELECT count(*) FROM information_schema.tables WHERE table_schema = "
               "current_schema() AND table_name = ?";
    }
    std::string_view beginSnapshot() const override {
        return "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY;";
    }
    std::string native(std::string_view portable) const override;

  private:
    std::set<std::string, std::less<>> names_;  // the schema's mixed-case names
};

}  // namespace orvane::db
