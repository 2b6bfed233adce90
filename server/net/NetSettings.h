#pragma once
// The network bounds of the messenger server, read from section [Network] of the
// "OrvaneServer" settings (see README.md). A value type; load() reads the file as it is now.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace orvane {
class Settings;
}

namespace orvane::server {

struct NetSettings {
    // A packet not complete within this time is discarded and its connection closed; the same
    // bound closes a peer whose pending output stops moving.
    std::chrono::milliseconds packetTimeout{30000};
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
    std::size_t maxPendingOutputBytes = 16 * 1024 * 1024;
    // A messenger connection not logged in within this time is closed (a web-gateway
    // connection: one that sends nothing for as long). 0: never.
    std::chrono::milliseconds loginTimeout{60000};
    // TCP keep-alive of every connection, so that a peer that vanished is found in minutes.
    std::chrono::seconds keepAliveIdle{60};
    std::chrono::seconds keepAliveInterval{10};
    int keepAliveProbes = 5;
    // Threads that read and write the connections (each serves its share of them). 0: one per
    // two processors (at least one, at most 8): the log writer, the work threads and the
    // store thread need the others, and a memo between two loops costs both a wake-up.
    int ioThreads = 0;
    // Requests of one connection per minute that make the server send to every user (chart
    // notifications, the operator message); the rest of the minute's are dropped. 0: no bound.
    int broadcastsPerMinute = 10;
    // Peers allowed on a web-gateway port (8999 or below).
    std::vector<std::string> webGatewayAllow{"127.0.0.1", "::1"};

    static NetSettings load(const Settings& settings);
    // ioThreads as the engine takes it: at least one.
    int ioThreadCount() const;
};

}  // namespace orvane::server
