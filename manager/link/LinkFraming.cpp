/*
 * Reads the hosting header at the front of the buffered bytes to tell how long its whole packet
 * is.
 */
#include "LinkFraming.h"

#include "hosting/protocol/HostingHeader.h"

namespace orvane::manager {

std::size_t LinkFraming::wholePacketLength(std::string_view bytes) {
    using hosting::kHeaderSize;
    if (bytes.size() < kHeaderSize) {
        return 0;
    }
    hosting::HostingHeader header = hosting::HostingHeader::fromBytes(bytes.substr(0, kHeaderSize));
    // A header that announces no body is a whole packet by itself, exactly kHeaderSize bytes.
    std::size_t length = kHeaderSize + (header.hasBody() ? header.bodyLength() : 0);
    return bytes.size() < length ? 0 : length;
}

}  // namespace orvane::manager
