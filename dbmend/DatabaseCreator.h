#pragma once
// Creates a database file of the current layout, never touching an existing one: the file is
// built under a temporary name beside the target and linked into place only when complete.
// Single-threaded (Dbmend's main thread).

#include <filesystem>
#include <functional>
#include <string>

#include "common/db/Database.h"

namespace orvane::dbmend {

class DatabaseCreator {
  public:
    // Fills the new file before it is put in place (for instance with demo rows); may throw
    // DbError.
    using Fill = std::function<void(db::Database&)>;

    explicit DatabaseCreator(std::filesystem::path target) : target_(std::move(target)) {}

    // True when the file was created; otherwise `error` says why (an existing file is left
    // exactly as it was).
    bool create(const Fill& fill, std::string& error);

  private:
    std::filesystem::path target_;
};

}  // namespace orvane::dbmend
