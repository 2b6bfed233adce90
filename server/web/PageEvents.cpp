/*
 * Turns messenger protocol texts, which are '|'-separated fields in wire encoding, into the JSON
 * bodies the web page receives. Each function reads its fields by position, converting text
 * through server::fromWire and user ids through server::userKey. The caller adds the event name.
 * The readers that walk a FieldReader stop early on a text cut short and return what was complete.
 */
#include "PageEvents.h"

#include <vector>

#include "common/CFieldTokenizer.h"
#include "server/handlers/WireFields.h"
#include "server/protocol/CommandTable.h"

namespace orvane::web {
namespace {

using nlohmann::json;

std::string utf8(std::string_view wire) {
    return server::fromWire(wire);
}

// A field past the end of the text reads as an empty string.
std::string field(std::optional<std::string_view> f) {
    return f ? utf8(*f) : std::string();
}

// Offline wins over away, so an offline member flagged away still shows as offline.
const char* stateOf(bool online, bool away) {
    return !online ? "offline" : away ? "away" : "online";
}

}  // namespace

json chartOf(std::string_view wireChart) {
    FieldReader f(wireChart, '|', FieldLayout::Split);
    json chart = {{"version", ""}, {"groups", json::array()}};
    // The chart text must start with '|', which gives an empty first field. An empty text, or one
    // with anything before the first '|', yields the empty chart with version "".
    if (auto lead = f.next(); !lead || !lead->empty()) {
        return chart;
    }
    chart["version"] = field(f.next());
    // This is a stack. Mark 1 opens a group inside the one on top, and mark 3 closes the top one.
    // So "|v|1|g1|A|1|g2|B|3|3|" gives g1 with parent null and g2 with parent "g1".
    std::vector<std::size_t> open;  // indices in groups of the groups being read
    json& groups = chart["groups"];
    while (auto mark = f.next()) {
        if (*mark == "1") {
            json g = {{"id", field(f.next())},
                      {"name", field(f.next())},
                      {"parent", nullptr},
                      {"members", json::array()}};
            if (!open.empty()) {
                g["parent"] = groups[open.back()]["id"];
            }
            open.push_back(groups.size());
            groups.push_back(std::move(g));
        } else if (*mark == "2" && !open.empty()) {
            json m;
            m["id"] = field(f.next());
            m["name"] = field(f.next());
            f.skip(2);  // address, sex
            // Only "1" counts as yes for online and away. Any other value, or a missing field, is
            // no.
            bool online = field(f.next()) == "1";
            bool away = field(f.next()) == "1";
            m["message"] = field(f.next());
            f.skip(4);  // firewall, proxy, mail, phone
            m["state"] = stateOf(online, away);
            groups[open.back()]["members"].push_back(std::move(m));
        } else if (*mark == "3" && !open.empty()) {
            open.pop_back();
        } else if (!mark->empty()) {
            break;  // not a chart of the layout we know: keep what was read
        }
    }
    return chart;
}

json memoOf(std::string_view wireMemo) {
    // Only fields 1, 2, 7 and 9 are read, as sender id, sender name, date and content. "left" is
    // false because this memo arrived live.
    std::vector<std::string_view> f = server::splitFieldViews(wireMemo, 10);
    return {{"from", server::userKey(f[1])},
            {"fromName", utf8(f[2])},
            {"date", utf8(f[7])},
            {"text", utf8(f[9])},
            {"left", false}};
}

json leftMemosOf(std::string_view wireMemos) {
    // "|count" then "|sender|name|date|content|flag" for each, then "|".
    FieldReader f(wireMemos, '|', FieldLayout::Split);
    json out = json::array();
    // The empty field before the leading '|' is skipped, then the count is read. A missing or
    // unreadable count reads as zero memos, and a negative count also runs no loop.
    f.next();
    long long count = f.nextCount().value_or(0);
    for (long long i = 0; i < count; ++i) {
        json m;
        m["from"] = server::userKey(f.next().value_or(""));
        m["fromName"] = field(f.next());
        m["date"] = field(f.next());
        m["text"] = field(f.next());
        m["left"] = true;
        // The flag is read only to confirm that the record is whole. A memo cut short is dropped
        // and reading stops.
        if (!f.next()) {
            break;
        }
        out.push_back(std::move(m));
    }
    return out;
}

json noticesOf(std::string_view wireList) {
    // "|count|" then "id|title|userID|name|date|" for each.
    FieldReader f(wireList, '|', FieldLayout::Split);
    json out = json::array();
    f.next();
    long long count = f.nextCount().value_or(0);
    for (long long i = 0; i < count; ++i) {
        json n;
        n["id"] = field(f.next());
        n["title"] = field(f.next());
        n["writer"] = field(f.next());
        n["writerName"] = field(f.next());
        // The date is a notice's last field. If it is missing, the partial notice is dropped and
        // reading stops.
        auto date = f.next();
        if (!date) {
            break;
        }
        n["date"] = utf8(*date);
        out.push_back(std::move(n));
    }
    return out;
}

json noticeOf(std::string_view wireText, int at) {
    // The six notice fields are read from index at to at+5. noticeChangeOf passes 1, so its first
    // field, the change kind, is skipped.
    std::vector<std::string_view> f = server::splitFieldViews(wireText, at + 6);
    auto i = static_cast<std::size_t>(at);
    return {{"id", utf8(f[i])},
            {"title", utf8(f[i + 1])},
            {"writer", server::userKey(f[i + 2])},
            {"writerName", utf8(f[i + 3])},
            {"date", utf8(f[i + 4])},
            {"text", utf8(f[i + 5])}};
}

json noticeChangeOf(std::string_view wireText) {
    std::vector<std::string_view> f = server::splitFieldViews(wireText, 1);
    // "0" means write, "1" means change, and any other value means delete. The notice is cut down
    // to its id only when the value is "2".
    const char* change = f[0] == "0" ? "write" : f[0] == "1" ? "change" : "delete";
    json notice = noticeOf(wireText, 1);
    if (f[0] == "2") {
        notice = {{"id", notice["id"]}};
    }
    return {{"change", change}, {"notice", std::move(notice)}};
}

std::optional<json> presenceOf(std::uint8_t command, std::string_view wireText) {
    switch (command) {
        case protocol::CHANGE_ONSTATE: {
            // Only the user field is read. The page is told "online" with an empty message.
            std::vector<std::string_view> f = server::splitFieldViews(wireText, 1);
            return json{{"user", server::userKey(f[0])}, {"state", "online"}, {"message", ""}};
        }
        case protocol::CHANGE_OFFSTATE:
            // Here the whole text is taken as the user id, without splitting.
            return json{{"user", server::userKey(wireText)}, {"state", "offline"}, {"message", ""}};
        case protocol::CHANGE_USERSTATE: {
            // Field 0 is the user, field 2 the message and field 3 the away flag; field 1 is not
            // read. The message is passed on only when the flag is "1".
            std::vector<std::string_view> f = server::splitFieldViews(wireText, 4);
            bool away = f[3] == "1";
            return json{{"user", server::userKey(f[0])},
                        {"state", away ? "away" : "online"},
                        {"message", away ? utf8(f[2]) : std::string()}};
        }
        default:
            return std::nullopt;
    }
}

}  // namespace orvane::web
