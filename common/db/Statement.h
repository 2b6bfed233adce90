#pragma once
// A prepared statement of either engine: bind values, step through the rows, read columns.
//
// Owned by the Database that prepared it (cached by SQL text) and valid until that connection
// closes; used on the connection's thread only. Every failure is thrown as DbError.

#include <cstddef>
#include <cstdint>

#include "DbValue.h"

namespace orvane::db {

class Statement {
  public:
    Statement() = default;
    virtual ~Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // index is 0-based.
    virtual void bind(std::size_t index, const DbValue& value) = 0;
    // Runs the statement on the first call after a reset; true while a row is available.
    virtual bool step() = 0;
    virtual DbValue column(int index) const = 0;
    virtual std::int64_t columnInt(int index) const = 0;
    virtual int columnCount() const = 0;
    // Ready to run again, with every binding cleared.
    virtual void reset() = 0;
};

}  // namespace orvane::db
