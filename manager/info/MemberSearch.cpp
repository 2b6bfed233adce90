/*
 * Accepts a user ID only when it is non-empty and made of ASCII letters and digits. Only for such
 * an ID does it build a SEARCH_MEMBER packet, addressed to the site's server, whose condition body
 * compares [UserID] with that ID.
 */
#include "MemberSearch.h"

#include "hosting/protocol/BodyType.h"
#include "hosting/protocol/HostingCommand.h"
#include "hosting/protocol/Packet.h"
#include "hosting/protocol/SmallBodies.h"

namespace orvane::manager {

bool isSearchableUserID(std::string_view userID) {
    if (userID.empty()) {
        return false;
    }
    for (char c : userID) {
        // Explicit ranges are used rather than locale-dependent classification, so no non-ASCII
        // byte passes. For example "abc1" passes and "ab-c" fails.
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> searchMemberPacket(const db::SiteKey& site, std::string_view userID) {
    if (!isSearchableUserID(userID)) {
        return std::nullopt;
    }
    using namespace hosting;
    // The ID goes between the quotes as it is; the rule above keeps quotes out of it. For example
    // "abc1" gives [UserID] = 'abc1'.
    std::string condition = "[UserID] = '" + std::string(userID) + "'";
    return pack(HostingHeader::forTarget(SEARCH_MEMBER, site.siteID, site.serverID), BODY_CONDITION,
                encodeCondition(condition));
}

}  // namespace orvane::manager
