#pragma once
// The logical schema of the database file: every table with its columns in their fixed order,
// and an index for every selection the programs make. The one definition that Dbmend creates
// files from and that tests check against.
//
// Plain data and functions; safe from any thread.

#include <span>
#include <string_view>

#include "SqlDialect.h"

namespace orvane::db {

class Database;

struct ColumnDef {
    std::string_view name;
    ColumnType type;
};

struct TableDef {
    std::string_view name;
    std::span<const ColumnDef> columns;
};

struct IndexDef {
    std::string_view name;
    std::string_view table;
    std::span<const std::string_view> columns;
};

namespace schema {

// The layout these tables have, as [DeskTop] Version of the shared settings records it.
inline constexpr const char* kLayoutVersion = "B601";

// The tables in creation order: Member, GroupTbl, LeavedMemo, Notice, Antenna, Blacklist,
// ServerInfo, GroupBackup, MemberBackup.
std::span<const TableDef> tables();
std::span<const IndexDef> indexes();

// Creates every table and index in one transaction. Throws DbError (for instance when a table
// already exists).
void create(Database& db);

// True when the database holds the table `table` (of the schema's name).
bool hasTable(Database& db, std::string_view table);

// Drops every table of the schema that exists, in one transaction (a half-made new database
// is taken back). Throws DbError.
void drop(Database& db);

}  // namespace schema
}  // namespace orvane::db
