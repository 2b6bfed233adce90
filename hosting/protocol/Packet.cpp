#include "Packet.h"

namespace orvane::hosting {

// The header is taken by value, so the caller's copy keeps its old body fields. With kNoBody, any
// body passed in is dropped.
std::string pack(HostingHeader header, std::uint8_t bodyType, std::string_view body) {
    header.setBody(bodyType, body.size());
    std::string out(header.bytes());
    if (bodyType != kNoBody) {
        out.append(body);
    }
    return out;
}

std::optional<Packet> parse(std::string_view bytes) {
    if (bytes.size() < kHeaderSize) {
        return std::nullopt;
    }
    Packet p{HostingHeader::fromBytes(bytes.substr(0, kHeaderSize)), {}};
    if (!p.header.hasBody()) {
        return p;
    }
    std::string_view body = bytes.substr(kHeaderSize);
    // The body must match the announced length exactly, and bodyFits then checks that size against
    // the announced type.
    if (body.size() != p.header.bodyLength() || !bodyFits(p.header.bodyType(), body)) {
        return std::nullopt;
    }
    p.body.assign(body);
    return p;
}

}  // namespace orvane::hosting
