#pragma once
// The layout version of the database file, kept in [DeskTop] Version of the server's settings.
// A file of an older layout is converted by Dbmend, which then starts the server again: when
// the version is not the current one the server starts Dbmend and ends. Main thread, at start.

#include <string_view>

#include "common/db/Schema.h"

namespace orvane {
class Settings;
}

namespace orvane::server {

class ShellUi;

class DatabaseVersionCheck {
  public:
    static constexpr std::string_view kCurrentLayout = db::schema::kLayoutVersion;
    static constexpr std::string_view kConverter = "Dbmend";

    enum class Result {
        Current,    // go on (the version now reads current)
        HandedOver  // Dbmend runs: end this program at once
    };

    // When Dbmend cannot be started the operator is told and the server goes on.
    static Result run(Settings& settings, ShellUi& ui);
};

}  // namespace orvane::server
