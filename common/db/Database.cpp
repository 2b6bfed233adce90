#include "Database.h"

#include <sqlite3.h>

#include "SqlDialect.h"
#include "common/Paths.h"

namespace orvane::db {
namespace {

[[noreturn]] void throwFor(sqlite3* db, int rc) {
    int code = db != nullptr ? sqlite3_extended_errcode(db) : rc;
    const char* text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw DbError(code, text != nullptr ? text : "unknown database error");
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        throwFor(db_, rc);
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::fail(int rc) const {
    throwFor(db_, rc);
}

void Statement::bind(std::size_t index, const DbValue& value) {
    int at = static_cast<int>(index) + 1;
    int rc = SQLITE_OK;
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        rc = sqlite3_bind_int64(stmt_, at, *i);
    } else if (const auto* s = std::get_if<std::string>(&value)) {
        rc = sqlite3_bind_text(stmt_, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else {
        rc = sqlite3_bind_null(stmt_, at);
    }
    if (rc != SQLITE_OK) {
        fail(rc);
    }
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    sqlite3_reset(stmt_);
    fail(rc);
}

DbValue Statement::column(int index) const {
    switch (sqlite3_column_type(stmt_, index)) {
        case SQLITE_NULL:
            return std::monostate{};
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index));
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
            int size = sqlite3_column_bytes(stmt_, index);
            return std::string(text != nullptr ? text : "", static_cast<std::size_t>(size));
        }
    }
}

std::int64_t Statement::columnInt(int index) const {
    return sqlite3_column_int64(stmt_, index);
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Database::Database(std::filesystem::path file, Mode mode) : file_(std::move(file)), mode_(mode) {}

Database::~Database() {
    close();
}

std::filesystem::path Database::defaultFile() {
    return dataFolder() / "OrvaneDB.db";
}

void Database::open() {
    if (db_ != nullptr) {
        return;
    }
    int flags = SQLITE_OPEN_NOMUTEX;
    if (mode_ == Mode::ReadOnly) {
        flags |= SQLITE_OPEN_READONLY;
    } else {
        flags |= SQLITE_OPEN_READWRITE;
    }
    if (mode_ == Mode::Create) {
        flags |= SQLITE_OPEN_CREATE;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file_.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        DbError error(db != nullptr ? sqlite3_extended_errcode(db) : rc,
                      std::string(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ": " +
                          file_.string());
        sqlite3_close(db);
        throw error;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, dialect::kBusyTimeoutMs);
    db_ = db;
    if (mode_ == Mode::ReadOnly) {
        return;
    }
    try {
        execute(dialect::connectionSetup());
    } catch (...) {
        close();
        throw;
    }
}

void Database::close() {
    statements_.clear();
    if (db_ != nullptr) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

Statement& Database::prepare(const std::string& sql) {
    open();
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        it = statements_.emplace(sql, std::make_unique<Statement>(db_, sql)).first;
    }
    it->second->reset();
    return *it->second;
}

void Database::execute(std::string_view sql) {
    open();
    std::string text(sql);
    char* message = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string description = message != nullptr ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw DbError(sqlite3_extended_errcode(db_), description);
    }
}

std::int64_t Database::lastInsertKey() const {
    return db_ != nullptr ? sqlite3_last_insert_rowid(db_) : 0;
}

int Database::changes() const {
    return db_ != nullptr ? sqlite3_changes(db_) : 0;
}

}  // namespace orvane::db
