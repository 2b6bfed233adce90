#pragma once
// Pellmar [--headless] [--port N] [--show]

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::hosting {

struct PellmarOptions {
    static constexpr std::uint16_t kDefaultPort = 9601;

    bool headless = false;
    bool show = false;
    std::uint16_t port = kDefaultPort;

    // Nothing (with the reason) for an unknown option or a bad port.
    static std::optional<PellmarOptions> parse(const std::vector<std::string>& args,
                                               std::string& error);
};

}  // namespace orvane::hosting
