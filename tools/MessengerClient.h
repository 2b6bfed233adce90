#pragma once
// A small blocking client of the messenger protocol: connects, takes the greeting, sends text,
// just-command and record packets, and receives packets whole. Used by orvane-client, the
// tests and the benchmarks.
//
// One object per connection, used by one thread at a time (a reader thread and a writer thread
// may share it: send*() and receive() touch separate state). Owns its socket.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PacketReader.h"
#include "ReceivedPacket.h"
#include "server/protocol/Record.h"

namespace orvane::tools {

class MessengerClient {
  public:
    using Millis = std::chrono::milliseconds;

    MessengerClient() = default;
    ~MessengerClient();
    MessengerClient(const MessengerClient&) = delete;
    MessengerClient& operator=(const MessengerClient&) = delete;
    MessengerClient(MessengerClient&& other) noexcept;

    // Connects over TCP. When expectGreeting is set, waits for the 4-byte greeting.
    bool connect(const std::string& host, std::uint16_t port, Millis timeout = Millis(5000),
                 bool expectGreeting = true);
    const std::string& greeting() const { return greeting_; }
    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    bool sendRaw(std::string_view bytes);
    // Text in UTF-8, converted to the wire code page; kind 22.
    bool sendText(std::uint8_t command, std::string_view utf8Text);
    bool sendWireText(std::uint8_t command, std::string_view wireText);
    bool sendJust(std::uint8_t command);
    bool sendRecord(std::uint8_t command, const protocol::Record& record);

    // The address of this end of the connection ("127.0.0.1"); empty when not connected.
    std::string localAddress() const;

    // The next whole packet; nothing on timeout or when the server has closed (see closed()).
    // A stream that cannot be framed (a header announcing an impossible body) counts as
    // closed.
    std::optional<ReceivedPacket> receive(Millis timeout);
    // True once the server has closed the connection (a read returned end of stream or reset).
    bool closed() const { return peerClosed_; }
    // Waits up to timeout for the server to close; true when it did.
    bool waitClosed(Millis timeout);

    void close();

  private:
    bool fill(Millis timeout);

    int fd_ = -1;
    std::string greeting_;
    PacketReader in_;
    bool peerClosed_ = false;
};

}  // namespace orvane::tools
