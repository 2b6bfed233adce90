/*
 * Wraps the SQLite C API behind the DbConnection and Statement interfaces. The connection opens
 * the file and sets error and lock-wait behaviour. prepare hands out SqliteStatement objects that
 * borrow its handle, bind DbValues, step through rows and convert columns back into DbValues. Each
 * failure becomes a DbError carrying SQLite's extended code and message.
 */
#include "SqliteConnection.h"

#include <sqlite3.h>

#include <string>

#include "DbError.h"
#include "SqlDialect.h"
#include "common/FileModes.h"

namespace orvane::db {
namespace {

// With a handle, the code and message are the connection's latest error; without one, only rc and
// its generic text are known.
[[noreturn]] void throwFor(sqlite3* db, int rc) {
    int code = db != nullptr ? sqlite3_extended_errcode(db) : rc;
    const char* text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw DbError(code, text != nullptr ? text : "unknown database error");
}

class SqliteStatement final : public Statement {
  public:
    SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
        // The persistent flag tells SQLite the statement will be kept and reused, as the
        // Database's cache does.
        int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
        if (rc != SQLITE_OK) {
            throwFor(db_, rc);
        }
    }
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    void bind(std::size_t index, const DbValue& value) override {
        // SQLite numbers parameters from 1, and SQLITE_TRANSIENT makes it copy the text, so the
        // DbValue need not outlive the call.
        int at = static_cast<int>(index) + 1;
        int rc = SQLITE_OK;
        if (const auto* i = std::get_if<std::int64_t>(&value)) {
            rc = sqlite3_bind_int64(stmt_, at, *i);
        } else if (const auto* s = std::get_if<std::string>(&value)) {
            rc = sqlite3_bind_text(stmt_, at, s->data(), static_cast<int>(s->size()),
                                   SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(stmt_, at);
        }
        if (rc != SQLITE_OK) {
            throwFor(db_, rc);
        }
    }

    bool step() override {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            return false;
        }
        // Resetting before the throw returns the cached statement to its start, so its next step
        // runs it afresh.
        sqlite3_reset(stmt_);
        throwFor(db_, rc);
    }

    DbValue column(int index) const override {
        switch (sqlite3_column_type(stmt_, index)) {
            case SQLITE_NULL:
                return std::monostate{};
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index));
            // Text and blob values are read with their byte length, so embedded zero bytes
            // survive, and a null pointer gives an empty string.
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
                int size = sqlite3_column_bytes(stmt_, index);
                return std::string(text != nullptr ? text : "", static_cast<std::size_t>(size));
            }
        }
    }

    std::int64_t columnInt(int index) const override { return sqlite3_column_int64(stmt_, index); }
    int columnCount() const override { return sqlite3_column_count(stmt_); }
    void reset() override {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

  private:
    sqlite3* db_;  // borrowed from the connection
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file, bool create, bool readOnly) {
    int flags = SQLITE_OPEN_NOMUTEX | (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    if (create) {
        flags |= SQLITE_OPEN_CREATE;
        // SQLite makes a new file readable by everyone the umask allows, and gives the WAL and
        // SHM files the database file's mode: the file is made here with the data's own mode.
        FileModes::createFile(file);
    }
    int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The message is copied out before the close because it lives in the handle, and SQLite
        // can return a handle that must still be closed even when opening fails.
        DbError error(db_ != nullptr ? sqlite3_extended_errcode(db_) : rc,
                      std::string(db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)) +
                          ": " + file.string());
        sqlite3_close(db_);
        throw error;
    }
    // Extended codes give failing calls the detailed result, and the busy timeout makes a
    // statement wait for another process's lock before it fails.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, dialect::kBusyTimeoutMs);
}

SqliteConnection::~SqliteConnection() {
    sqlite3_close(db_);
}

std::unique_ptr<Statement> SqliteConnection::prepare(std::string_view sql) {
    return std::make_unique<SqliteStatement>(db_, sql);
}

void SqliteConnection::execute(std::string_view sql) {
    std::string text(sql);
    char* message = nullptr;
    // sqlite3_exec runs each semicolon-separated statement of the text in turn, and its error
    // message is allocated by SQLite, so it is freed after being copied.
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string description = message != nullptr ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw DbError(sqlite3_extended_errcode(db_), description);
    }
}

int SqliteConnection::changes() const {
    return sqlite3_changes(db_);
}

}  // namespace orvane::db
