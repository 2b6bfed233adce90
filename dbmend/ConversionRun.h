#pragma once
// Dbmend's whole run when the server hands over to it: the stored layout version is checked,
// the old installation's file converted into the current database, the old file removed, the
// current version stored and the messenger server started again. Every step is shown through
// the DbmendUi.
//
// The old file is "OrvaneServer.mdb" (an Access file as the old Windows installation left it)
// or else "OrvaneServer.db" (an SQLite file of the old layout), in the data folder. The rows go
// into the installation's configured database (OrvaneDB.db in the data folder, or the
// PostgreSQL database the settings name), which must exist with its tables. Main thread only.

#include <filesystem>
#include <string>

#include "DbmendUi.h"
#include "common/db/DatabaseLocation.h"
#include "common/db/Schema.h"

namespace orvane::dbmend {

class ConversionRun {
  public:
    static constexpr const char* kCurrentLayout = db::schema::kLayoutVersion;

    struct Places {
        std::filesystem::path dataFolder;     // the old file
        std::filesystem::path programFolder;  // where OrvaneServer is started from
        db::DatabaseLocation database;        // the current database, as the server reads it
    };

    ConversionRun(DbmendUi& ui, Places places) : ui_(ui), places_(std::move(places)) {}

    // The exit code: 0 when converted and the server started (or already converted); 1 when
    // the conversion failed or the server could not be started.
    int run();

  private:
    bool convert();
    // Shows the failed step and the closing line; false.
    bool failed(const std::string& stepText);
    bool storeVersion();
    bool startServer();

    DbmendUi& ui_;
    Places places_;
};

}  // namespace orvane::dbmend
