#pragma once
// The log lines the server writes for every packet, which depend only on a code: formatted
// once per code when first asked for, so that a packet's lines cost no formatting.
//
// Safe from any thread; the texts live as long as the program.

#include <cstdint>
#include <string_view>

namespace orvane::server::packetLines {

// "<kind> 구조체를 받는다." for a received body of that kind.
std::string_view received(std::uint8_t kind);
// "<code>(<name>) 명령분석전" before a command's handler runs.
std::string_view beforeCommand(std::uint8_t code);
// "SendBufferStructure(<name>) : 전송전" and "Send_JustCommandMessage(<name>) : 전송전".
std::string_view sendingText(std::uint8_t code);
std::string_view sendingCommand(std::uint8_t code);

}  // namespace orvane::server::packetLines
