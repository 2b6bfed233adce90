/*
 * Decides where the next packet ends in a web connection's byte stream. An HTTP head ends after
 * its blank line and is bounded by kMaxRequestHead. Anything else is read as a WebSocket frame
 * header, and its payload is bounded by maxBody. The result tells the caller to wait for more
 * bytes, to cut a complete packet of the given length, or that the data is too large.
 */
#include "WebFraming.h"

#include "server/web/WebSocketFrame.h"

namespace orvane::web {

bool startsHttpRequest(std::string_view bytes) {
    // Only the first byte is looked at. An upper-case letter sends the bytes down the HTTP path;
    // anything else is read as a frame.
    return !bytes.empty() && bytes[0] >= 'A' && bytes[0] <= 'Z';
}

net::FrameCheck WebFraming::check(std::string_view bytes, std::size_t maxBody) const {
    if (startsHttpRequest(bytes)) {
        std::size_t end = bytes.find("\r\n\r\n");
        if (end == std::string_view::npos) {
            // Without the blank line, more than 8 KiB already buffered can no longer become a head
            // within the bound, so it is refused at once.
            if (bytes.size() > kMaxRequestHead) {
                return {net::FrameStatus::TooLarge, bytes.size()};
            }
            return {net::FrameStatus::NeedMore, 0};
        }
        // A head that is found but too long is refused too. A blank line starting at offset 8190
        // gives 8194 bytes, which is above 8192.
        if (end + 4 > kMaxRequestHead) {
            return {net::FrameStatus::TooLarge, end + 4};
        }
        return {net::FrameStatus::Complete, end + 4};
    }
    FrameHeader header;
    switch (readFrameHeader(bytes, header)) {
        case HeaderStatus::NeedMore:
            return {net::FrameStatus::NeedMore, 0};
        case HeaderStatus::Bad:
            // A header that readFrameHeader rejects is reported as TooLarge, since FrameCheck has
            // no separate malformed status here.
            return {net::FrameStatus::TooLarge, bytes.size()};
        case HeaderStatus::Good:
            break;
    }
    // The check runs before waiting for the payload, so an oversized frame is refused from its
    // header alone without buffering its body.
    if (header.payloadLength > maxBody) {
        return {net::FrameStatus::TooLarge, static_cast<std::size_t>(header.payloadLength)};
    }
    std::size_t total = header.headerSize + static_cast<std::size_t>(header.payloadLength);
    if (bytes.size() < total) {
        return {net::FrameStatus::NeedMore, 0};
    }
    return {net::FrameStatus::Complete, total};
}

}  // namespace orvane::web
