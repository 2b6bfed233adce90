#pragma once
// Dbmend's whole run when the server hands over to it: the stored layout version is checked,
// the old installation's file converted into the current database, the old file removed, the
// current version stored and the messenger server started again. Every step is shown through
// the DbmendUi.
//
// The old file is "OrvaneServer.mdb" (an Access file as the old Windows installation left it)
// or else "OrvaneServer.db" (an SQLite file of the old layout), in the data folder beside
// "OrvaneDB.db", which must exist with its tables. Main thread only.

#include <filesystem>

#include "DbmendUi.h"
#include "common/db/Schema.h"

namespace orvane::dbmend {

class ConversionRun {
  public:
    static constexpr const char* kCurrentLayout = db::schema::kLayoutVersion;

    struct Places {
        std::filesystem::path dataFolder;     // the old file and the new database
        std::filesystem::path programFolder;  // where OrvaneServer is started from
    };

    ConversionRun(DbmendUi& ui, Places places) : ui_(ui), places_(std::move(places)) {}

    // The exit code: 0 when converted and the server started (or already converted); 1 when
    // the conversion failed or the server could not be started.
    int run();

  private:
    bool convert();
    bool storeVersion();
    bool startServer();

    DbmendUi& ui_;
    Places places_;
};

}  // namespace orvane::dbmend
