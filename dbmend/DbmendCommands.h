#pragma once
// The commands of Dbmend that need no window: create the database, import the Windows programs'
// Access file, copy every row between two databases. Each prints what it did to standard output
// and why it failed to standard error, and returns the program's exit code (0 done, 1 failed).
//
// Main thread; each opens its own databases.

#include <filesystem>
#include <string>

namespace orvane::dbmend {

int createDatabase(bool demo);
int importAccessFile(const std::filesystem::path& file);
int copyDatabase(const std::string& from, const std::string& to);

}  // namespace orvane::dbmend
