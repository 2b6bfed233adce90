#pragma once
// Helpers the login, memo and presence handlers share for the text bodies they read and write:
// splitting fields and walking lists with the protocol tokenizer, the canonical form of a user ID,
// the result reply text, a data operation's result as the replies count it, and the
// sender-field rule.
//
// Pure functions (senderIsLoggedInUser reads the connection's fields); any thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/data/StoreResult.h"
#include "server/data/TextFields.h"

namespace orvane::net {
class Connection;
}

namespace orvane::server {

// The first n fields of a text read with the '|' tokenizer (an absent field reads as empty,
// and the tokenizer's wrap-around is kept).
std::vector<std::string> splitFields(std::string_view wireText, int n);
// The same fields as views into the text, which must outlive them.
std::vector<std::string_view> splitFieldViews(std::string_view wireText, int n);

// The IDs a walk of `count` steps over a ';' list field yields, empty ones included. The walk
// follows the protocol's list rule: ";" is appended and the field is read with the ';'
// tokenizer, whose empty token at the end starts the list over, so a count one beyond the
// entries reaches the first one again (clients rely on the same walk). It stops after one pass
// over the entries and that one step beyond, so a packet reaches each listed ID at most twice
// whatever its count says.
std::vector<std::string> walkList(std::string_view list, long long count);

// A user ID as the server keeps it (decoded and lower-cased): the data layer's form.
using data::userKey;

// A data-layer text (UTF-8) in the wire code page, and back.
std::string toWire(std::string_view utf8);
std::string fromWire(std::string_view wire);

// "|command|result|", the text of RECEIVE_ERRORCODE.
std::string resultText(int command, int result);

// A data operation's result as a reply counts it: 1 done, 0 not (no such row, or a failure
// the store has logged).
inline int wireResult(data::StoreResult result) {
    return result == data::StoreResult::Done ? 1 : 0;
}

// "1" or "0".
inline const char* flagText(bool value) {
    return value ? "1" : "0";
}

// The sender rule: a field naming the user on whose behalf a command acts must name the user
// logged in on the connection. Items the server injected (no connection) and web-gateway
// items act for nobody and pass.
bool senderIsLoggedInUser(const std::shared_ptr<net::Connection>& connection,
                          std::string_view wireUserId);

}  // namespace orvane::server
