/*
 * Reads the [Network] keys into a NetSettings, starting from the struct's defaults and keeping a
 * default wherever the stored value is out of range. ioThreadCount turns the configured I/O thread
 * count into the count the engine uses.
 */
#include "NetSettings.h"

#include <algorithm>
#include <thread>

#include "common/Settings.h"

namespace orvane::server {
namespace {

constexpr const char* kSection = "Network";

// Keep-alive values of 0 or below keep the defaults (the system takes only positive ones).
void loadKeepAlive(const Settings& settings, NetSettings& n) {
    // These defaults match the struct's, so a missing key and a non-positive value end the same
    // way.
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
    // The default passed in is the struct's own value as an int.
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
    // Unlike the packet timeout, 0 is accepted here, meaning a connection is never closed for not
    // logging in.
    if (login >= 0) {
        n.loginTimeout = std::chrono::milliseconds(login);
    }
    loadKeepAlive(settings, n);
    // Negative counts become 0, which ioThreadCount turns into a count taken from the processors.
    n.ioThreads = std::max(0, settings.getInt(kSection, "IoThreads", 0));
    n.broadcastsPerMinute =
        std::max(0, settings.getInt(kSection, "BroadcastsPerMinute", n.broadcastsPerMinute));
    // The allow-list is replaced only when the key is present; otherwise both loopback addresses
    // stay.
    if (auto allow = settings.findList(kSection, "WebGatewayAllow", ';')) {
        n.webGatewayAllow = std::move(*allow);
    }
    return n;
}

int NetSettings::ioThreadCount() const {
    if (ioThreads > 0) {
        return ioThreads;
    }
    // hardware_concurrency may return 0, and the clamp then gives 1. Examples: 12 processors give
    // 6, and 32 give 8.
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, 8);
}

}  // namespace orvane::server
