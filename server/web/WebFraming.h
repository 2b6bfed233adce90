#pragma once
// How the web listener cuts its byte stream: an HTTP request head (the page's files, or the
// WebSocket upgrade) up to its empty line, else one WebSocket frame. Stateless: a frame's first
// byte never reads as an HTTP method's capital letter (that would set reserved bits), so the
// kind of packet shows in the bytes alone. Socket-free; one instance serves every connection
// of the listener, from any thread.

#include <cstddef>
#include <string_view>

#include "common/net/Framing.h"

namespace orvane::web {

// A request head above this is refused (the connection is closed).
inline constexpr std::size_t kMaxRequestHead = 8 * 1024;

// Whether the bytes start with an HTTP request rather than a frame.
bool startsHttpRequest(std::string_view bytes);

class WebFraming final : public net::Framing {
  public:
    // maxBody bounds a frame's payload; a message of several frames is bounded by the session.
    net::FrameCheck check(std::string_view bytes, std::size_t maxBody) const override;
};

}  // namespace orvane::web
