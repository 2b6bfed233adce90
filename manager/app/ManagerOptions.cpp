/*
 * Parses the editor's arguments. --hosting-port must be a whole decimal number from 1 to 65535.
 * --server must be exactly SITE|SERVER with both parts non-empty. Anything else is an error,
 * including a flag with no value after it.
 */
#include "ManagerOptions.h"

#include <charconv>

namespace orvane::manager {

std::optional<ManagerOptions> ManagerOptions::parse(const std::vector<std::string>& args,
                                                    std::string& error) {
    ManagerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A flag in the last position has no value and falls through to the unknown-option error.
        if (args[i] == "--hosting-port" && i + 1 < args.size()) {
            const std::string& text = args[++i];
            unsigned value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            // from_chars must consume the whole text. "80x", "" and "+80" fail, and "070" gives
            // 70.
            if (ec != std::errc() || end != text.data() + text.size() || value == 0 ||
                value > 65535) {
                error = "--hosting-port needs a port from 1 to 65535, not \"" + text + "\"";
                return std::nullopt;
            }
            options.hostingPort = static_cast<std::uint16_t>(value);
        } else if (args[i] == "--server" && i + 1 < args.size()) {
            const std::string& text = args[++i];
            const std::size_t bar = text.find('|');
            // Rejects "|b", "a", "a|" and "a|b|c"; accepts "a|b".
            if (bar == 0 || bar == std::string::npos || bar + 1 == text.size() ||
                text.find('|', bar + 1) != std::string::npos) {
                error = "--server needs SITE|SERVER, not \"" + text + "\"";
                return std::nullopt;
            }
            options.server = db::SiteKey{text.substr(0, bar), text.substr(bar + 1)};
        } else {
            error = "unknown option \"" + args[i] +
                    "\" (usage: Manager [--server SITE|SERVER] [--hosting-port N])";
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace orvane::manager
