/*
 * Routes each packet and close event of a connection to its handler. Packets come through
 * onPacket, which splits the frame by the connection's channel, or as work items through the
 * public dispatch. Both paths meet in the private dispatch, which reads the body, checks allowed
 * and calls the handler. handleOnLoop applies the same filters on the I/O loop, sharing a
 * per-thread ReadMemory that readHandled clears after each read. onClose always ends by releasing
 * the connection to the engine.
 */
#include "Dispatcher.h"

#include <cassert>
#include <optional>

#include "common/net/CSThread.h"
#include "server/net/Channel.h"
#include "server/net/MessengerServer.h"
#include "server/net/PacketLogLines.h"
#include "server/protocol/CommandTable.h"
#include "server/protocol/WebHeader.h"

namespace orvane::server {

using protocol::BASE;
using protocol::Record;

void Dispatcher::onPacket(net::CSThread& thread, const std::shared_ptr<net::Connection>& connection,
                          std::string_view packet) {
    // Browser packets never reach the handler table here; with no link set they are dropped.
    if (connection->channel() == kBrowserChannel) {
        if (BrowserLink* browser = server_.browserLink()) {
            browser->onPacket(thread, connection, packet);
        }
        return;
    }
    if (connection->channel() == kWebGatewayChannel) {
        // The 12-byte web header is turned into a BASE using the server's wire name. ready is
        // true, so the body reaches a text handler as received and is never parsed as a record; an
        // empty body counts as none.
        BASE header = protocol::webHeaderToBase(packet.data(), server_.wireServerName());
        std::string_view body = packet.substr(protocol::kWebHeaderSize);
        dispatch(thread, connection, header, body.empty() ? nullptr : &body, true);
        return;
    }
    BASE header = BASE::fromBytes(packet.data());
    std::string_view body = packet.substr(protocol::kBaseSize);
    // The whole packet is passed along so a handler can forward the received bytes. A header
    // without a body gives nullptr, so handlers that need a body are skipped.
    dispatch(thread, connection, header, header.hasBody() ? &body : nullptr, false, packet);
}

void Dispatcher::onClose(net::CSThread& thread,
                         const std::shared_ptr<net::Connection>& connection) {
    if (connection->channel() == kBrowserChannel) {
        if (BrowserLink* browser = server_.browserLink()) {
            browser->onClose(connection);
        }
    }
    // Web-gateway connections have no logged-in user, so they skip the disconnect procedure and
    // are only released.
    if (connection->channel() == kMessengerChannel || connection->channel() == kBrowserChannel) {
        server_.log("Analysis 시작합니다.");
        thread.setCurrentConnection(connection);
        if (handlers_.closeHandler()) {
            handlers_.closeHandler()(server_, thread, connection);
        }
        server_.log("Close Event 실행");
    }
    server_.engine().release(connection);
}

void Dispatcher::dispatch(net::CSThread& thread, const WorkItem& item) {
    if (item.isCloseEvent()) {
        if (item.connection) {
            onClose(thread, item.connection);
        }
        return;
    }
    // An item without a header runs as a default BASE; the local optional gives the body pointer
    // passed below something to point at.
    BASE header = item.header.value_or(BASE{});
    std::optional<std::string_view> body;
    if (item.body) {
        body = *item.body;
    }
    thread.setCurrentConnection(item.connection);
    dispatch(thread, item.connection, header, body ? &*body : nullptr, item.ready);
}

void Dispatcher::dispatch(net::CSThread& thread, const std::shared_ptr<net::Connection>& connection,
                          const BASE& header, const std::string_view* body, bool ready,
                          std::string_view packet) {
    server_.log("Analysis 시작합니다.");
    const HandlerTable::Entry* entry = handlers_.find(header.command);
    // A text for a text handler is read where it lies; anything else is parsed by its kind.
    std::optional<Record> record;
    std::optional<std::string_view> text;
    // A ready body is used as it is; only wire bodies are parsed. If neither a text nor a record
    // comes out, the packet ends here, after the opening line but before the command line.
    if (body != nullptr && !ready) {
        if (entry != nullptr && entry->takes == HandlerTable::Takes::Text &&
            protocol::isTextKind(header.kind)) {
            text = protocol::textOfBody(header.kind, *body);
        } else {
            record = Record::parse(header.kind, *body);
        }
        if (!record && !text) {
            return;  // an unparsable body drops the packet
        }
    }
    thread.setCurrentConnection(connection);
    logCommand(header.command);
    // A refused command, or a code without a handler, is still logged and closed with the end line
    // but runs nothing.
    if (allowed(connection, header.command) && entry != nullptr) {
        HandlerContext context{server_, thread, connection, header, packet};
        if (text) {
            entry->text(context, *text);
        } else {
            callHandler(context, *entry, body, ready, record ? &*record : nullptr);
        }
    }
    server_.log("Event처리 종료");
}

void LoopContext::begin() {
    begun = true;
    server.log("Analysis 시작합니다.");
    dispatcher.logCommand(header.command);
}

void Dispatcher::logCommand(std::uint8_t command) const {
    server_.log(packetLines::beforeCommand(command));
}

namespace {

// Each I/O loop's own: one read's packets come from one connection.
thread_local ReadMemory readMemory;

}  // namespace

void Dispatcher::readHandled() {
    readMemory.forget();
}

bool Dispatcher::handleOnLoop(const std::shared_ptr<net::Connection>& connection,
                              std::string_view packet) const {
    // Only messenger packets with at least one body byte qualify; anything else returns false with
    // nothing done, to be posted as usual.
    if (connection->channel() != kMessengerChannel || packet.size() <= protocol::kBaseSize) {
        return false;
    }
    BASE header = BASE::fromBytes(packet.data());
    const HandlerTable::Entry* entry = handlers_.find(header.command);
    if (entry == nullptr || !entry->onLoop || !header.hasBody() ||
        !protocol::isTextKind(header.kind) || !allowed(connection, header.command)) {
        return false;
    }
    std::optional<std::string_view> text =
        protocol::textOfBody(header.kind, packet.substr(protocol::kBaseSize));
    if (!text) {
        return false;
    }
    LoopContext context{server_, connection, header, packet, *this, readMemory};
    // A handler that declines must not have called begin, because the work thread will write the
    // opening lines again.
    if (!entry->onLoop(context, *text)) {
        assert(!context.begun);
        return false;
    }
    server_.log("Event처리 종료");
    return true;
}

bool Dispatcher::allowed(const std::shared_ptr<net::Connection>& connection,
                         std::uint8_t code) const {
    if (!connection) {
        return true;  // injected by the server itself
    }
    if (connection->channel() == kWebGatewayChannel) {
        return code == protocol::MEMO_MULTICOMMAND || code == protocol::WEB_PUBLICMSG;
    }
    return connection->loggedIn() || code == protocol::GET_AUTHORIZATION ||
           code == protocol::SUCCESS_GROUPFORM;
}

void Dispatcher::callHandler(HandlerContext& context, const HandlerTable::Entry& entry,
                             const std::string_view* body, bool ready, Record* record) {
    switch (entry.takes) {
        case HandlerTable::Takes::Nothing:
            entry.command(context);
            return;
        case HandlerTable::Takes::Text:
            if (body == nullptr) {
                return;
            }
            if (ready) {
                entry.text(context, *body);
            } else if (record != nullptr && protocol::isTextKind(record->kind())) {
                entry.text(context, record->text());
            }
            return;
        case HandlerTable::Takes::Record:
            // Ready items never carry a record, so a Record handler only gets wire packets whose
            // body parsed.
            if (record != nullptr) {
                entry.record(context, *record);
            }
            return;
    }
}

}  // namespace orvane::server
