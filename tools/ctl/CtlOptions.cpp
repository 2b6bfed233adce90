/*
 * Reads the global options up to the first argument that does not start with "--", takes that
 * argument as the verb and leaves the rest to the verb, even later words starting with "--".
 */
#include "CtlOptions.h"

#include "common/NumberText.h"

namespace orvane::tools {

std::optional<CtlOptions> CtlOptions::parse(const std::vector<std::string>& args,
                                            std::string& error) {
    CtlOptions o;
    std::size_t i = 0;
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            o.json = true;
            continue;
        }
        if (a != "--server" && a != "--timeout") {
            error = "unknown option: " + a;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        // A repeated option overwrites the earlier value.
        const std::string& v = args[++i];
        if (a == "--timeout") {
            int seconds = 0;
            if (!parseNumber(v, 1, 3600, seconds)) {
                error = "--timeout needs a number of seconds 1-3600";
                return std::nullopt;
            }
            o.timeout = std::chrono::seconds(seconds);
            continue;
        }
        std::size_t bar = v.find('|');
        // Exactly one '|' with text on both sides and no '/': "a|b" passes, while "|b", "a|",
        // "a|b|c" and "a/x|b" fail.
        if (bar == std::string::npos || bar == 0 || bar + 1 == v.size() ||
            v.find('|', bar + 1) != std::string::npos || v.find('/') != std::string::npos) {
            error = "the identity is SITE|SERVER";
            return std::nullopt;
        }
        o.siteId = v.substr(0, bar);
        o.serverId = v.substr(bar + 1);
    }
    // Options with nothing after them leave no verb.
    if (i >= args.size()) {
        error = "no command given";
        return std::nullopt;
    }
    o.verb = args[i];
    o.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    return o;
}

std::string CtlOptions::windowTitle() const {
    // With the defaults this gives "ambrel_OrvaneServer(veltrasoft)".
    return siteId + "_OrvaneServer(" + serverId + ")";
}

}  // namespace orvane::tools
