#pragma once
// The two packets handlers build most: the just-command message (a header alone) and the text
// message (a header with kind 22 and an ST_TEXT body). Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/protocol/BASE.h"
#include "server/protocol/Record.h"

namespace orvane::protocol {

// Command, kind 0xFF, length "0", the server name.
BASE justCommandHeader(std::uint8_t command, std::string_view wireServerName);

struct TextMessage {
    BASE header;
    Record body;
};

// Kind 22 and an ST_TEXT whose count is the text's byte length (no NUL counted).
TextMessage textMessage(std::uint8_t command, std::string_view wireText,
                        std::string_view wireServerName);

// The start of the packet textMessage() would build for a text of textSize bytes: the header
// and the ST_TEXT count, the text's bytes to follow. Nothing when the count field cannot hold
// the size.
std::optional<std::string> textPacketHead(std::uint8_t command, std::size_t textSize,
                                          std::string_view wireServerName);

// The body of a received packet (header and body) that already is, byte for byte, the body
// textMessage() would build for `wireText` (a view into that packet): a kind-22 ST_TEXT whose
// count is the text's length, written as we write it, and nothing after the text. A handler
// that passes such a text on unchanged sends this body under a header of ours. Nothing
// otherwise.
std::optional<std::string_view> forwardableBody(std::string_view wireText,
                                                std::string_view receivedPacket);

}  // namespace orvane::protocol
