/*
 * Reads and writes the fixed-width fields that protocol records are built from. Texts are cut to
 * fit and NUL-terminated, decimal numbers are ASCII digits, 32-bit integers are laid out
 * little-endian byte by byte, and single bytes are stored as they are. Writers copy into a buffer
 * that the caller has already sized and zero-filled. Readers clamp to the buffer and give empty or
 * zero past its end.
 */
#include "WireField.h"

#include <algorithm>
#include <charconv>

#include "common/CodePage.h"

namespace orvane::hosting::wire {

// The readers below take a record as it came: a field beyond its end (a header that names a
// body type but carries no body) reads as empty, never past the buffer.
std::string_view bytesAt(std::string_view buffer, std::size_t offset, std::size_t width) {
    if (offset >= buffer.size()) {
        return {};
    }
    std::string_view field = buffer.substr(offset, width);
    // find returns npos when there is no NUL, and the min turns that into the whole field.
    return field.substr(0, std::min(field.find('\0'), field.size()));
}

void putBytes(std::string& buffer, std::size_t offset, std::size_t width, std::string_view wire) {
    // Cutting to width - 1 leaves the field's last byte as the terminator, which is already zero
    // in a zero-filled buffer.
    std::string_view cut = CodePage::cutWire(wire, width - 1);
    std::copy(cut.begin(), cut.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
}

void putText(std::string& buffer, std::size_t offset, std::size_t width, std::string_view utf8) {
    putBytes(buffer, offset, width, CodePage::toWire(utf8));
}

std::string textAt(std::string_view buffer, std::size_t offset, std::size_t width) {
    return CodePage::toUtf8(bytesAt(buffer, offset, width));
}

bool numberFits(long long value, std::size_t width) {
    return std::to_string(value).size() <= width;
}

void putNumber(std::string& buffer, std::size_t offset, std::size_t width, long long value) {
    std::string digits = std::to_string(value);
    // Digits that do not fit are not written at all rather than truncated, so the field keeps what
    // it held. Example: 123456 in a width of 5 writes nothing.
    if (digits.size() <= width) {
        std::copy(digits.begin(), digits.end(),
                  buffer.begin() + static_cast<std::ptrdiff_t>(offset));
    }
}

long long numberAt(std::string_view buffer, std::size_t offset, std::size_t width) {
    std::string_view text = bytesAt(buffer, offset, width);
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Example: "42" reads 42, "42x" reads 0 because from_chars stops before the end, "" reads 0,
    // and a number out of range reads 0.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return 0;
    }
    return value;
}

void putInt32(std::string& buffer, std::size_t offset, std::int32_t value) {
    auto u = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) {
        // Byte i holds bits 8i to 8i+7, so 0x01020304 is written as 04 03 02 01.
        buffer[offset + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    }
}

std::int32_t int32At(std::string_view buffer, std::size_t offset) {
    // Checking offset > size first keeps size - offset from wrapping around.
    if (offset > buffer.size() || buffer.size() - offset < 4) {
        return 0;
    }
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < 4 && offset + i < buffer.size(); ++i) {
        u |= static_cast<std::uint32_t>(static_cast<unsigned char>(buffer[offset + i])) << (8 * i);
    }
    return static_cast<std::int32_t>(u);
}

void putByte(std::string& buffer, std::size_t offset, std::int8_t value) {
    buffer[offset] = static_cast<char>(value);
}

std::int8_t byteAt(std::string_view buffer, std::size_t offset) {
    return offset < buffer.size() ? static_cast<std::int8_t>(buffer[offset]) : 0;
}

}  // namespace orvane::hosting::wire
