#pragma once
// The event loop of the load generator: many connections on one thread, multiplexed with
// epoll (level-triggered). It connects, takes each greeting, hands every whole packet to the
// frame handler and writes queued output when the socket takes it.
//
// Owns the epoll descriptor and the connections. Not thread-safe: one thread runs the loop
// and the handlers it calls.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "LoadConnection.h"

namespace orvane::tools {

class LoadLoop {
  public:
    using Clock = std::chrono::steady_clock;
    using OnFrame = std::function<void(LoadConnection&, const PacketReader::Frame&)>;
    using OnConnection = std::function<void(LoadConnection&)>;

    explicit LoadLoop(std::uint16_t port);
    ~LoadLoop();
    LoadLoop(const LoadLoop&) = delete;
    LoadLoop& operator=(const LoadLoop&) = delete;

    bool valid() const { return epoll_ >= 0; }

    void onFrame(OnFrame f) { onFrame_ = std::move(f); }
    // After the greeting has arrived.
    void onOpen(OnConnection f) { onOpen_ = std::move(f); }
    // When the server closes the connection or it fails.
    void onClose(OnConnection f) { onClose_ = std::move(f); }

    // Starts a connection for the user; nullptr when no socket could be made.
    LoadConnection* open(int user);
    // Queues a packet's bytes; a failed write closes the connection.
    void send(LoadConnection& c, std::string_view bytes);
    // A text packet (UTF-8 text, converted to the wire code page).
    void sendText(LoadConnection& c, std::uint8_t command, std::string_view utf8);
    static std::string textPacket(std::uint8_t command, std::string_view utf8);

    // Calls step() and then handles the events that arrive within a few milliseconds, over
    // and over, until step() returns true (then true) or the deadline passes (then false).
    bool runUntil(const std::function<bool()>& step, Clock::time_point deadline);

    // Handles events until nothing has arrived for `quiet` (true) or the bound passes (false).
    bool settle(std::chrono::milliseconds quiet, std::chrono::milliseconds bound);

    const std::vector<std::unique_ptr<LoadConnection>>& connections() const { return all_; }
    // Closes every connection (the server sees them go).
    void closeAll();

  private:
    void handle(LoadConnection& c, std::uint32_t events);
    void drop(LoadConnection& c);
    void watch(LoadConnection& c);

    std::uint16_t port_;
    int epoll_ = -1;
    std::vector<std::unique_ptr<LoadConnection>> all_;
    OnFrame onFrame_;
    OnConnection onOpen_;
    OnConnection onClose_;
    Clock::time_point lastInput_{};
};

}  // namespace orvane::tools
