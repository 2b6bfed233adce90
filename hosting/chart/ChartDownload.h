#pragma once
// What a client learns of a server's chart: the chart download (REQUEST_GROUPMAP) and the
// member search (SEARCH_MEMBER). Both read through the calling work thread's connection and
// hand each answer packet to `send` in order. Database errors are logged; the rest of the
// answer goes out as far as it can.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/db/Database.h"
#include "common/db/SiteKey.h"

namespace orvane::hosting {

using SendFn = std::function<void(std::string packet)>;
using LogFn = std::function<void(std::string_view)>;

// GROUPMAP_BEGIN; then, for a registered server, GROUPMAP_SERVER with its name and user count,
// its groups by GroupID (without the root "00"), its members by Position, and GROUPMAP_END.
void sendChart(db::Database& db, const db::SiteKey& site, const SendFn& send, const LogFn& log);

// The user ID of a condition of the one form the manager sends, [UserID] = '<id>' (a quote
// inside the ID doubled); nothing for any other text.
std::optional<std::string> searchedUserID(std::string_view condition);

// SEARCH_MEMBER with the member detail record of the server's member, or nothing at all when
// the condition is not of that form or no such member exists.
void searchMember(db::Database& db, const db::SiteKey& site, std::string_view condition,
                  const SendFn& send, const LogFn& log);

}  // namespace orvane::hosting
