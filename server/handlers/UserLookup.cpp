/*
 * Both lookups put the wire ID into userKey form and ask the server's user table. find also logs a
 * failure, naming the ID converted out of the wire code page, while findQuiet stays silent.
 */
#include "UserLookup.h"

#include <string>

#include "WireFields.h"
#include "server/net/MessengerServer.h"

namespace orvane::server {

std::shared_ptr<net::Connection> UserLookup::findQuiet(MessengerServer& server,
                                                       std::string_view wireId) {
    return server.findUser(userKey(wireId));
}

std::shared_ptr<net::Connection> UserLookup::find(MessengerServer& server,
                                                  std::string_view wireId) {
    std::string id = userKey(wireId);
    std::shared_ptr<net::Connection> c = server.findUser(id);
    if (!c) {
        server.log(fromWire(wireId) + "의 사용자 Socket검색 실패");
    }
    return c;
}

}  // namespace orvane::server
