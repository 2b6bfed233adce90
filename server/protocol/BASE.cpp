/*
 * Converts the 54-byte header between raw bytes and the struct, and reads and writes its ASCII
 * decimal fields. The setters always leave the last byte of each text field zero.
 */
#include "BASE.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "common/NumberText.h"

namespace orvane::protocol {

BASE BASE::fromBytes(const char* bytes) {
    BASE b;
    // A plain byte copy works because the static_assert in the header pins sizeof(BASE) to 54,
    // which is 1 + 1 + 11 + 41, so the struct has no padding.
    std::memcpy(&b, bytes, kBaseSize);
    return b;
}

void BASE::toBytes(char* out) const {
    std::memcpy(out, this, kBaseSize);
}

long long decodeDecimal(std::string_view field) {
    // Only the bytes before the first zero byte count, so "12\0" followed by anything reads as 12.
    std::size_t end = field.find('\0');
    if (end != std::string_view::npos) {
        field = field.substr(0, end);
    }
    return leadingNumber(field).value_or(0);
}

long long BASE::decodedLength() const {
    return decodeDecimal(std::string_view(length.data(), length.size()));
}

void BASE::setLength(std::size_t value) {
    length.fill('\0');
    // to_chars gets one byte less than the field, so at most 10 digits are written and the final
    // NUL survives.
    std::to_chars(length.data(), length.data() + length.size() - 1, value);
}

void BASE::setServerName(std::string_view wireName) {
    serverName.fill('\0');
    // Longer names are cut to 40 bytes so the 41st byte stays NUL.
    std::size_t n = std::min(wireName.size(), serverName.size() - 1);
    std::memcpy(serverName.data(), wireName.data(), n);
}

std::string_view BASE::serverNameView() const {
    std::string_view all(serverName.data(), serverName.size());
    return all.substr(0, all.find('\0'));
}

}  // namespace orvane::protocol
