/*
 * Picks the per-engine dialect object and supplies the identifier, parameter, limit and row-key
 * text both engines share.
 */
#include "SqlDialect.h"

#include "DatabaseLocation.h"
#include "PostgresDialect.h"
#include "SqliteDialect.h"

namespace orvane::db {

// Both objects are built once on first call, and any engine but Postgres gets SQLite.
const SqlDialect& SqlDialect::of(Engine engine) {
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    if (engine == Engine::Postgres) {
        return postgres;
    }
    return sqlite;
}

}  // namespace orvane::db

namespace orvane::db::dialect {

// Embedded quotes are doubled, so a"b becomes "a""b".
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

std::string limit(std::size_t n) {
    return " LIMIT " + std::to_string(n);
}

std::string_view rowKey() {
    return "rowid";
}

}  // namespace orvane::db::dialect
