#pragma once
// Framing of messenger connections: a 54-byte BASE header, then as many body bytes as its
// length field says (none when the kind is 0xFF or the length is 0). Stateless; any thread.

#include "common/net/Framing.h"

namespace orvane::server {

class MessengerFraming final : public net::Framing {
  public:
    net::FrameCheck check(std::string_view bytes, std::size_t maxBody) const override;
};

// Framing of web-gateway connections: a 12-byte ASCII header with a 4-digit body length.
class WebGatewayFraming final : public net::Framing {
  public:
    net::FrameCheck check(std::string_view bytes, std::size_t maxBody) const override;
};

}  // namespace orvane::server
