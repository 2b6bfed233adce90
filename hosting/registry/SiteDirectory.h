#pragma once
// The list of hosted sites, read through ODBC from the central site table. Where it is comes
// from section [SiteDatabase] of VeltraSoft/Pellmar.ini:
//
//   DataSource  the ODBC data source name            default "OrvaneServer"
//   User        the database user                    default "quill"
//   Password    its password, a protected setting    no default (a plain value written here
//                                                    by hand is sealed the first time it is read)
//   Table       the qualified table name             default "[dbo].[SiteAdminTable]"
//
// The table name is the administrator's setting, not outside input, yet it becomes part of the
// query text: anything but letters, digits, '_', '.', '[', ']' and '"' is refused.
// Stateless; each read opens and closes its own connection. Safe from any thread.

#include <optional>
#include <string>
#include <vector>

namespace orvane {
class Settings;
}

namespace orvane::hosting {

struct SiteSource {
    std::string dataSource = "OrvaneServer";
    std::string user = "quill";
    std::string password;
    std::string table = "[dbo].[SiteAdminTable]";

    // From the settings (sealing a plain password left there).
    static SiteSource fromSettings(Settings& settings);
    // Whether the settings name a site table at all (any value of [SiteDatabase]): without one
    // there is no central table to read, and nothing to complain about.
    static bool configuredIn(const Settings& settings);
};

struct SiteList {
    std::vector<std::string> siteIDs;  // in table order
    std::string error;                 // the ODBC error text when the read failed
    bool ok() const { return error.empty(); }
};

// The SiteIDs of the site table (the first of its seven columns).
SiteList readSites(const SiteSource& source);

}  // namespace orvane::hosting
