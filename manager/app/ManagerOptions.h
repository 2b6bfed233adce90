#pragma once
// Manager [--hosting-port N]
//
// --hosting-port: the hosting manager's port (default 9601); a hosting manager the editor
// starts is started on the same port.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::manager {

struct ManagerOptions {
    std::optional<std::uint16_t> hostingPort;

    // Nothing (with the reason) for an unknown option or a bad port.
    static std::optional<ManagerOptions> parse(const std::vector<std::string>& args,
                                               std::string& error);
};

}  // namespace orvane::manager
