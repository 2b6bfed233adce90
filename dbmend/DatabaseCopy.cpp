/*
 * Copies every schema table from one database into another, empty one. It opens a snapshot on the
 * source so all reads see one state, and counts each source table for the progress total and for a
 * final check. It refuses a target that already holds rows. Then, inside one target transaction,
 * it copies rows in rowKey order, realigns auto keys where the dialect needs it, and compares
 * counts table by table, throwing before commit on any mismatch.
 */
#include "DatabaseCopy.h"

#include <vector>

#include "common/db/Schema.h"
#include "common/db/Transaction.h"

namespace orvane::dbmend {
namespace {

// Error number of a copy whose target is not empty or whose counts differ.
constexpr int kCopyRefused = 3022;

std::string columnList(const db::TableDef& table) {
    std::string list;
    for (const db::ColumnDef& c : table.columns) {
        list += (list.empty() ? "" : ", ") + db::dialect::quote(c.name);
    }
    return list;
}

// Ends the source's snapshot however the copy ends.
class Snapshot {
  public:
    // The destructor's rollback ends the snapshot on every exit, including a throw from the copy.
    explicit Snapshot(db::Database& db) : db_(db) { db_.execute(db_.dialect().beginSnapshot()); }
    ~Snapshot() { db_.rollback(); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

  private:
    db::Database& db_;
};

}  // namespace

std::size_t DatabaseCopy::count(db::Database& db, std::string_view table) {
    db::Statement& st = db.prepare("SELECT count(*) FROM " + db::dialect::quote(table));
    // An empty result gives 0, and reset() leaves the prepared statement ready to run again.
    std::size_t n = st.step() ? static_cast<std::size_t>(st.columnInt(0)) : 0;
    st.reset();
    return n;
}

void DatabaseCopy::requireEmptyTarget() {
    for (const db::TableDef& t : db::schema::tables()) {
        if (count(target_, t.name) != 0) {
            throw db::DbError(kCopyRefused, "the target already holds rows in " +
                                                std::string(t.name) + "; nothing was copied");
        }
    }
}

std::size_t DatabaseCopy::run(ConversionProgress& progress) {
    Snapshot snapshot(source_);
    std::vector<std::size_t> expected;
    std::size_t total = 0;
    for (const db::TableDef& t : db::schema::tables()) {
        expected.push_back(count(source_, t.name));
        total += expected.back();
    }
    // Checked after the source counts and before the transaction begins, so a refusal writes
    // nothing.
    requireEmptyTarget();
    db::Transaction transaction(target_);
    std::size_t done = 0;
    std::size_t index = 0;
    for (const db::TableDef& t : db::schema::tables()) {
        progress.stepStarted(t.name);
        std::string columns = columnList(t);
        std::string markers;
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            // Markers come from the dialect. For example, three columns give parameter(0),
            // parameter(1) and parameter(2), joined by commas.
            markers += (i == 0 ? "" : ", ") + db::dialect::parameter(i);
        }
        db::Statement& insert = target_.prepare("INSERT INTO " + db::dialect::quote(t.name) + " (" +
                                                columns + ") VALUES (" + markers + ")");
        db::Statement& read =
            source_.prepare("SELECT " + columns + " FROM " + db::dialect::quote(t.name) +
                            " ORDER BY " + std::string(db::dialect::rowKey()));
        while (read.step()) {
            for (std::size_t i = 0; i < t.columns.size(); ++i) {
                insert.bind(i, read.column(static_cast<int>(i)));
            }
            insert.step();
            insert.reset();
            progress.rowsDone(++done, total);
        }
        read.reset();
        for (const db::ColumnDef& c : t.columns) {
            if (c.type == db::ColumnType::AutoKey) {
                // An empty string means this dialect needs nothing for the key to follow the
                // copied rows.
                if (std::string sql = target_.dialect().keyFollowsRows(t.name, c.name);
                    !sql.empty()) {
                    target_.execute(sql);
                }
            }
        }
        // Counted inside the open transaction, so the count includes the rows just inserted. A
        // mismatch throws before commit.
        std::size_t copied = count(target_, t.name);
        if (copied != expected[index]) {
            throw db::DbError(kCopyRefused, std::string(t.name) + ": " +
                                                std::to_string(expected[index]) +
                                                " rows in the source, " + std::to_string(copied) +
                                                " in the target; nothing was copied");
        }
        ++index;
    }
    transaction.commit();
    return done;
}

}  // namespace orvane::dbmend
