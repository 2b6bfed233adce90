#pragma once
// Framing of hosting connections: a 70-byte header, then as many body bytes as its length
// field says (none when the type is 0xFF or the length is 0). Whether the body is one of the
// nine types at its exact size is checked by the dispatcher, which drops a packet that is not.
// Stateless; any thread.

#include "common/net/Framing.h"

namespace orvane::hosting {

class HostingFraming final : public net::Framing {
  public:
    net::FrameCheck check(std::string_view bytes, std::size_t maxBody) const override;
};

}  // namespace orvane::hosting
