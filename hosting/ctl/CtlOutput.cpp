/*
 * Prints each fact as one line: with --json a JSON object whose keys and values go through
 * jsonString, otherwise key=value pairs joined by spaces. server() flattens a ServerRecord into
 * eleven such pairs, with dates through wireDate and running as 1 or 0.
 */
#include "CtlOutput.h"

#include "common/JsonText.h"

#include <ostream>

namespace orvane::hosting {

void CtlOutput::fields(const std::vector<std::pair<std::string, std::string>>& fields) {
    if (json_) {
        out_ << "{";
        // Empty before the first pair and a comma after it, so no stray comma appears and an empty
        // list prints {}.
        const char* sep = "";
        for (const auto& [k, v] : fields) {
            out_ << sep << jsonString(k) << ":" << jsonString(v);
            sep = ",";
        }
        out_ << "}\n";
        return;
    }
    const char* sep = "";
    for (const auto& [k, v] : fields) {
        out_ << sep << k << "=" << v;
        sep = " ";
    }
    out_ << "\n";
}

void CtlOutput::server(const ServerRecord& r) {
    fields({{"site", r.siteID},
            {"server", r.serverID},
            {"name", r.serverName},
            {"users", std::to_string(r.userCount)},
            {"port", std::to_string(r.port)},
            {"ip", r.ipAddr},
            {"start", wireDate(r.startDate)},
            {"end", wireDate(r.endDate)},
            {"telephone", r.telephone},
            {"email", r.email},
            {"running", r.running ? "1" : "0"}});
}

}  // namespace orvane::hosting
