#pragma once
// The 54-byte packet header of the messenger protocol. Every number on the wire is ASCII
// decimal text, so the header is plain bytes and has no byte-order question.
//
// A value type; copy it freely between threads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvane::protocol {

inline constexpr std::size_t kBaseSize = 54;
inline constexpr std::uint8_t kNoBody = 0xFF;  // body kind meaning "no body follows"

struct BASE {
    std::uint8_t command = 0;
    std::uint8_t kind = kNoBody;
    std::array<char, 11> length{};      // body length, decimal, NUL-terminated
    std::array<char, 41> serverName{};  // sending server's name, NUL-terminated

    // The header read from exactly kBaseSize bytes.
    static BASE fromBytes(const char* bytes);
    void toBytes(char* out) const;

    // The body length field decoded as decimal text; a field that is not a decimal number
    // decodes as 0. Negative values are returned as they are, for the caller to refuse.
    long long decodedLength() const;
    // True when a body follows: the kind is not 0xFF and the length is not 0.
    bool hasBody() const { return kind != kNoBody && decodedLength() != 0; }

    void setLength(std::size_t length);
    // Writes at most 40 bytes of the (wire-encoded) name, zero-filled after it.
    void setServerName(std::string_view wireName);
    std::string_view serverNameView() const;
};

static_assert(sizeof(BASE) == kBaseSize, "BASE must be its wire size");

// Decimal text to integer the way the wire reads it: the field up to its first zero byte, read
// by leadingNumber (blanks, sign, digits up to the first other byte); no digits or too long -> 0.
long long decodeDecimal(std::string_view field);

}  // namespace orvane::protocol
