#pragma once
// Copies every row of every table of one database into another of the same layout, between
// the two engines in either direction (a site moving from its SQLite file to PostgreSQL and
// back). The source is read in one consistent snapshot and never changed; the target's rows
// are written in one transaction, and the rows of each table are counted on both sides before
// it commits: a count that differs, or any error, leaves the target without a single copied
// row. The target must hold no rows of the layout's tables.
//
// Single-threaded (Dbmend's main thread); both connections are borrowed.

#include <cstddef>

#include "ConversionProgress.h"
#include "common/db/Database.h"

namespace orvane::dbmend {

class DatabaseCopy {
  public:
    DatabaseCopy(db::Database& source, db::Database& target) : source_(source), target_(target) {}

    // The rows copied. Throws DbError; nothing is then copied.
    std::size_t run(ConversionProgress& progress);

  private:
    std::size_t count(db::Database& db, std::string_view table);
    void requireEmptyTarget();

    db::Database& source_;
    db::Database& target_;
};

}  // namespace orvane::dbmend
