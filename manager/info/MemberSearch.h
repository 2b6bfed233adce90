#pragma once
// The member search the information window asks Pellmar for: SEARCH_MEMBER with the condition
// "[UserID] = '<ID>'" for the server this editor manages. Only IDs of ASCII letters and digits
// (the rule of the add dialog) are asked for, so a stored ID of another form never reaches the
// condition text. Pure functions.

#include <optional>
#include <string>
#include <string_view>

#include "common/db/SiteKey.h"

namespace orvane::manager {

// True for a non-empty ID of ASCII letters and digits only.
bool isSearchableUserID(std::string_view userID);

// The whole SEARCH_MEMBER packet (header and condition body); nothing for an ID the rule
// refuses.
std::optional<std::string> searchMemberPacket(const db::SiteKey& site, std::string_view userID);

}  // namespace orvane::manager
