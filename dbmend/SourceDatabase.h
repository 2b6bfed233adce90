#pragma once
// A database file that Dbmend reads rows from: the old installation's file (an Access file or
// an SQLite file of the old layout) or an Access file of the Windows programs. Tables are read
// whole, in table order, column by column as the caller names them.
//
// Single-threaded (Dbmend's main thread). Every failure (a missing file, table or column, a
// damaged page) is thrown as db::DbError.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::dbmend {

// How the file keeps its texts.
enum class TextForm {
    CodePage,  // the bytes of the code page (CP949): decoded by the caller
    Utf8,      // already Unicode (Access 2000 and later)
};

// One value as the file holds it: nullopt for NULL; numbers and yes/no values as decimal text
// ("1"/"0" for yes/no); texts in the file's TextForm; dates as "YYYY-MM-DD HH:MM:SS".
using SourceValue = std::optional<std::string>;
using SourceRow = std::vector<SourceValue>;

class SourceDatabase {
  public:
    virtual ~SourceDatabase() = default;

    virtual TextForm textForm() const = 0;
    virtual const std::filesystem::path& file() const = 0;

    // Rows of the table; nullopt when there is no such table (nothing is thrown for that).
    virtual std::optional<std::size_t> rowCount(std::string_view table) = 0;
    // Calls `row` for every row in table order with the named columns' values in that order.
    virtual void read(std::string_view table, std::span<const std::string_view> columns,
                      const std::function<void(const SourceRow&)>& row) = 0;
};

}  // namespace orvane::dbmend
