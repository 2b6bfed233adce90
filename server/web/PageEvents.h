#pragma once
// The page's events (docs/web-protocol.md) made from the messenger texts the handlers send:
// the chart, presence changes, memos and left memos, notices. Texts come in wire form and
// leave as UTF-8 JSON. Pure functions; any thread.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvane::web {

// ADD_TEAM's chart text: {"version", "groups": [{"id","name","parent","members":[...]}]}.
nlohmann::json chartOf(std::string_view wireChart);
// MEMO_COMMAND's text: {"from","fromName","date","text"}.
nlohmann::json memoOf(std::string_view wireMemo);
// LEAVED_MEMO's text: an array of memo objects (each with "left": true).
nlohmann::json leftMemosOf(std::string_view wireMemos);
// DOWN_PUBLICMSG's text: an array of {"id","title","writer","writerName","date"}.
nlohmann::json noticesOf(std::string_view wireList);
// One notice from the fields "key|title|userID|name|date|content" starting at field `at` of a
// text: {"id","title","writer","writerName","date","text"}.
nlohmann::json noticeOf(std::string_view wireText, int at);
// PUBLIC_MESSAGE's text: {"change": "write"|"change"|"delete", "notice": {...}}.
nlohmann::json noticeChangeOf(std::string_view wireText);
// CHANGE_ONSTATE, CHANGE_OFFSTATE and CHANGE_USERSTATE texts: {"user","state","message"};
// nothing for another command.
std::optional<nlohmann::json> presenceOf(std::uint8_t command, std::string_view wireText);

}  // namespace orvane::web
