#pragma once
// A blocking client of the hosting protocol: connects to a Pellmar request channel, sends
// packets and reads whole packets with a time bound. Used by pellmar-ctl, the tests and the
// benchmark. One thread at a time; owns its socket.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosting/protocol/Packet.h"

namespace orvane::hosting {

class HostingClient {
  public:
    using Millis = std::chrono::milliseconds;

    HostingClient() = default;
    ~HostingClient();
    HostingClient(const HostingClient&) = delete;
    HostingClient& operator=(const HostingClient&) = delete;

    // Connects to host:port (IPv4 or IPv6 text, or a name); false when it cannot.
    bool connect(const std::string& host, std::uint16_t port, Millis bound = Millis(5000));
    bool connected() const { return fd_ >= 0; }
    void close();

    // Writes the whole packet; false when the connection is gone.
    bool send(std::string_view packet);
    bool send(const HostingHeader& header, std::uint8_t bodyType = kNoBody,
              std::string_view body = {}) {
        return send(pack(header, bodyType, body));
    }

    // The next whole packet; nothing when none arrives within the bound or the connection
    // closed (closed() then says so).
    std::optional<Packet> receive(Millis bound);
    // The next packet with this command, skipping others.
    std::optional<Packet> receiveCommand(std::uint8_t command, Millis bound);
    bool closed() const { return closed_; }

  private:
    bool fill(std::size_t need, std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    bool closed_ = false;
    std::string buffer_;
};

}  // namespace orvane::hosting
