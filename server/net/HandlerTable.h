#pragma once
// The handlers of the messenger commands, selected by code. A handler takes either the text of
// an ST_TEXT body (as wire bytes), the parsed record, or nothing. The dispatcher skips a
// command whose handler needs a text or a record and that arrived without a body.
//
// Filled before the server starts; read-only (and so safe from every work thread) afterwards.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "common/net/Connection.h"
#include "server/protocol/BASE.h"
#include "server/protocol/Record.h"

namespace orvane::net {
class CSThread;
}

namespace orvane::server {

class MessengerServer;

// What a handler works with. connection is the work item's connection (the thread's current
// connection); null for items the server injected itself.
struct HandlerContext {
    MessengerServer& server;
    net::CSThread& thread;
    const std::shared_ptr<net::Connection>& connection;
    const protocol::BASE& header;
    // The packet as received (header and body); empty for injected items and web-gateway
    // packets. Lets a handler forward received bytes instead of packing them again.
    std::string_view packet = {};
};

using TextHandler = std::function<void(HandlerContext&, std::string_view wireText)>;
using RecordHandler = std::function<void(HandlerContext&, protocol::Record& record)>;
using CommandHandler = std::function<void(HandlerContext&)>;
// The disconnect procedure, run on the close event before the connection is released.
using CloseHandler =
    std::function<void(MessengerServer&, net::CSThread&, const std::shared_ptr<net::Connection>&)>;

class HandlerTable {
  public:
    enum class Takes { Nothing, Text, Record };
    struct Entry {
        Takes takes = Takes::Nothing;
        TextHandler text;
        RecordHandler record;
        CommandHandler command;
    };

    void onText(std::uint8_t code, TextHandler h);
    void onRecord(std::uint8_t code, RecordHandler h);
    void onCommand(std::uint8_t code, CommandHandler h);
    void onClose(CloseHandler h) { close_ = std::move(h); }

    // The handler of a code; nullptr for a code without one.
    const Entry* find(std::uint8_t code) const;
    const CloseHandler& closeHandler() const { return close_; }

  private:
    std::array<std::unique_ptr<Entry>, 256> entries_;
    CloseHandler close_;
};

}  // namespace orvane::server
