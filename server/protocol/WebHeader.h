#pragma once
// The 12-byte ASCII header of web-gateway connections: 3 digits command, 1 ignored byte,
// 3 digits kind, 1 ignored byte, 4 digits body length (no terminator, so at most 9999).
// Its body stays raw. Pure functions; any thread.

#include <cstddef>
#include <string_view>

#include "server/protocol/BASE.h"

namespace orvane::protocol {

inline constexpr std::size_t kWebHeaderSize = 12;

// The body length the header announces (its four digits read as decimal).
std::size_t webBodyLength(const char* header12);

// The header as a BASE: command and kind from their digits, the four length digits copied
// into the length field, the server's own name stamped in.
BASE webHeaderToBase(const char* header12, std::string_view wireServerName);

}  // namespace orvane::protocol
