#include "SqlDialect.h"

namespace orvane::db::dialect {

std::string quote(std::string_view identifier) {
    std::string out = "\"";
    for (char c : identifier) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

std::string parameter(std::size_t /*index*/) {
    return "?";
}

std::string columnType(ColumnType type) {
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

std::string limit(std::size_t n) {
    return " LIMIT " + std::to_string(n);
}

std::string_view rowKey() {
    return "rowid";
}

std::string_view connectionSetup() {
    // WAL lets the servers, the hosting manager and Dbmend read while one of them writes;
    // NORMAL durability in WAL mode survives a crash of any program (not a power cut of the
    // machine's last few commits) and keeps each short write free of a disk flush.
    return "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";
}

std::string_view checkpoint() {
    return "PRAGMA wal_checkpoint(TRUNCATE);";
}

}  // namespace orvane::db::dialect
