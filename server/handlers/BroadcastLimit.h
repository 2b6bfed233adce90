#pragma once
// How often one connection may make the server send something to every logged-in user (the
// chart-editing notifications, the operator message). Any logged-in user may send those
// commands, and each one reaches everybody: without a bound one client floods them all. A
// connection gets at most `perMinute` of them in each minute counted from its first; the rest
// of that minute's requests are dropped. Requests the server makes itself (window messages)
// carry no connection and are not counted.
//
// Safe from any thread (the work threads of different connections call it at once).

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace orvane::net {
class Connection;
}

namespace orvane::server {

class BroadcastLimit {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kWindow{60};

    enum class Verdict {
        Allowed,
        Dropped,       // over the bound; already logged for this minute
        DroppedFirst,  // the first request over the bound in this minute: log it
    };

    // perMinute 0: no bound.
    Verdict admit(const net::Connection& connection, int perMinute, Clock::time_point now);

  private:
    struct Window {
        Clock::time_point start;
        int count = 0;
    };
    // A connection object is reused for later peers: the generation tells them apart.
    using Key = std::pair<const net::Connection*, std::uint64_t>;

    std::mutex mutex_;
    std::map<Key, Window> windows_;  // guarded by mutex_; only windows of the last minute
};

}  // namespace orvane::server
