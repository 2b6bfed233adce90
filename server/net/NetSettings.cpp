#include "NetSettings.h"

#include <algorithm>
#include <thread>

#include "common/Settings.h"

namespace orvane::server {
namespace {

constexpr const char* kSection = "Network";

std::string trim(std::string s) {
    std::size_t a = s.find_first_not_of(" \t");
    std::size_t b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Keep-alive values of 0 or below keep the defaults (the system takes only positive ones).
void loadKeepAlive(const Settings& settings, NetSettings& n) {
    int idle = settings.getInt(kSection, "KeepAliveIdleSec", 60);
    int interval = settings.getInt(kSection, "KeepAliveIntervalSec", 10);
    int probes = settings.getInt(kSection, "KeepAliveProbes", 5);
    if (idle > 0) {
        n.keepAliveIdle = std::chrono::seconds(idle);
    }
    if (interval > 0) {
        n.keepAliveInterval = std::chrono::seconds(interval);
    }
    if (probes > 0) {
        n.keepAliveProbes = probes;
    }
}

}  // namespace

NetSettings NetSettings::load(const Settings& settings) {
    NetSettings n;
    int timeout = settings.getInt(kSection, "PacketTimeoutMs", 30000);
    if (timeout > 0) {
        n.packetTimeout = std::chrono::milliseconds(timeout);
    }
    int body = settings.getInt(kSection, "MaxBodyBytes", static_cast<int>(n.maxBodyBytes));
    if (body > 0) {
        n.maxBodyBytes = static_cast<std::size_t>(body);
    }
    int output = settings.getInt(kSection, "MaxPendingOutputBytes",
                                 static_cast<int>(n.maxPendingOutputBytes));
    if (output > 0) {
        n.maxPendingOutputBytes = static_cast<std::size_t>(output);
    }
    int login = settings.getInt(kSection, "LoginTimeoutMs", 60000);
    if (login >= 0) {
        n.loginTimeout = std::chrono::milliseconds(login);
    }
    loadKeepAlive(settings, n);
    n.ioThreads = std::max(0, settings.getInt(kSection, "IoThreads", 0));
    n.broadcastsPerMinute =
        std::max(0, settings.getInt(kSection, "BroadcastsPerMinute", n.broadcastsPerMinute));
    if (auto allow = settings.find(kSection, "WebGatewayAllow")) {
        n.webGatewayAllow.clear();
        std::size_t at = 0;
        while (at <= allow->size()) {
            std::size_t end = allow->find(';', at);
            if (end == std::string::npos) {
                end = allow->size();
            }
            std::string a = trim(allow->substr(at, end - at));
            if (!a.empty()) {
                n.webGatewayAllow.push_back(a);
            }
            at = end + 1;
        }
    }
    return n;
}

int NetSettings::ioThreadCount() const {
    if (ioThreads > 0) {
        return ioThreads;
    }
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, 8);
}

}  // namespace orvane::server
