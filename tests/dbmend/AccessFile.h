#pragma once
// Writes small Access 97 (Jet 3) database files for the tests: the file header, the catalog
// (MSysObjects), one table definition per table and its data pages, laid out as the Jet 3
// format keeps them (2 KiB pages, rows stored from the end of a page). Enough for mdbtools'
// libmdb to read every table and row; no indexes, rows of at most 255 bytes, memos kept in the
// row. Texts are written as the bytes given (the code page of the machine that wrote the file).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

enum class AccessType { Boolean, Integer, Long, DateTime, Text, Memo };

struct AccessColumn {
    std::string name;
    AccessType type;
};

// A value: nullopt is NULL; numbers and yes/no as decimal text ("1"/"0"); dates as
// "YYYY-MM-DD"; texts as the bytes to store.
using AccessValue = std::optional<std::string>;

struct AccessTable {
    std::string name;
    std::vector<AccessColumn> columns;
    std::vector<std::vector<AccessValue>> rows;
};

// Writes the file (replacing it); throws std::runtime_error when a row does not fit the
// limits above.
void writeAccessFile(const std::filesystem::path& file, const std::vector<AccessTable>& tables);

}  // namespace orvane::test
