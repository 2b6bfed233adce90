/*
 * Counts each connection's broadcast requests within a one-minute window, under one mutex, and
 * decides whether the next request is allowed.
 */
#include "BroadcastLimit.h"

#include <iterator>

#include "common/net/Connection.h"

namespace orvane::server {

BroadcastLimit::Verdict BroadcastLimit::admit(const net::Connection& connection, int perMinute,
                                              Clock::time_point now) {
    if (perMinute <= 0) {
        return Verdict::Allowed;
    }
    std::lock_guard lock(mutex_);
    // Only the connections that asked within the last minute are kept.
    for (auto it = windows_.begin(); it != windows_.end();) {
        // Expired windows are pruned on every call, so the map holds only connections that asked
        // within the last 60 seconds.
        it = now - it->second.start >= kWindow ? windows_.erase(it) : std::next(it);
    }
    Window& window = windows_[Key{&connection, connection.generation()}];
    if (window.count == 0) {
        window.start = now;
    }
    ++window.count;
    if (window.count <= perMinute) {
        return Verdict::Allowed;
    }
    // With perMinute 5, requests 1 to 5 pass, the 6th is DroppedFirst, and later ones are Dropped
    // until the window expires.
    return window.count == perMinute + 1 ? Verdict::DroppedFirst : Verdict::Dropped;
}

}  // namespace orvane::server
