#pragma once
// Writes small Access database files for the tests, in the Access 97 (Jet 3) or the Access 2000
// (Jet 4) format: the file header, the catalog (MSysObjects), one table definition per table
// and its data pages, laid out as the format keeps them (2 or 4 KiB pages, rows stored from the
// end of a page). Enough for mdbtools' libmdb to read every table and row; no indexes, rows of
// at most 255 bytes in Jet 3, memos kept in the row. Jet 3 texts are written as the bytes given
// (the code page of the machine that wrote the file); Jet 4 texts are given in UTF-8 and
// stored as UCS-2, as Access 2000 keeps them.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

enum class AccessFormat { Jet3, Jet4 };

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
void writeAccessFile(const std::filesystem::path& file, const std::vector<AccessTable>& tables,
                     AccessFormat format = AccessFormat::Jet3);

// The current layout as the Windows programs' Access file keeps it: every table and column of
// the schema (the notice table only withNotices), three rows each, 27 rows in all.
std::vector<AccessTable> currentLayoutTables(bool withNotices, AccessFormat format);

}  // namespace orvane::test
