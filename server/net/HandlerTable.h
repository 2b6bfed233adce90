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
#include <string>
#include <string_view>

#include "common/net/Connection.h"
#include "server/protocol/BASE.h"
#include "server/protocol/Record.h"

namespace orvane::net {
class CSThread;
}

namespace orvane::server {

class Dispatcher;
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

// What handlers on an I/O loop keep between the packets of one read, all from one connection:
// a conversation's memos in one read name the same sender and recipient, which are then checked
// and looked up once. Let go once the read's packets are handled.
struct ReadMemory {
    std::string senderWire;  // the sender field found to be the connection's user
    std::string recipientWire;
    net::Peer recipient;  // as found for recipientWire
    void forget() {
        senderWire.clear();
        recipientWire.clear();
        recipient = {};
    }
};

// What a handler run on the I/O loop works with: a received packet of a logged-in messenger
// connection with nothing else of it waiting for its work thread.
struct LoopContext {
    MessengerServer& server;
    const std::shared_ptr<net::Connection>& connection;
    const protocol::BASE& header;
    std::string_view packet;  // header and body as received
    const Dispatcher& dispatcher;
    ReadMemory& memory;
    bool begun = false;
    // Writes the lines that open the handling of a packet; the handler calls it once it has
    // decided to handle the packet on the loop, before anything else it does.
    void begin();
};
// A text handler that may run on the I/O loop, sparing the packet its trip to the work thread.
// It must not wait for anything (no store round trip); it returns false, having done nothing and
// without calling begin(), when the packet needs the work thread after all, whose text handler
// then handles it as any other.
using LoopTextHandler = std::function<bool(LoopContext&, std::string_view wireText)>;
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
        LoopTextHandler onLoop;  // optional beside a text handler
    };

    void onText(std::uint8_t code, TextHandler h);
    void onRecord(std::uint8_t code, RecordHandler h);
    void onCommand(std::uint8_t code, CommandHandler h);
    // Adds the loop handler to the text handler of a code (registered first).
    void onTextOnLoop(std::uint8_t code, LoopTextHandler h);
    void onClose(CloseHandler h) { close_ = std::move(h); }

    // The handler of a code; nullptr for a code without one.
    const Entry* find(std::uint8_t code) const;
    const CloseHandler& closeHandler() const { return close_; }

  private:
    std::array<std::unique_ptr<Entry>, 256> entries_;
    CloseHandler close_;
};

}  // namespace orvane::server
