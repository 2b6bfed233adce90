/*
 * Builds the headers and bodies of just-command and text packets. It also offers two text
 * shortcuts: the head of a text packet without its text, so the text's bytes can be written after
 * it separately, and a test of whether a received text packet's body can be sent on unchanged.
 */
#include "Messages.h"

#include <charconv>

namespace orvane::protocol {

BASE justCommandHeader(std::uint8_t command, std::string_view wireServerName) {
    BASE h;
    h.command = command;
    h.kind = kNoBody;
    h.setLength(0);
    h.setServerName(wireServerName);
    return h;
}

TextMessage textMessage(std::uint8_t command, std::string_view wireText,
                        std::string_view wireServerName) {
    // Record::text already writes the count, so only the header's kind and length remain to set.
    // The length is 8 + text size; for "hello" it is 13.
    TextMessage m{justCommandHeader(command, wireServerName), Record::text(wireText)};
    m.header.kind = kKindText;
    m.header.setLength(m.body.size());
    return m;
}

std::optional<std::string> textPacketHead(std::uint8_t command, std::size_t textSize,
                                          std::string_view wireServerName) {
    constexpr std::size_t kCount = 8;  // ST_TEXT's count field, NUL-padded decimal
    char count[kCount] = {};
    // The count keeps its last byte NUL, so it holds at most 7 digits, and a text of 10,000,000
    // bytes or more yields nothing.
    auto [end, ec] = std::to_chars(count, count + kCount - 1, textSize);
    if (ec != std::errc()) {
        return std::nullopt;
    }
    BASE header = justCommandHeader(command, wireServerName);
    header.kind = kKindText;
    header.setLength(kCount + textSize);
    std::string head(kBaseSize, '\0');
    header.toBytes(head.data());
    head.append(count, kCount);
    return head;
}

std::optional<std::string_view> forwardableBody(std::string_view wireText,
                                                std::string_view receivedPacket) {
    constexpr std::size_t kCount = 8;  // ST_TEXT's count field
    constexpr std::size_t kTextAt = kBaseSize + kCount;
    // All three checks must hold. The packet must end exactly where the text ends, the view must
    // point into this very packet right after the count, and the kind byte at offset 1 must be 22.
    if (receivedPacket.size() != kTextAt + wireText.size() ||
        wireText.data() != receivedPacket.data() + kTextAt ||
        static_cast<std::uint8_t>(receivedPacket[1]) != kKindText) {
        return std::nullopt;
    }
    std::string_view body = receivedPacket.substr(kBaseSize);
    char count[kCount] = {};
    // The received count must equal what we would write, digits then zero bytes. A 5-byte text
    // needs "5" and seven NULs, so a received "05" or "5 " is refused.
    auto [end, ec] = std::to_chars(count, count + kCount - 1, wireText.size());
    if (ec != std::errc() || std::string_view(count, kCount) != body.substr(0, kCount)) {
        return std::nullopt;
    }
    return body;
}

}  // namespace orvane::protocol
