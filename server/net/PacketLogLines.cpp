/*
 * Builds each per-code log line once, so logging a packet costs a table lookup. Each function owns
 * a 256-entry table indexed by the byte value, filled on its first call. Later calls return views
 * into that table.
 */
#include "PacketLogLines.h"

#include <array>
#include <cstdio>
#include <string>

#include "server/protocol/CommandTable.h"

namespace orvane::server::packetLines {
namespace {

using Lines = std::array<std::string, 256>;

// Calls format for each of the 256 codes and stores the result at that code's own index.
template <class Format>
Lines build(Format format) {
    Lines lines;
    for (int code = 0; code < 256; ++code) {
        lines[static_cast<std::size_t>(code)] = format(static_cast<std::uint8_t>(code));
    }
    return lines;
}

std::string sending(const char* what, std::uint8_t code) {
    char line[128];
    std::string_view name = protocol::commandName(code);
    // %.*s prints exactly name.size() bytes, because a string_view need not end in a null.
    // snprintf cuts a line longer than 127 bytes.
    std::snprintf(line, sizeof line, "%s(%.*s) : 전송전", what, static_cast<int>(name.size()),
                  name.data());
    return line;
}

}  // namespace

std::string_view received(std::uint8_t kind) {
    // The static table is built on the first call, and C++ runs that initialisation once even when
    // threads race. The returned view stays valid for the rest of the program.
    static const Lines lines =
        build([](std::uint8_t k) { return std::to_string(k) + " 구조체를 받는다."; });
    return lines[kind];
}

std::string_view beforeCommand(std::uint8_t code) {
    static const Lines lines = build([](std::uint8_t c) {
        return std::to_string(c) + "(" + std::string(protocol::commandName(c)) + ") 명령분석전";
    });
    return lines[code];
}

std::string_view sendingText(std::uint8_t code) {
    static const Lines lines =
        build([](std::uint8_t c) { return sending("SendBufferStructure", c); });
    return lines[code];
}

std::string_view sendingCommand(std::uint8_t code) {
    static const Lines lines =
        build([](std::uint8_t c) { return sending("Send_JustCommandMessage", c); });
    return lines[code];
}

}  // namespace orvane::server::packetLines
