#pragma once
// One packet of the hosting protocol: the header and the body bytes as they travel. pack()
// builds the bytes of a packet, parse() splits received bytes and checks the body.
// Value types and pure functions; safe from any thread.

#include <optional>
#include <string>
#include <string_view>

#include "hosting/protocol/BodyType.h"
#include "hosting/protocol/HostingHeader.h"

namespace orvane::hosting {

struct Packet {
    HostingHeader header;
    std::string body;  // wire bytes; empty when there is none

    std::uint8_t command() const { return header.command(); }
    std::uint8_t bodyType() const { return header.bodyType(); }
    // True when the packet carries a body of this type at the type's size. A header may name
    // a type and still announce no body (length "0"): such a packet holds no record at all.
    bool holds(std::uint8_t type) const { return bodyType() == type && bodyFits(type, body); }
};

// The header with the body's type and length filled in, followed by the body (no body:
// type 0xFF, length "0").
std::string pack(HostingHeader header, std::uint8_t bodyType, std::string_view body);
inline std::string pack(const HostingHeader& header) {
    return pack(header, kNoBody, {});
}

// A whole received packet (header and the body its header announces). Nothing when the body
// fails the check (unknown type or a size that is not the type's).
std::optional<Packet> parse(std::string_view bytes);

}  // namespace orvane::hosting
