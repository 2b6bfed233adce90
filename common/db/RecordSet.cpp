/*
 * Provides a record set that reads a whole query into memory and exchanges one row at a time with
 * the subclass's members through exchange(). The first use describes the columns and captures the
 * members' starting values. runQuery then builds a SELECT of the row key and the bound columns,
 * filtered and sorted as configured, and keeps every row with its key. Navigation loads rows into
 * the members. addNew or edit followed by update writes the members back, with an INSERT or with
 * an UPDATE addressed by the row key. Statements come from the Database passed in, or from one the
 * set opens on the configured location and drops on close.
 */
#include "RecordSet.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "SqlDialect.h"

namespace orvane::db {
namespace {

// Error numbers of the record-set layer itself (engine errors keep the engine's numbers).
constexpr int kNoCurrentRecord = 3021;
constexpr int kRecordDeleted = 3167;
constexpr int kBadName = 3265;
constexpr int kNotUpdating = 3020;

// Trims spaces only, which is all the sort text uses between items and words.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // ranges::equal also compares the lengths, so "DES" does not match "DESC".
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

RecordSet::RecordSet(Database* db) : db_(db) {}

RecordSet::~RecordSet() = default;

Database& RecordSet::connection() {
    if (db_ != nullptr) {
        return *db_;
    }
    // The set's own connection is made on first use and kept until close(), so later queries reuse
    // it.
    if (!own_) {
        own_ = std::make_unique<Database>(DatabaseLocation::configured());
    }
    return *own_;
}

void RecordSet::describe() {
    // Columns are described only once; a non-empty list means that has been done.
    if (!columns_.empty()) {
        return;
    }
    FieldExchange list(FieldExchange::Mode::Describe, &columns_, nullptr);
    exchange(list);
    // initial_ holds the members' values right after describing. addNew and an empty query load
    // them back into the members.
    initial_ = store();
}

std::size_t RecordSet::columnIndex(std::string_view name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // The match is exact and case-sensitive. Filter and sort names pass through here, so an
        // unknown name throws before it can reach the SQL.
        if (columns_[i].name == name) {
            return i;
        }
    }
    throw DbError(kBadName, "Item not found in this collection: " + std::string(name));
}

std::string RecordSet::columnList() const {
    // The row key comes first, so in every result column 0 is the key and bound column i is at i +
    // 1, which readRow relies on.
    std::string list(dialect::rowKey());
    for (const BoundColumn& c : columns_) {
        list += ", " + dialect::quote(c.name);
    }
    return list;
}

std::string RecordSet::orderBy(const SqlDialect& dialect) const {
    std::string sql;
    // For example, sort "Name DESC, Position" gives " ORDER BY ", then Name's descending term, ",
    // ", then Position's ascending term. An item without a direction sorts ascending; any word
    // other than ASC or DESC throws.
    std::string_view rest = sort_;
    // Only a trimmed remainder is tested, so a trailing comma or trailing spaces end the loop.
    while (!trim(rest).empty()) {
        std::size_t comma = rest.find(',');
        std::string_view item = trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        std::size_t space = item.find(' ');
        std::string_view column = item.substr(0, space);
        std::string_view direction =
            space == std::string_view::npos ? std::string_view() : trim(item.substr(space));
        // The column is checked before the direction, so an unknown column throws even when the
        // direction is also wrong.
        columnIndex(column);
        sql += sql.empty() ? " ORDER BY " : ", ";
        bool descending = equalsNoCase(direction, "DESC");
        if (!descending && !direction.empty() && !equalsNoCase(direction, "ASC")) {
            throw DbError(kBadName, "Invalid sort order: " + std::string(item));
        }
        sql += dialect.orderTerm(dialect::quote(column), descending);
    }
    return sql;
}

std::string RecordSet::selectSql(const SqlDialect& dialect) const {
    std::string sql = "SELECT " + columnList() + " FROM " + dialect::quote(tableName());
    for (std::size_t i = 0; i < filter_.size(); ++i) {
        // Marker i matches bind index i in runQuery, so the filter values bind in list order.
        columnIndex(filter_[i].column);
        sql += i == 0 ? " WHERE " : " AND ";
        sql += dialect::quote(filter_[i].column) + " = " + dialect::parameter(i);
    }
    sql += orderBy(dialect);
    // A maxRows_ of 0 or less means no limit.
    if (maxRows_ > 0) {
        sql += dialect::limit(maxRows_);
    }
    return sql;
}

RecordSet::Row RecordSet::readRow(const Statement& st) const {
    Row row;
    row.key = st.columnInt(0);
    row.values.reserve(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        row.values.push_back(st.column(static_cast<int>(i + 1)));
    }
    return row;
}

void RecordSet::runQuery() {
    describe();
    Database& db = connection();
    Statement& st = db.prepare(selectSql(db.dialect()));
    for (std::size_t i = 0; i < filter_.size(); ++i) {
        st.bind(i, filter_[i].value);
    }
    // Rows are collected in a local vector and stored only after the whole read, so a failing step
    // leaves the previous rows_ in place.
    std::vector<Row> rows;
    while (st.step()) {
        rows.push_back(readRow(st));
    }
    st.reset();
    rows_ = std::move(rows);
    pos_ = 0;
    editMode_ = EditMode::None;
    // With no rows, the members get the starting values and reached_ is 0; otherwise the first row
    // is loaded and counts as reached.
    if (rows_.empty()) {
        reached_ = 0;
        load(initial_);
    } else {
        reached_ = 1;
        load(rows_[0].values);
    }
}

void RecordSet::open() {
    // Opening an open set does nothing; requery() is the call that reads the rows again.
    if (open_) {
        return;
    }
    runQuery();
    open_ = true;
}

void RecordSet::close() {
    open_ = false;
    rows_.clear();
    pos_ = 0;
    reached_ = 0;
    editMode_ = EditMode::None;
    // A connection the set opened for itself is closed here; a borrowed Database is left alone.
    own_.reset();
}

void RecordSet::requery() {
    runQuery();
    open_ = true;
}

// values is non-const because FieldExchange takes a mutable pointer for every mode.
void RecordSet::load(std::vector<DbValue>& values) {
    FieldExchange fx(FieldExchange::Mode::Load, nullptr, &values);
    exchange(fx);
}

std::vector<DbValue> RecordSet::store() {
    std::vector<DbValue> values(columns_.size());
    FieldExchange fx(FieldExchange::Mode::Store, nullptr, &values);
    exchange(fx);
    return values;
}

void RecordSet::requireCurrent() const {
    if (!open_ || isEOF()) {
        throw DbError(kNoCurrentRecord, "No current record.");
    }
}

void RecordSet::moveNext() {
    requireCurrent();
    editMode_ = EditMode::None;
    ++pos_;
    if (!isEOF()) {
        // reached_ counts rows visited, one-based: moving from pos_ 1 to 2 makes it at least 3.
        reached_ = std::max(reached_, pos_ + 1);
        load(rows_[pos_].values);
    }
}

void RecordSet::moveLast() {
    if (!open_ || rows_.empty()) {
        throw DbError(kNoCurrentRecord, "No current record.");
    }
    editMode_ = EditMode::None;
    pos_ = rows_.size() - 1;
    // Reaching the last row counts every row as reached.
    reached_ = rows_.size();
    load(rows_[pos_].values);
}

void RecordSet::addNew() {
    describe();
    if (!open_) {
        throw DbError(kNoCurrentRecord, "The record set is not open.");
    }
    editMode_ = EditMode::Add;
    // The members start from initial_, so columns the caller leaves unset keep their starting
    // values.
    load(initial_);
}

void RecordSet::edit() {
    requireCurrent();
    editMode_ = EditMode::Edit;
}

void RecordSet::update() {
    EditMode mode = editMode_;
    // The mode is cleared before writing, so a failed write leaves no edit pending and a second
    // update() throws.
    editMode_ = EditMode::None;
    if (mode == EditMode::Add) {
        insertRow();
    } else if (mode == EditMode::Edit) {
        updateRow();
    } else {
        throw DbError(kNotUpdating, "Update without AddNew or Edit.");
    }
}

void RecordSet::insertRow() {
    std::vector<DbValue> values = store();
    std::string names;
    std::string markers;
    std::vector<const DbValue*> bound;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // Columns the database assigns are left out of the INSERT; their values come back through
        // RETURNING.
        if (columns_[i].type == ColumnType::AutoKey) {
            continue;
        }
        names += (bound.empty() ? "" : ", ") + dialect::quote(columns_[i].name);
        // Markers are numbered by the bound count, so the numbering stays 0, 1, 2, ... even with
        // key columns skipped.
        markers += (bound.empty() ? "" : ", ") + dialect::parameter(bound.size());
        bound.push_back(&values[i]);
    }
    // The added row joins the end of the set with the values the database gave it, so that
    // moveLast reaches it and its assigned key can be read back.
    Database& db = connection();
    Statement& insert = db.prepare("INSERT INTO " + dialect::quote(tableName()) + " (" + names +
                                   ") VALUES (" + markers + ") RETURNING " + columnList());
    for (std::size_t i = 0; i < bound.size(); ++i) {
        insert.bind(i, *bound[i]);
    }
    std::optional<Row> added;
    if (insert.step()) {
        added = readRow(insert);
    }
    insert.reset();
    // The EOF state is taken before appending. At EOF, the position moves past the new last row,
    // e.g. 3 rows and pos_ 3 become 4 rows and pos_ 4. Otherwise the current row is loaded back
    // into the members, replacing the added values.
    bool atEnd = isEOF();
    if (added) {
        rows_.push_back(std::move(*added));
    }
    if (atEnd) {
        pos_ = rows_.size();
    } else {
        load(rows_[pos_].values);
    }
}

