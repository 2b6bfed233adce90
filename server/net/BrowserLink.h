#pragma once
// What the messenger server's network side needs from the browser client's gateway: the
// gateway reads what a browser connection sends (request heads and WebSocket frames) and
// turns what the handlers send such a connection (messenger texts) into the page's events.
// The server stays free of the web protocol; the gateway runs the same handlers through
// MessengerServer::dispatchText.
//
// Set once before the web listener opens; then called from the work threads (onPacket,
// onClose: the connection's own) and, for deliver, from any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/net/Connection.h"
#include "common/net/Undelivered.h"

namespace orvane::net {
class CSThread;
}

namespace orvane::server {

class BrowserLink {
  public:
    virtual ~BrowserLink() = default;
    // One complete packet of a browser connection, in arrival order.
    virtual void onPacket(net::CSThread& thread, const std::shared_ptr<net::Connection>& c,
                          std::string_view packet) = 0;
    // The connection closed; runs before the disconnect procedure takes its user offline.
    virtual void onClose(const std::shared_ptr<net::Connection>& c) = 0;
    // A messenger text (wire form) for the connection's page, for the peer of `generation`
    // only. True when queued; then `ifUndelivered` runs should it never reach the socket.
    virtual bool deliver(const std::shared_ptr<net::Connection>& c, std::uint64_t generation,
                         std::uint8_t command, std::string_view wireText,
                         net::UndeliveredPtr ifUndelivered) = 0;
};

// A packet-bytes note (a relayed memo's) for a text that went to a page instead: it gets the
// packet a desktop client would have got. Owns the packet; borrows the note (which outlives
// the engine).
class PacketUndelivered final : public net::Undelivered {
  public:
    PacketUndelivered(std::string packet, const net::UndeliveredBytes* note)
        : packet_(std::move(packet)), note_(note) {}
    void run() override { note_->run(packet_); }

  private:
    std::string packet_;
    const net::UndeliveredBytes* note_;
};

}  // namespace orvane::server
