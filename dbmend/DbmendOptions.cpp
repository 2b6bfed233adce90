/*
 * Parses the command line in two passes: the loop records each flag and value, then the checks
 * decide the command and reject combinations. --copy wins over --create, and --create wins over
 * --import-mdb. With none of them the command stays Convert, headless or not. An option whose
 * values are missing fails: {"--copy", "a.db"} stops with the unknown-option error for --copy.
 */
#include "DbmendOptions.h"

namespace orvane::dbmend {

std::optional<DbmendOptions> DbmendOptions::parse(const std::vector<std::string>& args,
                                                  std::string& error) {
    DbmendOptions o;
    bool create = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--create") {
            create = true;
        } else if (arg == "--demo") {
            o.demo = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--import-mdb" && i + 1 < args.size()) {
            o.importFile = args[++i];
        } else if (arg == "--copy" && i + 2 < args.size()) {
            o.copyFrom = args[++i];
            o.copyTo = args[++i];
        } else {
            error = "unknown option or missing value: " + arg;
            return std::nullopt;
        }
    }
    // An option counts as given only by its value being non-empty, so an empty FILE or FROM reads
    // as if the option were absent.
    bool import = !o.importFile.empty();
    bool copy = !o.copyFrom.empty();
    if (copy) {
        o.command = Command::Copy;
        if (create || o.demo || o.headless || import) {
            error = "--copy takes no other option";
            return std::nullopt;
        }
    } else if (create) {
        o.command = Command::Create;
        if (import || o.headless) {
            error = "--create takes only --demo";
            return std::nullopt;
        }
    } else if (o.demo) {
        // Reached only when neither --copy nor --create was given.
        error = "--demo belongs to --create";
        return std::nullopt;
    } else if (import) {
        o.command = Command::ImportMdb;
        // The import command runs without a window in any case, so --headless with it is rejected
        // rather than ignored.
        if (o.headless) {
            error = "--import-mdb runs without a window already";
            return std::nullopt;
        }
    }
    return o;
}

// The text is a string literal with static lifetime; the caller does not free it.
const char* DbmendOptions::usage() {
    return "usage: Dbmend [--headless]\n"
           "       Dbmend --create [--demo]\n"
           "       Dbmend --import-mdb FILE\n"
           "       Dbmend --copy FROM TO\n"
           "  (none)      convert the old installation's OrvaneServer.mdb or OrvaneServer.db\n"
           "              in the data folder into the database (OrvaneDB.db, or the\n"
           "              PostgreSQL database of [Database] Connection), then start\n"
           "              OrvaneServer\n"
           "  --headless  the same without a window: the progress goes to standard output\n"
           "  --create    create the database of the current layout: OrvaneDB.db in the\n"
           "              data folder ($ORVANE_HOME, else the program's folder), or the\n"
           "              tables in the PostgreSQL database of [Database] Connection; an\n"
           "              existing database is never touched\n"
           "  --demo      also write a demo organisation and list its accounts\n"
           "  --import-mdb FILE\n"
           "              copy every row of the Windows programs' Access file FILE\n"
           "              (OrvaneDB.mdb) into the database (OrvaneDB.db, or the PostgreSQL\n"
           "              database of [Database] Connection), creating it when missing\n"
           "  --copy FROM TO\n"
           "              copy every row of every table from FROM into TO, in one\n"
           "              transaction, counts checked; each is a SQLite file or a PostgreSQL\n"
           "              connection string (key=value or postgresql://); the PostgreSQL\n"
           "              password is [Database] Password. TO is created when missing and\n"
           "              must hold no rows\n";
}

}  // namespace orvane::dbmend
