#pragma once
// The browser client's settings, section [Web] of the "OrvaneServer" settings: the port (0 or
// absent: no web listener), the page's folder, the origins allowed besides the page's own, the
// bound of one message and the rate of requests. A value type; load() reads the file as it is.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane {
class Settings;
}

namespace orvane::web {

struct WebSettings {
    std::uint16_t port = 0;
    std::filesystem::path pageFolder;  // empty: "web" beside the program
    std::vector<std::string> allowOrigins;
    std::size_t maxMessageBytes = 64 * 1024;
    int rateMessages = 20;  // requests a second, with a burst of twice as many

    static WebSettings load(const Settings& settings);
};

}  // namespace orvane::web
