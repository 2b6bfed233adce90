/*
 * Reads old-layout tables through a read-only db::Database. The constructor checks that the file
 * exists before opening it, rowCount finds the table in sqlite_master before counting, and read
 * streams the named columns in rowid order as SourceValues.
 */
#include "SqliteSource.h"

#include <system_error>
#include <variant>

#include "common/db/SqlDialect.h"

namespace orvane::dbmend {
namespace {

// SQLite's "unable to open database file", for a file that is not there at all (opening
// read-only would report it too, but less clearly).
constexpr int kCannotOpen = 14;

// Integers become decimal text and strings pass unchanged; every other kind, NULL among them,
// becomes nullopt.
SourceValue toSource(const db::DbValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*i);
    }
    if (const auto* s = std::get_if<std::string>(&value)) {
        return *s;
    }
    return std::nullopt;
}

}  // namespace

SqliteSource::SqliteSource(std::filesystem::path file)
    : file_(std::move(file)), db_(file_, db::Database::Mode::ReadOnly) {
    std::error_code ec;
    // Checked before open() so a missing file throws with its path; the error_code keeps the check
    // itself from throwing.
    if (!std::filesystem::is_regular_file(file_, ec)) {
        throw db::DbError(kCannotOpen, "unable to open database file: " + file_.string());
    }
    db_.open();
}

std::optional<std::size_t> SqliteSource::rowCount(std::string_view table) {
    db::Statement& exists =
        db_.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    exists.bind(0, std::string(table));
    exists.step();
    bool found = exists.columnInt(0) > 0;
    exists.reset();
    // A missing table gives nullopt, so the count query never names it.
    if (!found) {
        return std::nullopt;
    }
    db::Statement& count = db_.prepare("SELECT count(*) FROM " + db::dialect::quote(table));
    count.step();
    auto n = static_cast<std::size_t>(count.columnInt(0));
    count.reset();
    return n;
}

void SqliteSource::read(std::string_view table, std::span<const std::string_view> columns,
                        const std::function<void(const SourceRow&)>& row) {
    std::string list;
    for (std::string_view c : columns) {
        list += (list.empty() ? "" : ", ") + db::dialect::quote(c);
    }
    // Table order: the order the rows were written in.
    db::Statement& st =
        db_.prepare("SELECT " + list + " FROM " + db::dialect::quote(table) + " ORDER BY rowid");
    // One vector is refilled for every row, so a callback must copy what it keeps.
    SourceRow values(columns.size());
    try {
        while (st.step()) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                values[i] = toSource(st.column(static_cast<int>(i)));
            }
            row(values);
        }
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
}

}  // namespace orvane::dbmend
