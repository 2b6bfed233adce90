/*
 * Decides, for the bytes buffered on a connection, whether a whole packet has arrived and how long
 * it is. Each framing reads its own header size and length field, and then both use needBody to
 * check the body limit and count the bytes held.
 */
#include "MessengerFraming.h"

#include "server/protocol/BASE.h"
#include "server/protocol/WebHeader.h"

namespace orvane::server {

using net::FrameCheck;
using net::FrameStatus;

namespace {

// The bound check comes first, so a negative or oversized length gives TooLarge. Example: a
// 54-byte header, a length of 100 and 120 bytes held give a total of 154, so the result is
// NeedMore asking for 154.
FrameCheck needBody(std::size_t headerSize, long long length, std::size_t have,
                    std::size_t maxBody) {
    if (length < 0 || static_cast<unsigned long long>(length) > maxBody) {
        return {FrameStatus::TooLarge, length < 0 ? 0 : static_cast<std::size_t>(length)};
    }
    std::size_t total = headerSize + static_cast<std::size_t>(length);
    if (have < total) {
        return {FrameStatus::NeedMore, total};
    }
    return {FrameStatus::Complete, total};
}

}  // namespace

FrameCheck MessengerFraming::check(std::string_view bytes, std::size_t maxBody) const {
    if (bytes.size() < protocol::kBaseSize) {
        return {FrameStatus::NeedMore, protocol::kBaseSize};
    }
    // The kind byte is at offset 1 and the decimal length is in the 11 bytes from offset 2. A
    // no-body kind or a zero length completes at the header alone, whatever the length field
    // holds.
    auto kind = static_cast<std::uint8_t>(bytes[1]);
    long long length = protocol::decodeDecimal(bytes.substr(2, 11));
    if (kind == protocol::kNoBody || length == 0) {
        return {FrameStatus::Complete, protocol::kBaseSize};
    }
    return needBody(protocol::kBaseSize, length, bytes.size(), maxBody);
}

FrameCheck WebGatewayFraming::check(std::string_view bytes, std::size_t maxBody) const {
    if (bytes.size() < protocol::kWebHeaderSize) {
        return {FrameStatus::NeedMore, protocol::kWebHeaderSize};
    }
    auto length = static_cast<long long>(protocol::webBodyLength(bytes.data()));
    return needBody(protocol::kWebHeaderSize, length, bytes.size(), maxBody);
}

}  // namespace orvane::server
