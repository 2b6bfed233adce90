#pragma once
// orvane-ctl's command line:
//
//   orvane-ctl [--server SITE|SERVER] [--json] [--timeout SECONDS] VERB [ARGS...]
//
// The identity (default ambrel|veltrasoft) names the server's window on the local bus. The
// verb's own arguments are left for the verb. A value type.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orvane::tools {

struct CtlOptions {
    std::string siteId = "ambrel";
    std::string serverId = "veltrasoft";
    bool json = false;
    std::chrono::milliseconds timeout{30000};
    std::string verb;
    std::vector<std::string> args;

    // Nothing, with a message in error, on a bad argument.
    static std::optional<CtlOptions> parse(const std::vector<std::string>& args,
                                           std::string& error);
    // "<site>_OrvaneServer(<server>)".
    std::string windowTitle() const;
    // "<site>|<server>".
    std::string identity() const { return siteId + "|" + serverId; }
};

}  // namespace orvane::tools
