/*
 * Decides whether the buffered bytes hold one whole hosting packet: NeedMore with the header size
 * until a header is there, Complete at the header alone when it names no body, TooLarge when the
 * body length exceeds maxBody, else NeedMore or Complete at header plus body length.
 */
#include "HostingFraming.h"

#include "hosting/protocol/HostingHeader.h"

namespace orvane::hosting {

using net::FrameCheck;
using net::FrameStatus;

FrameCheck HostingFraming::check(std::string_view bytes, std::size_t maxBody) const {
    if (bytes.size() < kHeaderSize) {
        return {FrameStatus::NeedMore, kHeaderSize};
    }
    HostingHeader header = HostingHeader::fromBytes(bytes.substr(0, kHeaderSize));
    if (!header.hasBody()) {
        return {FrameStatus::Complete, kHeaderSize};
    }
    std::size_t length = header.bodyLength();
    if (length > maxBody) {
        return {FrameStatus::TooLarge, length};
    }
    std::size_t total = kHeaderSize + length;
    return {bytes.size() < total ? FrameStatus::NeedMore : FrameStatus::Complete, total};
}

}  // namespace orvane::hosting
