/*
 * Keeps the 70-byte header as raw bytes and reads or writes each field in place. The command and
 * body type are single bytes, the length is up to five ASCII digits, and the argument and both
 * keys are 21-byte text fields written through the wire helpers. Each text setter copies the
 * header into a string, clears its own field, writes it, and copies the result back. This leaves
 * the field zero-filled past the new text, and the neighbouring fields untouched.
 */
#include "HostingHeader.h"

#include <algorithm>
#include <cstring>

#include "hosting/protocol/WireField.h"

namespace orvane::hosting {

namespace {
constexpr std::size_t kLengthAt = 2, kLengthWidth = 5;
constexpr std::size_t kArgumentAt = 7, kSiteAt = 28, kServerAt = 49, kKeyWidth = 21;
}  // namespace

HostingHeader::HostingHeader(std::uint8_t command) {
    bytes_[0] = static_cast<char>(command);
    bytes_[1] = static_cast<char>(kNoBody);
    // A single '0' after a zero type byte gives length 0, so hasBody() is already false on two
    // counts.
    bytes_[kLengthAt] = '0';
}

HostingHeader HostingHeader::fromBytes(std::string_view bytes) {
    HostingHeader h;
    // When fewer than 70 bytes arrive, the rest of the header stays zero. Bytes past the 70th are
    // ignored.
    std::memcpy(h.bytes_.data(), bytes.data(), std::min(bytes.size(), kHeaderSize));
    return h;
}

HostingHeader HostingHeader::forTarget(std::uint8_t command, std::string_view siteID,
                                       std::string_view serverID) {
    HostingHeader h(command);
    h.setSiteID(siteID);
    h.setServerID(serverID);
    return h;
}

std::size_t HostingHeader::bodyLength() const {
    // Leading digits count, as the peers read it; anything else is no length.
    std::size_t n = 0;
    // Example: "123\0\0" reads as 123, "12a45" reads as 12, and a field starting with NUL reads as
    // 0.
    for (std::size_t i = kLengthAt; i < kLengthAt + kLengthWidth; ++i) {
        char c = bytes_[i];
        if (c < '0' || c > '9') {
            break;
        }
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n;
}

int HostingHeader::argumentNumber() const {
    return static_cast<int>(wire::numberAt(bytes(), kArgumentAt, kKeyWidth));
}

void HostingHeader::setArgument(std::string_view ascii) {
    std::string buffer(bytes());
    // Clearing first matters because putBytes writes only the new text's bytes. Without it, a
    // shorter argument would keep the tail of the old one.
    std::fill(buffer.begin() + kArgumentAt, buffer.begin() + kArgumentAt + kKeyWidth, '\0');
    wire::putBytes(buffer, kArgumentAt, kKeyWidth, ascii);
    std::memcpy(bytes_.data(), buffer.data(), kHeaderSize);
}

std::string HostingHeader::siteID() const {
    return wire::textAt(bytes(), kSiteAt, kKeyWidth);
}

std::string HostingHeader::serverID() const {
    return wire::textAt(bytes(), kServerAt, kKeyWidth);
}

void HostingHeader::setSiteID(std::string_view utf8) {
    std::string buffer(bytes());
    std::fill(buffer.begin() + kSiteAt, buffer.begin() + kSiteAt + kKeyWidth, '\0');
    wire::putText(buffer, kSiteAt, kKeyWidth, utf8);
    std::memcpy(bytes_.data(), buffer.data(), kHeaderSize);
}

void HostingHeader::setServerID(std::string_view utf8) {
    std::string buffer(bytes());
    std::fill(buffer.begin() + kServerAt, buffer.begin() + kServerAt + kKeyWidth, '\0');
    wire::putText(buffer, kServerAt, kKeyWidth, utf8);
    std::memcpy(bytes_.data(), buffer.data(), kHeaderSize);
}

void HostingHeader::setBody(std::uint8_t type, std::size_t length) {
    bytes_[1] = static_cast<char>(type);
    // The length field is cleared first so that a shorter number leaves no stale digits. The NUL
    // after the digits is where bodyLength() stops.
    std::fill(bytes_.begin() + kLengthAt, bytes_.begin() + kLengthAt + kLengthWidth, '\0');
    // A no-body header always carries "0", whatever length is passed.
    std::string digits = std::to_string(type == kNoBody ? 0 : length);
    std::memcpy(bytes_.data() + kLengthAt, digits.data(), std::min(digits.size(), kLengthWidth));
}

}  // namespace orvane::hosting
