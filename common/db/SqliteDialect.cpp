#include "SqliteDialect.h"

namespace orvane::db {

std::string SqliteDialect::columnType(ColumnType type) const {
    switch (type) {
        case ColumnType::Text:
        case ColumnType::LongText:
        case ColumnType::Date:
            return "TEXT";
        case ColumnType::Long:
            return "INTEGER DEFAULT 0";
        case ColumnType::Boolean:
            return "INTEGER NOT NULL DEFAULT 0";
        case ColumnType::AutoKey:
            return "INTEGER PRIMARY KEY AUTOINCREMENT";
    }
    return "TEXT";
}

std::string_view SqliteDialect::connectionSetup() const {
    // WAL lets the servers, the hosting manager and Dbmend read while one of them writes;
    // NORMAL durability in WAL mode survives a crash of any program (not a power cut of the
    // machine's last few commits) and keeps each short write free of a disk flush.
    return "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";
}

std::string SqliteDialect::orderTerm(std::string_view quotedColumn, bool descending) const {
    return std::string(quotedColumn) + (descending ? " DESC" : "");
}

}  // namespace orvane::db
