#pragma once
// Fixed-width fields of the hosting protocol's records: texts in the wire code page,
// NUL-terminated inside their width; numbers as ASCII decimal text; the Position fields as
// 32-bit little-endian integers. A buffer is always zero-filled before fields are written.
// Reading never goes past the buffer: a field beyond a short buffer reads as empty or 0, so a
// body cut short by a peer can never make a reader fail (whether a body has its record's size
// is the caller's check, see Packet::holds).
//
// Pure functions; safe from any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::hosting::wire {

// The bytes of a text field up to its first NUL (all of it when there is none).
std::string_view bytesAt(std::string_view buffer, std::size_t offset, std::size_t width);

// Writes wire bytes, cut (never inside a double-byte character) to width - 1 bytes so that a
// terminator always follows.
void putBytes(std::string& buffer, std::size_t offset, std::size_t width, std::string_view wire);

// UTF-8 text in and out of a text field (converted to and from the wire code page).
void putText(std::string& buffer, std::size_t offset, std::size_t width, std::string_view utf8);
std::string textAt(std::string_view buffer, std::size_t offset, std::size_t width);

// A decimal number; written only when its digits fit the width (a full field has no
// terminator). A field that is not a decimal number reads as 0.
void putNumber(std::string& buffer, std::size_t offset, std::size_t width, long long value);
long long numberAt(std::string_view buffer, std::size_t offset, std::size_t width);
// True when the number's digits fit the width.
bool numberFits(long long value, std::size_t width);

void putInt32(std::string& buffer, std::size_t offset, std::int32_t value);
std::int32_t int32At(std::string_view buffer, std::size_t offset);

void putByte(std::string& buffer, std::size_t offset, std::int8_t value);
std::int8_t byteAt(std::string_view buffer, std::size_t offset);

}  // namespace orvane::hosting::wire
