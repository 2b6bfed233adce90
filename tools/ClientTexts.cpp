/*
 * Builds the protocol texts as fields between pipes, with a pipe at each end, so n fields give n+1
 * pipes. Each builder lists its fields in wire order and passes them to fields(). An empty date
 * becomes the current minute stamp when the text is built. Multi-memo ID lists are joined by
 * list().
 */
#include "ClientTexts.h"

#include <initializer_list>
#include "common/LocalTime.h"

namespace orvane::tools {
namespace {

// Example: {"a", "", "b"} gives "|a||b|"; an empty list gives "|".
std::string fields(std::initializer_list<std::string_view> values) {
    std::string out = "|";
    for (std::string_view v : values) {
        out.append(v);
        out.push_back('|');
    }
    return out;
}

// The stamp is taken while the text is built, not when it is sent.
std::string dateOr(const std::string& date) {
    return date.empty() ? ClientTexts::now() : date;
}

}  // namespace

std::string ClientTexts::now() {
    return minuteStamp(localNow());
}

// Each ID is preceded by ';': {"a", "b"} gives ";a;b", and an empty vector gives "".
std::string ClientTexts::list(const std::vector<std::string>& ids) {
    std::string out;
    for (const std::string& id : ids) {
        out += ";" + id;
    }
    return out;
}

std::string ClientTexts::login(const LoginFields& f) {
    return fields({f.userID, f.password, f.chartVersion, f.echo, f.address, f.proxy,
                   f.firewall ? "1" : "0", f.takeOver ? "1" : "0"});
}

std::string ClientTexts::chartBuilt(std::string_view userID, std::string_view address) {
    return fields({userID, address});
}

std::string ClientTexts::memo(const MemoFields& f) {
    return fields({"", f.sender, f.senderName, f.recipient, "", "", "", dateOr(f.date), "",
                   f.content, "", ""});
}

std::string ClientTexts::multiMemo(const MultiMemoFields& f) {
    // Each list follows its count. For example, recipients {"a", "b"} and no storage-only IDs put
    // "2", ";a;b", "0" and "" in fields four to seven.
    std::string text = fields({"", f.sender, f.senderName, std::to_string(f.recipients.size()),
                               list(f.recipients), std::to_string(f.storageOnly.size()),
                               list(f.storageOnly), "", "", "", dateOr(f.date), "", f.content, ""});
    // rest goes after the closing pipe unchanged, so any pipes it holds start further fields.
    return text + f.rest;
}

std::string ClientTexts::userState(std::string_view userID, std::string_view groupID,
                                   std::string_view awayText, bool away) {
    return fields({userID, groupID, awayText, away ? "1" : "0"});
}

std::string ClientTexts::noticeWrite(const NoticeFields& f) {
    // The first field picks the action: "0" writes, "1" changes, "2" deletes. A write leaves the
    // item ID empty.
    return fields({"0", "", f.title, f.writer, f.writerName, dateOr(f.date), f.content});
}

std::string ClientTexts::noticeChange(std::string_view boardItemID, const NoticeFields& f) {
    return fields({"1", boardItemID, f.title, f.writer, f.writerName, dateOr(f.date), f.content});
}

std::string ClientTexts::noticeDelete(std::string_view boardItemID) {
    return fields({"2", boardItemID});
}

std::string ClientTexts::noticeRequest(std::string_view boardItemID, std::string_view echo) {
    return fields({boardItemID, echo});
}

}  // namespace orvane::tools
