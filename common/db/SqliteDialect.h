#pragma once
// The SQL particular to SQLite. The portable text is SQLite's own, so native() keeps it.
//
// Immutable; safe from any thread.

#include "SqlDialect.h"

namespace orvane::db {

class SqliteDialect final : public SqlDialect {
  public:
    std::string columnType(ColumnType type) const override;
    std::string_view rowKeyColumn() const override { return {}; }
    // Takes the write lock at once, so a long write never fails half-way on another writer's
    // lock.
    std::string_view beginWrite() const override { return "BEGIN IMMEDIATE;"; }
    std::string_view connectionSetup() const override;
    std::string_view checkpoint() const override { return "PRAGMA wal_checkpoint(TRUNCATE);"; }
    std::string orderTerm(std::string_view quotedColumn, bool descending) const override;
    std::string keyFollowsRows(std::string_view, std::string_view) const override { return {}; }
    std::string_view tableCount() const override {
        return "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?";
    }
    // In WAL mode a read transaction sees the state of its first read to the end.
    std::string_view beginSnapshot() const override { return "BEGIN;"; }
    std::string native(std::string_view portable) const override { return std::string(portable); }
};

}  // namespace orvane::db
