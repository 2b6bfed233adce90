/*
 * Presents a ReceivedPacket for reading: wireText() hands out the text of a parsed text-kind
 * record, textUtf8() converts it, and describe() builds one line from the header and, when there
 * is one, the parsed record.
 */
#include "ReceivedPacket.h"

#include "common/CodePage.h"
#include "server/protocol/CommandTable.h"

namespace orvane::tools {

std::string_view ReceivedPacket::wireText() const {
    if (record && protocol::isTextKind(record->kind())) {
        return record->text();
    }
    return {};
}

std::string ReceivedPacket::textUtf8() const {
    return CodePage::toUtf8(wireText());
}

std::string ReceivedPacket::describe() const {
    std::string s =
        std::to_string(header.command) + " " + std::string(protocol::commandName(header.command));
    if (header.kind == protocol::kNoBody) {
        return s + " (just command)";
    }
    s += " kind " + std::to_string(header.kind);
    // A body that did not parse shows only its size.
    if (!record) {
        return s + " (" + std::to_string(body.size()) + " bytes, unparsable)";
    }
    if (protocol::isTextKind(record->kind())) {
        return s + ": " + textUtf8();
    }
    // Non-text records show the size of their fixed part and each tail converted to UTF-8.
    s += " fixed " + std::to_string(record->fixed().size());
    for (std::size_t i = 0; i < record->tailCount(); ++i) {
        s += " tail" + std::to_string(i) + "=\"" + CodePage::toUtf8(record->tail(i)) + "\"";
    }
    return s;
}

}  // namespace orvane::tools
