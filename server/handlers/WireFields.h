#pragma once
// Helpers the login, memo and presence handlers share for the text bodies they read and write:
// splitting fields with the protocol tokenizer, the canonical form of a user ID, the result
// reply text, the server's timestamp, and the sender-field rule.
//
// Pure functions (senderIsLoggedInUser reads the connection's fields); any thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::net {
class Connection;
}

namespace orvane::server {

// The first n fields of a text read with the '|' tokenizer (an absent field reads as empty,
// and the tokenizer's wrap-around is kept).
std::vector<std::string> splitFields(std::string_view wireText, int n);

// A user ID as the server keeps it: the wire bytes decoded to UTF-8 and lower-cased. Member
// rows, chart entries, left memos and logged-in connections all carry this form.
std::string userKey(std::string_view wireUserId);

// A data-layer text (UTF-8) in the wire code page, and back.
std::string toWire(std::string_view utf8);
std::string fromWire(std::string_view wire);

// "|command|result|", the text of RECEIVE_ERRORCODE.
std::string resultText(int command, int result);

// Now, local time, as "yyyy/mm/dd hh:mm".
std::string nowStamp();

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
