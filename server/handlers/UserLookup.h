#pragma once
// Finding the connection a user is logged in on, from a user ID as it arrives on the wire (the
// ID is put in the server's canonical form first, see userKey).
//
// Stateless; any thread.

#include <memory>
#include <string_view>

#include "common/net/Connection.h"

namespace orvane::server {

class MessengerServer;

class UserLookup {
  public:
    // The user's connection; when the user is not logged in, logs
    // "<id>의 사용자 Socket검색 실패" and returns null.
    static std::shared_ptr<net::Connection> find(MessengerServer& server, std::string_view wireId);
    // The same without the log line, for fan-outs that skip absent users silently.
    static std::shared_ptr<net::Connection> findQuiet(MessengerServer& server,
                                                      std::string_view wireId);
};

}  // namespace orvane::server
