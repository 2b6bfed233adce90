#pragma once
// Moves values between a record set's members and its row buffer. A record set lists its bound
// columns once, in table order, in exchange(); the same list describes the columns, loads a
// row into the members and stores the members into a row.
//
// Used only by RecordSet on the thread that owns the record set.

#include <string_view>
#include <vector>

#include "DbValue.h"
#include "SqlDialect.h"

namespace orvane::db {

struct BoundColumn {
    std::string_view name;
    ColumnType type;
};

class FieldExchange {
  public:
    enum class Mode { Describe, Load, Store };

    FieldExchange(Mode mode, std::vector<BoundColumn>* columns, std::vector<DbValue>* values)
        : mode_(mode), columns_(columns), values_(values) {}

    void text(std::string_view column, std::string& member);
    void longText(std::string_view column, std::string& member);
    void integer(std::string_view column, int& member);
    void boolean(std::string_view column, bool& member);
    void date(std::string_view column, DbDate& member);
    // A key the database assigns when the row is added; never written by the record set.
    void autoKey(std::string_view column, int& member);

  private:
    // The slot of the current column, or nullptr when describing.
    DbValue* slot(std::string_view column, ColumnType type);

    Mode mode_;
    std::vector<BoundColumn>* columns_;
    std::vector<DbValue>* values_;
    std::size_t index_ = 0;
};

}  // namespace orvane::db
