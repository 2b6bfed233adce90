/*
 * Relays memos. memo checks the sender against the logged-in user and calls deliver, which relays
 * to a found peer or posts a left memo. memoOnLoop does the same on the I/O loop for online
 * recipients only, caching the checked sender and the looked-up recipient in the loop's ReadMemory
 * across packets. multiMemo splits MEMO_MULTICOMMAND into fourteen fields plus a rest, rebuilds a
 * one-recipient memo for each listed recipient and, when f6 is nonzero, posts one storage-list
 * request. Every relay carries the shared KeepMemoIfUndelivered note.
 */
#include "MemoHandlers.h"

#include "HandlerServices.h"
#include "WireFields.h"
#include "common/CFieldTokenizer.h"
#include "server/data/DataStore.h"
#include "server/data/TextFields.h"
#include "server/metrics/ServerMetrics.h"
#include "server/net/HandlerTable.h"
#include "server/net/MessengerServer.h"
#include "server/protocol/CommandTable.h"
#include "server/protocol/Messages.h"

namespace orvane::server {
namespace {

constexpr int kMultiFields = 14;

// The separator that closes field n (1-based) of a text read with the '|' tokenizer, npos
// when the text has fewer fields.
std::size_t endOfField(std::string_view text, int n) {
    // Searching from p + 1 treats a separator at offset 0 as the opening one. Example: for
    // "|a|b|c" and n = 2 the finds land at 2 and then 4, and 4 closes field 2.
    std::size_t p = 0;
    for (int i = 0; i < n; ++i) {
        p = text.find('|', p + 1);
        if (p == std::string_view::npos) {
            return p;
        }
    }
    return p;
}

}  // namespace

MemoHandlers::MemoHandlers(HandlerServices& services)
    : services_(services), keepIfUndelivered_(services.store) {}

void MemoHandlers::memo(HandlerContext& context, std::string_view wireText) {
    std::vector<std::string_view> f = splitFieldViews(wireText, 4);
    if (!senderIsLoggedInUser(context.connection, f[1])) {
        return;
    }
    deliver(userKey(f[3]), wireText, context.packet);
}

bool MemoHandlers::memoOnLoop(LoopContext& context, std::string_view wireText) {
    FieldViews fields{wireText, '|'};
    fields.next();
    std::string_view sender = fields.next();
    fields.next();
    std::string_view recipient = fields.next();
    ReadMemory& memory = context.memory;
    // The sender is checked again only when it differs from the remembered one, and an empty
    // sender is always checked, so an empty cache never passes.
    if (sender.empty() || sender != memory.senderWire) {
        if (!senderIsLoggedInUser(context.connection, sender)) {
            return false;
        }
        memory.senderWire.assign(sender);
    }
    // When the body cannot be forwarded as received, false hands the packet to the work thread's
    // memo().
    if (!protocol::forwardableBody(wireText, context.packet)) {
        return false;
    }
    // A cached peer is reused while the recipient field repeats; a null cached peer is looked up
    // again each time.
    if (!memory.recipient || recipient != memory.recipientWire) {
        memory.recipient = services_.server.findPeer(userKey(recipient));
        memory.recipientWire.assign(recipient);
    }
    const net::Peer& target = memory.recipient;
    if (!target) {
        return false;
    }
    // Past this point the function returns true whatever relay does.
    context.begin();
    if (!relay(target, wireText, context.packet)) {
        // The recipient went away meanwhile: kept as for an offline user, by the work thread.
        services_.server.onWorkThread(
            context.connection, [memo = LeftMemo::ofMemoText(wireText), &store = services_.store] {
                memo.post(store);
            });
    }
    return true;
}

bool MemoHandlers::relay(const net::Peer& target, std::string_view wireText,
                         std::string_view receivedPacket) {
    // The note keeps the memo should the connection close before it went out.
    if (!services_.server.relayText(target, protocol::MEMO_COMMAND, wireText, receivedPacket,
                                    &keepIfUndelivered_)) {
        return false;
    }
    ServerMetrics::instance().memoRelayed();
    return true;
}

void MemoHandlers::deliver(const std::string& recipientKey, std::string_view wireText,
                           std::string_view receivedPacket) {
    net::Peer target = services_.server.findPeer(recipientKey);
    if (target && relay(target, wireText, receivedPacket)) {
        return;
    }
    // Offline, or going away (closing, gone, or too far behind): stored as a left memo.
    LeftMemo::ofMemoText(wireText).post(services_.store);
}

void MemoHandlers::multiMemo(HandlerContext& context, std::string_view wireText) {
    MultiMemo m = parseMulti(wireText);
    if (!senderIsLoggedInUser(context.connection, m.f[2])) {
        return;
    }
    std::string senderKey = userKey(m.f[2]);
    deliverMulti(m, senderKey);
    if (data::decimalValue(m.f[6]) != 0) {
        storeForStorageList(m, senderKey);
    }
}

MemoHandlers::MultiMemo MemoHandlers::parseMulti(std::string_view wireText) {
    MultiMemo m;
    // The empty f[0] shifts the fields so that f[n] is wire field n.
    m.f.emplace_back();
    for (std::string& field : splitFields(wireText, kMultiFields)) {
        m.f.push_back(std::move(field));
    }
    // When fewer than fourteen separators are found, rest stays empty.
    std::size_t end = endOfField(wireText, kMultiFields);
    if (end != std::string_view::npos) {
        m.rest = std::string(wireText.substr(end + 1));
    }
    return m;
}

std::string MemoHandlers::memoFor(const MultiMemo& m, const std::string& recipient) {
    // Sender, recipient, date and content land where a client's own MEMO_COMMAND has them.
    std::string text = "|" + m.f[1] + "|" + m.f[2] + "|" + m.f[3] + "|" + recipient + "|";
    for (int i = 8; i <= kMultiFields; ++i) {
        text += m.f[static_cast<std::size_t>(i)] + "|";
    }
    return text + m.rest;
}

void MemoHandlers::deliverMulti(const MultiMemo& m, const std::string& senderKey) {
    // walkList gets the list f5 and the count f4. Empty entries and the sender's own ID are
    // skipped, so the sender never gets a copy.
    for (const std::string& r : walkList(m.f[5], data::decimalValue(m.f[4]))) {
        std::string key = userKey(r);
        if (r.empty() || key == senderKey) {
            continue;
        }
        // The empty receivedPacket marks the rebuilt text as not a view of a received packet.
        deliver(key, memoFor(m, r), {});
    }
}

void MemoHandlers::storeForStorageList(const MultiMemo& m, const std::string& senderKey) {
    // Every listed ID in the server's form: the key form applied to the whole list.
    std::string list = userKey(m.f[7]);
    // f6 goes in as the first field, the list gets a trailing ';', and the last field is fixed at
    // 1.
    std::string request = "|" + fromWire(m.f[6]) + "|" + list + ";|" + senderKey + "|" +
                          fromWire(m.f[3]) + "|" + fromWire(m.f[11]) + "|" + fromWire(m.f[13]) +
                          "|1";
    services_.store.PostLeftMemoMulti(std::move(request));
}

void MemoHandlers::registerWith(HandlerTable& table, HandlerServices& services) {
    auto h = std::make_shared<MemoHandlers>(services);
    table.onText(protocol::MEMO_COMMAND,
                 [h](HandlerContext& c, std::string_view text) { h->memo(c, text); });
    table.onTextOnLoop(protocol::MEMO_COMMAND, [h](LoopContext& c, std::string_view text) {
        return h->memoOnLoop(c, text);
    });
    table.onText(protocol::MEMO_MULTICOMMAND,
                 [h](HandlerContext& c, std::string_view text) { h->multiMemo(c, text); });
}

}  // namespace orvane::server
