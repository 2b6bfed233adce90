/*
 * Connects to PostgreSQL through libpq and runs statements as named prepared statements. prepare()
 * gives each statement a fresh name. The statement prepares itself on the server, learns its
 * parameter count, and keeps bound values as text. It runs on the first step(), after which step()
 * walks the buffered result row by row. Failures of the connection and of statements go through
 * error(), which uses the SQLSTATE as the code and the primary message as the text. After each
 * successful command its row count is stored on the connection for changes().
 */
#include "PostgresConnection.h"

#include <libpq-fe.h>

#include <charconv>
#include <optional>
#include <vector>

#include "DbError.h"

namespace orvane::db {
namespace {

// PostgreSQL type numbers of the values read back as integers.
constexpr Oid kBool = 16;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kNumeric = 1700;

// The code of a session that is gone: SQLSTATE 08006, connection_failure.
constexpr int kConnectionFailure = 8006;

// The SQLSTATE is used as a number only when all its characters are digits, e.g. "23505" gives
// 23505. A state containing letters does not parse in full; it falls back to 8006 when the session
// is gone, else to 1.
int codeOf(const PGresult* result, bool lost) {
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state != nullptr) {
        int code = 0;
        std::string_view s(state);
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), code);
        if (ec == std::errc() && end == s.data() + s.size()) {
            return code;
        }
    }
    return lost ? kConnectionFailure : 1;
}

std::string trimmed(const char* text) {
    std::string s = text != nullptr ? text : "";
    // Trailing newlines and spaces are dropped. An empty or missing message becomes a fixed text,
    // so a DbError never carries an empty description.
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) {
        s.pop_back();
    }
    return s.empty() ? "unknown database error" : s;
}

// Frees its PGresult on destruction and on reset, so every early throw still releases the result.
class ResultHolder {
  public:
    explicit ResultHolder(PGresult* r = nullptr) : r_(r) {}
    ~ResultHolder() { PQclear(r_); }
    ResultHolder(const ResultHolder&) = delete;
    ResultHolder& operator=(const ResultHolder&) = delete;
    void reset(PGresult* r = nullptr) {
        PQclear(r_);
        r_ = r;
    }
    PGresult* get() const { return r_; }

  private:
    PGresult* r_;
};

int countOf(const PGresult* r) {
    // PQcmdTuples gives the affected count as text, e.g. "3" after an INSERT of three rows. It is
    // empty for commands that report no count, which leaves 0.
    const char* n = PQcmdTuples(const_cast<PGresult*>(r));
    int value = 0;
    if (n != nullptr) {
        std::from_chars(n, n + std::char_traits<char>::length(n), value);
    }
    return value;
}

