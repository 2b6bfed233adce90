#pragma once
// Manager [--server SITE|SERVER] [--hosting-port N]
//
// --server: the server whose chart is edited (default ambrel|veltrasoft); its requests carry
// that identity, and one editor runs per identity.
// --hosting-port: the hosting manager's port (default 9601); a hosting manager the editor
// starts is started on the same port.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/db/SiteKey.h"

namespace orvane::manager {

struct ManagerOptions {
    std::optional<std::uint16_t> hostingPort;
    std::optional<db::SiteKey> server;

    // Nothing (with the reason) for an unknown option or a bad port.
    static std::optional<ManagerOptions> parse(const std::vector<std::string>& args,
                                               std::string& error);
};

}  // namespace orvane::manager
