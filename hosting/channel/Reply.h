#pragma once
// The way a command answers its connection: each packet is queued on the connection's write
// queue, with the argument field cleared as every answer of this side carries it. Nothing is
// sent to a connection that has closed. Lives for one command on its work thread.

#include <memory>
#include <string>
#include <string_view>

#include "common/net/Connection.h"
#include "hosting/protocol/Packet.h"

namespace orvane::hosting {

class Reply {
  public:
    explicit Reply(std::shared_ptr<net::Connection> connection)
        : connection_(std::move(connection)) {}

    void send(HostingHeader header, std::uint8_t bodyType = kNoBody, std::string_view body = {}) {
        header.setArgument({});
        sendPacked(pack(header, bodyType, body));
    }
    void sendPacked(std::string_view packet) {
        if (connection_->state() != net::ConnState::Free) {
            connection_->queue(packet);
        }
    }
    // RESULT_ERROR {command, result}.
    void error(std::uint8_t command, std::uint8_t result);

  private:
    std::shared_ptr<net::Connection> connection_;
};

}  // namespace orvane::hosting
