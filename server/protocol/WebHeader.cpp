/*
 * Reads the fixed 12-byte ASCII header of web-gateway connections and turns it into a BASE,
 * decoding each digit group through decodeDecimal.
 */
#include "WebHeader.h"

#include <cstring>

namespace orvane::protocol {
namespace {

long long digits(const char* p, std::size_t n) {
    return decodeDecimal(std::string_view(p, n));
}

}  // namespace

std::size_t webBodyLength(const char* header12) {
    // Bytes 8-11 are read as decimal; a negative or non-numeric value gives 0.
    long long n = digits(header12 + 8, 4);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

BASE webHeaderToBase(const char* header12, std::string_view wireServerName) {
    BASE b;
    b.command = static_cast<std::uint8_t>(digits(header12, 3));
    b.kind = static_cast<std::uint8_t>(digits(header12 + 4, 3));
    b.length.fill('\0');
    // The four raw digits are copied with NULs after them, so BASE::decodedLength reads the same
    // number as webBodyLength when it is positive.
    std::memcpy(b.length.data(), header12 + 8, 4);
    b.setServerName(wireServerName);
    return b;
}

}  // namespace orvane::protocol
