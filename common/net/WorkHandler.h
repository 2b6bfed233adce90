#pragma once
// What the engine's work threads call: the protocol's dispatcher implements it.

#include <memory>
#include <string_view>

namespace orvane::net {

class CSThread;
class Connection;

class WorkHandler {
  public:
    virtual ~WorkHandler() = default;
    // On the connection's work thread, once per complete packet (header and body bytes as
    // received), in arrival order.
    virtual void onPacket(CSThread& thread, const std::shared_ptr<Connection>& connection,
                          std::string_view packet) = 0;
    // On the connection's work thread after its last packet: the close event. The handler
    // releases the connection (NetEngine::release) when it is done with it.
    virtual void onClose(CSThread& thread, const std::shared_ptr<Connection>& connection) = 0;
};

}  // namespace orvane::net
