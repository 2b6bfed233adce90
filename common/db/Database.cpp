/*
 * Opens the engine's connection lazily through live(), which every statement path calls first.
 * Prepared statements are cached under their portable SQL text. Whether a write transaction is
 * open is tracked, so that a lost session inside one is reported instead of being reconnected
 * silently.
 */
#include "Database.h"

#include "PostgresConnection.h"
#include "SqliteConnection.h"

namespace orvane::db {
namespace {

// The error of every statement of a transaction whose session was lost.
constexpr int kConnectionFailure = 8006;

}  // namespace

Database::Database(DatabaseLocation location, Mode mode)
    : location_(std::move(location)), mode_(mode), dialect_(&SqlDialect::of(location_.engine)) {}

Database::~Database() {
    close();
}

void Database::open() {
    if (connection_ != nullptr) {
        return;
    }
    bool readOnly = mode_ == Mode::ReadOnly;
    if (location_.engine == Engine::Postgres) {
        connection_ = std::make_unique<PostgresConnection>(location_, readOnly);
    } else {
        connection_ =
            std::make_unique<SqliteConnection>(location_.file, mode_ == Mode::Create, readOnly);
    }
    // Read-only connections skip the dialect's setup, and an empty setup string runs nothing.
    if (readOnly || dialect_->connectionSetup().empty()) {
        return;
    }
    try {
        connection_->execute(dialect_->connectionSetup());
    } catch (...) {
        // Closing after a failed setup leaves isOpen() false, so the next call opens a fresh
        // connection instead of reusing a half-prepared one.
        close();
        throw;
    }
}

void Database::close() {
    // The cached statements belong to the connection and are destroyed before it.
    statements_.clear();
    connection_.reset();
}

DbConnection& Database::live() {
    if (connection_ == nullptr) {
        // The thread that first opens the connection becomes its recorded owner, and every later
        // call is checked against it.
        user_.adopt();
    }
    user_.check();
    if (connection_ != nullptr && connection_->lost()) {
        // The error is raised on every call until commit() or rollback() clears the flag. Outside
        // a transaction, the lost session is closed and reopened below.
        if (inTransaction_) {
            throw DbError(kConnectionFailure,
                          "the connection to the database was lost during the transaction");
        }
        close();
    }
    open();
    return *connection_;
}

Statement& Database::prepare(const std::string& sql) {
    DbConnection& c = live();
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        // The cache is keyed by the portable text, and the statement stores the dialect's native
        // translation of it.
        it = statements_.emplace(sql, c.prepare(dialect_->native(sql))).first;
    }
    it->second->reset();
    return *it->second;
}

void Database::execute(std::string_view sql) {
    live().execute(dialect_->native(sql));
}

int Database::changes() const {
    return connection_ != nullptr ? connection_->changes() : 0;
}

void Database::begin() {
    live().execute(dialect_->beginWrite());
    // The flag is set only after BEGIN succeeds.
    inTransaction_ = true;
}

void Database::commit() {
    live().execute("COMMIT;");
    // If COMMIT throws, the flag stays set until rollback() clears it.
    inTransaction_ = false;
}

void Database::rollback() noexcept {
    // The flag is cleared first, so the next statement may reconnect even if the session is gone.
    inTransaction_ = false;
    if (connection_ == nullptr || connection_->lost()) {
        return;  // the engine ended the transaction with the session
    }
    try {
        connection_->execute("ROLLBACK;");
    } catch (const DbError&) {
        // The engine already rolled back (a failed commit does).
    }
}

}  // namespace orvane::db
