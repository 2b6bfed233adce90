#include "WebSettings.h"

#include "common/Settings.h"

namespace orvane::web {
namespace {

constexpr const char* kSection = "Web";

std::string trimmed(std::string s) {
    std::size_t a = s.find_first_not_of(" \t");
    std::size_t b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

WebSettings WebSettings::load(const Settings& settings) {
    WebSettings w;
    int port = settings.getInt(kSection, "Port", 0);
    if (port > 0 && port <= 65535) {
        w.port = static_cast<std::uint16_t>(port);
    }
    if (auto folder = settings.find(kSection, "PageFolder")) {
        w.pageFolder = trimmed(*folder);
    }
    if (auto origins = settings.find(kSection, "AllowOrigins")) {
        std::string rest = *origins;
        std::size_t at = 0;
        while (at <= rest.size()) {
            std::size_t comma = rest.find(',', at);
            std::string one = trimmed(rest.substr(at, comma - at));
            if (!one.empty()) {
                w.allowOrigins.push_back(one);
            }
            if (comma == std::string::npos) {
                break;
            }
            at = comma + 1;
        }
    }
    int bytes = settings.getInt(kSection, "MaxMessageBytes", static_cast<int>(w.maxMessageBytes));
    if (bytes > 0) {
        w.maxMessageBytes = static_cast<std::size_t>(bytes);
    }
    int rate = settings.getInt(kSection, "RateMessages", w.rateMessages);
    if (rate > 0) {
        w.rateMessages = rate;
    }
    return w;
}

}  // namespace orvane::web