class PostgresStatement final : public Statement {
  public:
    PostgresStatement(PostgresConnection& owner, PGconn* conn, std::string name,
                      std::string_view sql)
        : owner_(owner), conn_(conn), name_(std::move(name)) {
        std::string text(sql);
        // No parameter types are passed, so the server infers the type of each $n marker from the
        // statement itself.
        ResultHolder r(PQprepare(conn_, name_.c_str(), text.c_str(), 0, nullptr));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            throw owner_.error(r.get());
        }
        // Describing the prepared statement reveals how many $n markers it has; that count sizes
        // values_ and bounds the indexes bind accepts.
        ResultHolder described(PQdescribePrepared(conn_, name_.c_str()));
        if (PQresultStatus(described.get()) != PGRES_COMMAND_OK) {
            throw owner_.error(described.get());
        }
        values_.resize(static_cast<std::size_t>(PQnparams(described.get())));
    }

    void bind(std::size_t index, const DbValue& value) override {
        if (index >= values_.size()) {
            throw DbError(1, "bind or column index out of range");
        }
        // Integers travel as decimal text like everything else. NULL becomes an empty optional,
        // which run() passes as a null pointer.
        if (const auto* i = std::get_if<std::int64_t>(&value)) {
            values_[index] = std::to_string(*i);
        } else if (const auto* s = std::get_if<std::string>(&value)) {
            values_[index] = *s;
        } else {
            values_[index].reset();
        }
    }

    bool step() override {
        // The statement runs only on the first step after construction or reset; later steps just
        // move through the buffered rows.
        if (!ran_) {
            run();
        }
        // row_ starts at -1, so the first step lands on row 0. A command that returns no rows has
        // 0 tuples, so its first step returns false.
        ++row_;
        return row_ < PQntuples(result_.get());
    }

    DbValue column(int index) const override {
        const PGresult* r = result_.get();
        if (r == nullptr || row_ < 0 || row_ >= PQntuples(r) || index < 0 ||
            index >= PQnfields(r) || PQgetisnull(r, row_, index)) {
            return std::monostate{};
        }
        const char* text = PQgetvalue(r, row_, index);
        int size = PQgetlength(r, row_, index);
        Oid type = PQftype(r, index);
        if (type == kBool) {
            // A boolean arrives in text form as 't' or 'f'.
            return std::int64_t{text[0] == 't' ? 1 : 0};
        }
        if (type == kInt2 || type == kInt4 || type == kInt8 || type == kNumeric) {
            std::int64_t n = 0;
            std::from_chars(text, text + size, n);  // a numeric's fraction is dropped
            return n;
        }
        // Every other type, dates and text included, is returned as its text form.
        return std::string(text, static_cast<std::size_t>(size));
    }

    std::int64_t columnInt(int index) const override {
        DbValue v = column(index);
        if (const auto* n = std::get_if<std::int64_t>(&v)) {
            return *n;
        }
        std::int64_t n = 0;
        if (const auto* s = std::get_if<std::string>(&v)) {
            // A text column is read as a leading number; NULL or non-numeric text gives 0.
            std::from_chars(s->data(), s->data() + s->size(), n);
        }
        return n;
    }

    int columnCount() const override {
        return result_.get() != nullptr ? PQnfields(result_.get()) : 0;
    }

    void reset() override {
        // Drops the result and the bound values but keeps the server-side prepared statement, so
        // the same statement can be bound and run again.
        result_.reset();
        ran_ = false;
        row_ = -1;
        for (auto& v : values_) {
            v.reset();
        }
    }

  private:
    void run() {
        std::vector<const char*> params;
        params.reserve(values_.size());
        for (const auto& v : values_) {
            // The pointers point into values_, which stays unchanged for the whole PQexecPrepared
            // call.
            params.push_back(v ? v->c_str() : nullptr);
        }
        // Null lengths and formats, plus result format 0, keep every parameter and every result in
        // text form.
        result_.reset(PQexecPrepared(conn_, name_.c_str(), static_cast<int>(params.size()),
                                     params.data(), nullptr, nullptr, 0));
        ran_ = true;
        row_ = -1;
        ExecStatusType status = PQresultStatus(result_.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            // The error is built before result_ is cleared, because its SQLSTATE and message are
            // read from that result.
            DbError error = owner_.error(result_.get());
            result_.reset();
            throw error;
        }
        // The count is recorded only on success, so a failing statement leaves changes()
        // unchanged.
        owner_.setChanges(countOf(result_.get()));
    }

    PostgresConnection& owner_;
    PGconn* conn_;
    std::string name_;
    std::vector<std::optional<std::string>> values_;
    ResultHolder result_;
    bool ran_ = false;
    int row_ = -1;
};

}  // namespace

PostgresConnection::PostgresConnection(const DatabaseLocation& location, bool readOnly) {
    // dbname comes first and is expanded from the connection string; the values after it
    // override what the string says.
    std::vector<const char*> keys{"dbname", "client_encoding", "application_name"};
    std::vector<const char*> values{location.connection.c_str(), "UTF8", "orvane"};
    if (!location.password.empty()) {
        keys.push_back("password");
        values.push_back(location.password.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The final 1 makes libpq read the dbname value as a whole connection string. The key and
    // value arrays end with null, and their strings belong to location or are literals.
    conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The message is read from conn_ before PQfinish frees it. describe() adds the location
        // without the password.
        DbError error(kConnectionFailure,
                      trimmed(PQerrorMessage(conn_)) + ": " + location.describe());
        PQfinish(conn_);
        conn_ = nullptr;
        throw error;
    }
    // Notices (a ROLLBACK with nothing to roll back) are not errors and are not shown.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    if (readOnly) {
        // Makes read-only the default for every later transaction of this session.
        execute("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY;");
    }
}

PostgresConnection::~PostgresConnection() {
    PQfinish(conn_);
}

DbError PostgresConnection::error(const void* result) const {
    const auto* r = static_cast<const PGresult*>(result);
    // lost() is checked now, so a failed call on a dropped session gets code 8006 when no SQLSTATE
    // is available.
    bool gone = lost();
    // The primary message alone ("relation "Member" does not exist"): the log keeps one line
    // per error, as it does for SQLite.
    const char* text = r != nullptr ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    // Falls back to the connection's message when there is no result or the result has no primary
    // message.
    std::string description = trimmed(text != nullptr && *text != 0 ? text : PQerrorMessage(conn_));
    return DbError(codeOf(r, gone), description);
}

std::unique_ptr<Statement> PostgresConnection::prepare(std::string_view sql) {
    // The counter yields s1, s2, ... so every statement name is unique within this connection.
    return std::make_unique<PostgresStatement>(*this, conn_, "s" + std::to_string(++nextName_),
                                               sql);
}

void PostgresConnection::execute(std::string_view sql) {
    std::string text(sql);
    // PQexec accepts several statements separated by semicolons and returns the result of the last
    // one.
    ResultHolder r(PQexec(conn_, text.c_str()));
    ExecStatusType status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw error(r.get());
    }
    // changes_ takes the row count of the last command run.
    changes_ = countOf(r.get());
}

bool PostgresConnection::lost() const {
    return PQstatus(conn_) != CONNECTION_OK;
}

}  // namespace orvane::db
