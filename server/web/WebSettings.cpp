/*
 * Builds WebSettings from section [Web], keeping each default wherever a value is absent or out of
 * range.
 */
#include "WebSettings.h"

#include "common/Settings.h"

namespace orvane::web {
namespace {

constexpr const char* kSection = "Web";

}  // namespace

WebSettings WebSettings::load(const Settings& settings) {
    WebSettings w;
    int port = settings.getInt(kSection, "Port", 0);
    // Port 0, a negative value or anything above 65535 leaves port at 0.
    if (port > 0 && port <= 65535) {
        w.port = static_cast<std::uint16_t>(port);
    }
    if (auto folder = settings.find(kSection, "PageFolder")) {
        w.pageFolder = *folder;  // values come trimmed
    }
    if (auto origins = settings.findList(kSection, "AllowOrigins", ',')) {
        w.allowOrigins.insert(w.allowOrigins.end(), origins->begin(), origins->end());
    }
    // The current default is passed as the fallback, so an absent key and a non-positive value
    // both keep 64 KiB; the rate works the same way.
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
