#pragma once
// The body record kinds 0-22: each is a fixed part followed by zero or more tails whose
// lengths are ASCII decimal fields inside the fixed part. Constant data; any thread.

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvane::protocol {

inline constexpr std::uint8_t kLastKind = 22;
inline constexpr std::uint8_t kKindEmpty = 20;        // no record at all
inline constexpr std::uint8_t kKindText = 22;         // ST_TEXT, the kind the server sends
inline constexpr std::uint8_t kKindTextAlt = 12;      // ST_TEXT with the same layout
inline constexpr std::uint8_t kKindMessage = 3;       // ST_MESSAGE
inline constexpr std::uint8_t kKindInvitation = 4;    // ST_INVITATION
inline constexpr std::uint8_t kKindFileTransfer = 9;  // ST_FILETRANSFER

struct TailField {
    std::size_t offset;  // of the tail's length field inside the fixed part
    std::size_t width;   // of that field, NUL included
};

struct BodyLayout {
    std::size_t fixedSize;
    std::span<const TailField> tails;  // in wire order
};

// The layout of a kind 0-22; nullptr for any other kind.
const BodyLayout* bodyLayout(std::uint8_t kind);

inline bool isTextKind(std::uint8_t kind) {
    return kind == kKindText || kind == kKindTextAlt;
}

}  // namespace orvane::protocol
