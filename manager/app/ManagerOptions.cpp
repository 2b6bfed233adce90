#include "ManagerOptions.h"

#include <charconv>

namespace orvane::manager {

std::optional<ManagerOptions> ManagerOptions::parse(const std::vector<std::string>& args,
                                                    std::string& error) {
    ManagerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--hosting-port" && i + 1 < args.size()) {
            const std::string& text = args[++i];
            unsigned value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || end != text.data() + text.size() || value == 0 ||
                value > 65535) {
                error = "--hosting-port needs a port from 1 to 65535, not \"" + text + "\"";
                return std::nullopt;
            }
            options.hostingPort = static_cast<std::uint16_t>(value);
        } else {
            error = "unknown option \"" + args[i] + "\" (usage: Manager [--hosting-port N])";
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace orvane::manager
