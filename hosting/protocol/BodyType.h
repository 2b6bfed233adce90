#pragma once
// The nine body types of the hosting protocol and the check every received body passes: a
// known type and exactly that type's size (the condition text, type 7, by its own count).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane::hosting {

enum BodyType : std::uint8_t {
    BODY_HEADER = 0,         // 70: a header-shaped record (no command uses it)
    BODY_SERVER = 1,         // 325: server record
    BODY_RESULT = 2,         // 2: command code, result code
    BODY_MEMBER = 3,         // 168: member record
    BODY_GROUP = 4,          // 88: group record
    BODY_MEMBER_DETAIL = 5,  // 272: member detail record
    BODY_SUMMARY = 6,        // 58: server summary
    BODY_CONDITION = 7,      // 8 + n: condition text
    BODY_NOTICE = 8,         // 201: notice text
};

// The fixed wire size of a body type; nothing for type 7 and unknown types.
std::optional<std::size_t> fixedBodySize(std::uint8_t type);

// True when the body is one of the nine types at its exact size.
bool bodyFits(std::uint8_t type, std::string_view body);

}  // namespace orvane::hosting
