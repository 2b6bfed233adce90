#pragma once
// How a protocol cuts its byte stream into packets. The engine keeps the bytes; a framing only
// looks at the start of them and says how long the next packet is. Socket-free, stateless and
// safe from any thread, so one instance serves every connection of a listener.

#include <cstddef>
#include <string_view>

namespace orvane::net {

enum class FrameStatus {
    NeedMore,  // the packet is not complete yet
    Complete,  // size = the whole packet's byte count (header and body)
    TooLarge,  // the header announces a body above the limit (or a negative one); size = it
};

struct FrameCheck {
    FrameStatus status;
    std::size_t size = 0;
};

class Framing {
  public:
    virtual ~Framing() = default;
    // Looks at the buffered bytes that start with a packet.
    virtual FrameCheck check(std::string_view bytes, std::size_t maxBody) const = 0;
};

}  // namespace orvane::net
