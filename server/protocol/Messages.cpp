#include "Messages.h"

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
    TextMessage m{justCommandHeader(command, wireServerName), Record::text(wireText)};
    m.header.kind = kKindText;
    m.header.setLength(m.body.size());
    return m;
}

}  // namespace orvane::protocol
