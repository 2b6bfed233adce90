#pragma once
// One whole packet as a client receives it: the header, the raw body and the body parsed by
// kind. A value type; hand it between threads freely.

#include <optional>
#include <string>

#include "server/protocol/BASE.h"
#include "server/protocol/Record.h"

namespace orvane::tools {

struct ReceivedPacket {
    protocol::BASE header;
    std::string body;                        // raw body bytes
    std::optional<protocol::Record> record;  // the body parsed by kind, when it parses

    // ST_TEXT bodies: the text as it came over the wire (code-page bytes); empty otherwise.
    std::string_view wireText() const;
    // ST_TEXT bodies: the text converted from the wire code page to UTF-8.
    std::string textUtf8() const;
    // One line for people: code, name, kind, and the text or the record's tails.
    std::string describe() const;
};

}  // namespace orvane::tools
