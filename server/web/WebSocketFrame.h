#pragma once
// RFC 6455 frames, socket-free: reading one frame's header (need more / good / bad), undoing a
// client's mask, writing the server's unmasked frames, and the close codes used on the wire.
// Plain functions over bytes; any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::web {

enum class Opcode : std::uint8_t {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA,
};

// Close codes sent by the server (RFC 6455 section 7.4.1).
enum CloseCode : std::uint16_t {
    kCloseNormal = 1000,
    kCloseGoingAway = 1001,
    kCloseProtocolError = 1002,
    kCloseUnsupportedData = 1003,
    kCloseInvalidPayload = 1007,
    kClosePolicy = 1008,
    kCloseTooBig = 1009,
    kCloseInternalError = 1011,
};

struct FrameHeader {
    bool fin = false;
    std::uint8_t rsv = 0;  // the three reserved bits; no extension is agreed, so they must be 0
    std::uint8_t opcode = 0;
    bool masked = false;
    std::uint8_t mask[4] = {0, 0, 0, 0};
    std::uint64_t payloadLength = 0;
    std::size_t headerSize = 0;  // bytes before the payload
};

enum class HeaderStatus {
    NeedMore,  // fewer bytes than the header needs
    Good,
    Bad,  // a length in a longer form than needed or with the top bit set (RFC 6455 5.2)
};

// Reads the header at the start of `bytes`.
HeaderStatus readFrameHeader(std::string_view bytes, FrameHeader& out);

// The payload of a complete frame (header and payload bytes), unmasked.
std::string framePayload(std::string_view frame, const FrameHeader& header);

// A server frame (never masked, FIN set) with the payload.
std::string encodeFrame(Opcode opcode, std::string_view payload);
// Appends it to `out`.
void appendFrame(std::string& out, Opcode opcode, std::string_view payload);
// A close frame with its code and a reason (cut to fit a control frame's 125 bytes).
std::string closeFrame(std::uint16_t code, std::string_view reason = {});

// Whether a peer may send this code in a close frame (RFC 6455 7.4).
bool validCloseCode(std::uint16_t code);
// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isUtf8(std::string_view text);

}  // namespace orvane::web