void RecordSet::updateRow() {
    requireCurrent();
    Row& row = rows_[pos_];
    // The members are compared with the row's values as last read or written by this set.
    std::vector<DbValue> values = store();
    std::string assignments;
    std::vector<const DbValue*> bound;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // Only the columns this edit changed are written, so that a concurrent change of other
        // columns by another program is kept.
        if (columns_[i].type == ColumnType::AutoKey || values[i] == row.values[i]) {
            continue;
        }
        assignments += (bound.empty() ? "" : ", ") + dialect::quote(columns_[i].name) + " = " +
                       dialect::parameter(bound.size());
        bound.push_back(&values[i]);
    }
    // With nothing changed, no statement runs and no check is made that the row still exists.
    if (bound.empty()) {
        return;
    }
    Database& db = connection();
    Statement& st =
        db.prepare("UPDATE " + dialect::quote(tableName()) + " SET " + assignments + " WHERE " +
                   std::string(dialect::rowKey()) + " = " + dialect::parameter(bound.size()));
    for (std::size_t i = 0; i < bound.size(); ++i) {
        st.bind(i, *bound[i]);
    }
    // The key is bound last, as parameter bound.size(), which matches the marker in the WHERE
    // clause.
    st.bind(bound.size(), row.key);
    st.step();
    st.reset();
    // No changed row means another writer deleted it; the cached values then stay as they were.
    if (db.changes() == 0) {
        throw DbError(kRecordDeleted, "Record is deleted.");
    }
    // The cached values are replaced only after success, so later edits compare against what is
    // stored.
    row.values = std::move(values);
}

void RecordSet::deleteRow() {
    requireCurrent();
    editMode_ = EditMode::None;
    Database& db = connection();
    Statement& st = db.prepare("DELETE FROM " + dialect::quote(tableName()) + " WHERE " +
                               std::string(dialect::rowKey()) + " = " + dialect::parameter(0));
    // The deleted row stays in rows_ and the position does not move.
    st.bind(0, rows_[pos_].key);
    st.step();
    st.reset();
    // A delete that matched no row throws, just as an update does.
    if (db.changes() == 0) {
        throw DbError(kRecordDeleted, "Record is deleted.");
    }
}

}  // namespace orvane::db
