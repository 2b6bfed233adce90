#pragma once
// Small helpers for the request texts of the data operations and the user-ID form every
// component keys users by. Pure functions.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/db/RecordSet.h"
#include "common/db/SiteKey.h"

namespace orvane::data {

// The first `count` entries of a ';' list read with the protocol tokenizer's rule (the first
// character is skipped, each entry ends at the next ';'). The walk ends at the end of the
// list: a count beyond it never starts the list over. Empty entries are kept (and counted).
std::vector<std::string> listEntries(std::string_view list, int count);

// The decimal value at the start of a text (an optional sign, then digits), 0 when none.
int decimalValue(std::string_view text);

// The text cut to its first maxChars UTF-8 characters, never inside a character.
std::string cutCharacters(std::string_view text, std::size_t maxChars);

std::string lowerCase(std::string_view text);

// A user ID as the server keeps it: the wire bytes decoded to UTF-8 and lower-cased. Member
// rows, chart entries, left memos and logged-in connections all carry this form, so every
// look-up of a user puts the ID it received in this form first.
std::string userKey(std::string_view wireUserId);

// SiteID and ServerID equal the server's own.
db::Filter siteFilter(const db::SiteKey& site);
// One user's rows of the server.
db::Filter userFilter(const db::SiteKey& site, std::string_view userID);

}  // namespace orvane::data
