#pragma once
// Copies every row of a current-layout Access file of the Windows programs ("OrvaneDB.mdb")
// into the database: the tables of the messenger server and, when the file has them, the
// hosting manager's backup tables. Column names are those of the current layout; notice keys
// are kept; member passwords are written sealed. One transaction: a failure leaves the
// database as it was.
//
// Single-threaded; the source and the database are borrowed for the length of run().

#include <cstddef>

#include "ConversionProgress.h"
#include "SourceDatabase.h"
#include "common/db/Database.h"

namespace orvane::dbmend {

struct ImportResult {
    std::size_t rows = 0;
    std::size_t replacedBytes = 0;  // bytes that were not valid CP949, carried over as '?'
};

class AccessImport {
  public:
    AccessImport(SourceDatabase& source, db::Database& target) : source_(source), target_(target) {}

    // Throws db::DbError (nothing of the run is kept), for instance when one of the server's
    // tables or columns is missing from the file.
    ImportResult run(ConversionProgress& progress);

  private:
    SourceDatabase& source_;
    db::Database& target_;
};

}  // namespace orvane::dbmend
