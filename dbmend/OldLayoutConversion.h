#pragma once
// Converts the data of an older single-server installation (the old tables GroupVersion,
// GroupTable, MemberTable, antenna, LeavedMemo, PublicMsg) into the current database: six steps
// in a fixed order, every new row owned by the default server.
//
// The whole conversion is one transaction of the new database: a step that fails leaves the
// new database exactly as it was before the run, so a later run starts clean instead of adding
// the same rows twice. Member passwords are written sealed.
//
// Single-threaded (Dbmend's main thread). The source and the database are borrowed for the
// length of run().

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ConversionProgress.h"
#include "SourceDatabase.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"

namespace orvane::dbmend {

struct ConversionStep {
    std::string_view label;         // shown while the step runs
    std::string_view failureLabel;  // shown when it fails
};

// A step that failed: the engine's error and the step's failure label.
class StepFailure : public std::runtime_error {
  public:
    StepFailure(const ConversionStep& step, const db::DbError& error)
        : std::runtime_error(error.description()), step_(step), code_(error.code()) {}
    const ConversionStep& step() const { return step_; }
    int code() const { return code_; }

  private:
    ConversionStep step_;
    int code_;
};

struct ConversionResult {
    std::size_t rows = 0;           // new rows written
    std::size_t replacedBytes = 0;  // bytes that were not valid CP949, carried over as '?'
};

class OldLayoutConversion {
  public:
    // The fixed date of the converted server's StartDate, EndDate and OrderDate.
    static constexpr int kYear = 2001, kMonth = 6, kDay = 1;

    OldLayoutConversion(SourceDatabase& source, db::Database& target, std::string hostAddress)
        : source_(source), target_(target), hostAddress_(std::move(hostAddress)) {}

    // The step whose failure a missing old file is.
    static const ConversionStep& firstStep();

    // Runs the six steps and commits. Throws StepFailure (nothing of the run is kept).
    ConversionResult run(ConversionProgress& progress);

  private:
    SourceDatabase& source_;
    db::Database& target_;
    std::string hostAddress_;
};

}  // namespace orvane::dbmend
