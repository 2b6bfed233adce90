/*
 * Turns the command-line words into ServerOptions, one flag or the identity at a time, and stops
 * at the first bad word with its message in error. A later word overrides an earlier one, and the
 * server name falls back to the server ID.
 */
#include "ServerOptions.h"

#include <cstdint>

#include "common/NumberText.h"

namespace orvane::server {
namespace {

// Only 1 to 65535 is accepted, so a port of 0 is refused.
bool parsePort(const std::string& s, std::uint16_t& port) {
    return parseNumber(s, 1, 65535, port);
}

bool parseCount(const std::string& s, int& count) {
    return parseNumber(s, INT32_MIN, INT32_MAX, count);
}

}  // namespace

std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string>& args,
                                                  std::string& error) {
    ServerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the word after the flag and moves i past it, so the loop does not read that value
        // again as an argument; at the end of the list it sets error and yields null.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--hosted") {
            o.hosted = true;
            o.headless = true;
        } else if (a == "--port") {
            o.portGiven = true;
            const std::string* v = value();
            if (v == nullptr || !parsePort(*v, o.port)) {
                // Replaces value()'s "needs a value" message, so a missing port and a malformed
                // one read alike.
                error = "--port needs a number 1-65535";
                return std::nullopt;
            }
        } else if (a == "--web-port") {
            const std::string* v = value();
            std::uint16_t web = 0;
            if (v == nullptr || !parsePort(*v, web)) {
                error = "--web-port needs a number 1-65535";
                return std::nullopt;
            }
            o.webPort = web;
        } else if (a == "--user-count") {
            o.userCountGiven = true;
            const std::string* v = value();
            if (v == nullptr || !parseCount(*v, o.userCount)) {
                error = "--user-count needs a number";
                return std::nullopt;
            }
        } else if (a == "--server-name") {
            const std::string* v = value();
            if (v == nullptr) {
                // error already holds value()'s message here.
                return std::nullopt;
            }
            o.serverName = *v;
            o.serverNameGiven = true;
        } else if (!a.empty() && a[0] != '-' && a.find('|') != std::string::npos) {
            std::size_t bar = a.find('|');
            o.siteId = a.substr(0, bar);
            o.serverId = a.substr(bar + 1);
            // The identity names a socket, a lock and a shared memory object: plain names only.
            if (o.siteId.empty() || o.serverId.empty() ||
                a.find_first_of("/\\", 0) != std::string::npos ||
                o.serverId.find('|') != std::string::npos) {
                // A second bar, as in "a|b|c", lands in the server ID and is refused here, as is a
                // slash or backslash anywhere in the word.
                error = "the identity is SITE|SERVER";
                return std::nullopt;
            }
        } else {
            error = "unknown argument: " + a;
            return std::nullopt;
        }
    }
    // This is checked after the loop, so an empty --server-name value also takes the server ID.
    if (o.serverName.empty()) {
        o.serverName = o.serverId;
    }
    return o;
}

std::string ServerOptions::windowTitle() const {
    return siteId + "_OrvaneServer(" + serverId + ")";
}

std::string ServerOptions::fileIdentity() const {
    return siteId + "(" + serverId + ")";
}

}  // namespace orvane::server
