/*
 * Gives each body type's expected size and checks a received body against it.
 */
#include "BodyType.h"

#include "hosting/protocol/WireField.h"

namespace orvane::hosting {

std::optional<std::size_t> fixedBodySize(std::uint8_t type) {
    // Indexed by type code; the 0 at index 7 is never returned, because that type is turned away
    // just below.
    static constexpr std::size_t kSizes[] = {70, 325, 2, 168, 88, 272, 58, 0, 201};
    if (type > BODY_NOTICE || type == BODY_CONDITION) {
        return std::nullopt;
    }
    return kSizes[type];
}

bool bodyFits(std::uint8_t type, std::string_view body) {
    if (type == BODY_CONDITION) {
        if (body.size() < 8) {
            return false;
        }
        // The first eight bytes give the text length, so a 13-byte body needs a count of 5.
        long long n = wire::numberAt(body, 0, 8);
        return n >= 0 && body.size() == 8 + static_cast<std::size_t>(n);
    }
    std::optional<std::size_t> size = fixedBodySize(type);
    return size && body.size() == *size;
}

}  // namespace orvane::hosting
