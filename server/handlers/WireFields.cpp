/*
 * Turns wire texts into fields and back: splitFields copies the views splitFieldViews reads with
 * the '|' tokenizer, and walkList replays the ';' list walk with a bounded step count. The other
 * functions wrap the code page, the result reply and the sender check.
 */
#include "WireFields.h"

#include <algorithm>

#include "common/CFieldTokenizer.h"
#include "common/CodePage.h"
#include "common/net/Connection.h"
#include "server/net/Channel.h"

namespace orvane::server {

std::vector<std::string_view> splitFieldViews(std::string_view wireText, int n) {
    FieldViews tokenizer{wireText, '|'};
    std::vector<std::string_view> fields;
    fields.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        fields.push_back(tokenizer.next());
    }
    return fields;
}

std::vector<std::string> splitFields(std::string_view wireText, int n) {
    std::vector<std::string> fields;
    fields.reserve(static_cast<std::size_t>(n));
    for (std::string_view f : splitFieldViews(wireText, n)) {
        fields.emplace_back(f);
    }
    return fields;
}

// Worked example: "a;b" becomes "a;b;", with 2 separators after the first character, so onePass is
// 3 and at most 4 steps run, yielding a, b, "", a for any count of 4 or more; a count of 2 yields
// a, b.
std::vector<std::string> walkList(std::string_view list, long long count) {
    std::string text = std::string(list) + ";";
    // One pass yields a token per separator after the first character, then the empty token.
    const auto onePass = static_cast<long long>(std::count(text.begin() + 1, text.end(), ';') + 1);
    std::vector<std::string> ids;
    CFieldTokenizer tokens(std::move(text), ';');
    for (long long i = 0, steps = std::min(count, onePass + 1); i < steps; ++i) {
        ids.push_back(tokens.next());
    }
    return ids;
}

std::string toWire(std::string_view utf8) {
    return CodePage::toWire(utf8);
}

std::string fromWire(std::string_view wire) {
    return CodePage::toUtf8(wire);
}

std::string resultText(int command, int result) {
    return "|" + std::to_string(command) + "|" + std::to_string(result) + "|";
}

bool senderIsLoggedInUser(const std::shared_ptr<net::Connection>& connection,
                          std::string_view wireUserId) {
    if (!connection || connection->channel() == kWebGatewayChannel) {
        return true;
    }
    // The wire ID is put in the canonical form first, so IDs that differ only in case or encoding
    // still match.
    return connection->loggedIn() && connection->userId() == userKey(wireUserId);
}

}  // namespace orvane::server
