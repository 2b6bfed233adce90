#pragma once
// The command line of orvane-load (see usage()). A value type.

#include <sys/types.h>
#include <optional>
#include <string>
#include <vector>

#include "OrganisationWriter.h"
#include "common/db/SiteKey.h"

namespace orvane::tools {

struct LoadOptions {
    std::string mode;  // generate, storm, relay, presence, memory, offline, soak
    db::SiteKey site = db::SiteKey::defaultServer();
    Organisation organisation;  // generate
    int port = 9201;
    pid_t serverPid = 0;  // 0: no server figures
    int users = 0;        // 0: the scenario's default
    int pairs = 500;
    int window = 16;
    int batch = 200;
    int seconds = 5;    // measured run of relay and presence
    int timeout = 300;  // bound of every phase, seconds
    int cycle = 30;     // soak: seconds between everyone logging out and in again
    int memos = 50;     // memos per sender (offline)
    int webPort = 0;    // the server's browser-client port (webrelay, webidle)
    int first = 0;      // the first user of the web scenarios

    // Nothing, with a message in error, on a bad command line.
    static std::optional<LoadOptions> parse(const std::vector<std::string>& args,
                                            std::string& error);
    static const char* usage();
};

}  // namespace orvane::tools
