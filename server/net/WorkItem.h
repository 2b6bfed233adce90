#pragma once
// What a connection (or the server itself) hands to a work thread for one packet: the
// connection (none for injected items), the header, the body and whether the body is still in
// wire form (parse it by kind) or ready (text the server built itself, or the raw body of a
// web-gateway connection). An item with neither header nor body is a close event.
// A value type; moved to the thread that handles it.

#include <memory>
#include <optional>
#include <string>

#include "common/net/Connection.h"
#include "server/protocol/BASE.h"

namespace orvane::server {

struct WorkItem {
    std::shared_ptr<net::Connection> connection;
    std::optional<protocol::BASE> header;
    std::optional<std::string> body;
    bool ready = false;

    bool isCloseEvent() const { return !header && !body; }
};

}  // namespace orvane::server
