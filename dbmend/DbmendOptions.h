#pragma once
// Dbmend [--headless] | --create [--demo] | --import-mdb FILE | --copy FROM TO

#include <optional>
#include <string>
#include <vector>

namespace orvane::dbmend {

struct DbmendOptions {
    enum class Command {
        Convert,    // the old installation's data into the current database, then the server
        Create,     // an empty database of the current layout (with --demo: the demo organisation)
        ImportMdb,  // the rows of the Windows programs' Access file
        Copy,       // every row from one database into another
    };

    Command command = Command::Convert;
    bool demo = false;
    bool headless = false;
    std::string importFile;
    std::string copyFrom;
    std::string copyTo;

    // Nothing (with the reason) for an unknown option or a combination that makes no sense.
    static std::optional<DbmendOptions> parse(const std::vector<std::string>& args,
                                              std::string& error);
    // The usage text, for standard error.
    static const char* usage();
};

}  // namespace orvane::dbmend
