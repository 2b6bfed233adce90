#pragma once
// An updatable view of the rows of one table that match a filter, in a sort order: the base of
// every record-set class. A derived class holds one member per bound column (named after the
// column) and lists them in exchange(); the base moves rows in and out of those members.
//
// The filter is a conjunction of equality tests whose values are always bound parameters, so
// any value (a quote included) selects exactly the rows that hold it. Sort texts name bound
// columns only ("GroupID", "MessageID DESC"); anything else is refused.
//
// Opening runs the query and keeps the matching rows' keys and values; adds, edits and deletes
// are written to the file at once (no transaction). Every engine error is thrown as DbError.
//
// Not thread-safe: a record set lives on one thread for one operation. The connection is
// borrowed from the caller; a record set given none opens its own on open and drops it on
// close.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Database.h"
#include "DbValue.h"
#include "FieldExchange.h"

namespace orvane::db {

struct Condition {
    std::string column;
    DbValue value;
};
using Filter = std::vector<Condition>;

class RecordSet {
  public:
    // db: borrowed, may be nullptr (then the set uses its own connection to
    // the configured database while open).
    explicit RecordSet(Database* db);
    virtual ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    virtual std::string_view tableName() const = 0;

    // Set before open or requery.
    void setFilter(Filter filter) { filter_ = std::move(filter); }
    void setSort(std::string sort) { sort_ = std::move(sort); }
    // 0: no limit.
    void setMaxRows(std::size_t rows) { maxRows_ = rows; }

    // Runs the query and positions on the first row; does nothing when already open.
    void open();
    void close();
    bool isOpen() const { return open_; }
    void requery();

    // Rows reached so far: 0 or 1 right after open, all of them after moveLast.
    std::size_t recordCount() const { return reached_; }
    bool isEOF() const { return pos_ >= rows_.size(); }
    void moveNext();
    void moveLast();

    // addNew() or edit(), set members, then update() writes the row.
    void addNew();
    void edit();
    void update();
    // Deletes the current row; the position stays until the next move.
    void deleteRow();

  protected:
    virtual void exchange(FieldExchange& fx) = 0;

  private:
    struct Row {
        std::int64_t key = 0;
        std::vector<DbValue> values;
    };

    enum class EditMode { None, Add, Edit };

    Database& connection();
    void describe();
    std::size_t columnIndex(std::string_view name) const;  // throws for an unknown column
    std::string columnList() const;
    std::string selectSql(const SqlDialect& dialect) const;
    std::string orderBy(const SqlDialect& dialect) const;
    void runQuery();
    Row readRow(const Statement& st) const;
    void load(std::vector<DbValue>& values);
    std::vector<DbValue> store();
    void insertRow();
    void updateRow();
    void requireCurrent() const;

    Database* db_;
    std::unique_ptr<Database> own_;
    std::vector<BoundColumn> columns_;
    std::vector<DbValue> initial_;  // the members' values at construction
    Filter filter_;
    std::string sort_;
    std::size_t maxRows_ = 0;
    std::vector<Row> rows_;
    std::size_t pos_ = 0;
    std::size_t reached_ = 0;
    EditMode editMode_ = EditMode::None;
    bool open_ = false;
};

}  // namespace orvane::db
