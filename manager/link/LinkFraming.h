#pragma once
// Where the packets of the editor's hosting link end: the received stream is a run of hosting
// packets (a 70-byte header, then the body its header announces). Socket-free, so the link and
// its fuzz target cut the stream alike. Pure functions; any thread.

#include <cstddef>
#include <string_view>

namespace orvane::manager {

struct LinkFraming {
    // The length of the whole packet at the start of `bytes` (header and announced body); 0
    // while more bytes are needed for it.
    static std::size_t wholePacketLength(std::string_view bytes);
};

}  // namespace orvane::manager
