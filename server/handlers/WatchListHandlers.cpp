#include "WatchListHandlers.h"

#include <memory>
#include <string>

#include "HandlerServices.h"
#include "WireFields.h"
#include "common/CFieldTokenizer.h"
#include "server/data/DataStore.h"
#include "server/net/MessengerServer.h"
#include "server/protocol/CommandTable.h"

namespace orvane::server {
namespace {

// CHANGE_ANTENNA's answer names the list stored to.
constexpr int kWatchListStored = 1;
constexpr int kBlockListStored = 3;

void answer(HandlerContext& ctx, int command, int result) {
    ctx.server.SendBufferStructure(ctx.connection, protocol::RECEIVE_ERRORCODE,
                                   resultText(command, result));
}

}  // namespace

void WatchListHandlers::registerWith(HandlerTable& table, HandlerServices& services) {
    auto self = std::make_shared<WatchListHandlers>(services);
    table.onText(protocol::CHANGE_ANTENNA,
                 [self](HandlerContext& c, std::string_view t) { self->changeAntenna(c, t); });
    table.onText(protocol::INIT_ANTENNA,
                 [self](HandlerContext& c, std::string_view t) { self->initAntenna(c, t); });
}

// |owner|count|;a;b|kind|: the owner is the user logged in here. The rows are stored under
// the ID the connection carries (the canonical form), so that the list read back at login
// finds them.
void WatchListHandlers::changeAntenna(HandlerContext& ctx, std::string_view text) {
    FieldReader fields(text);
    std::string_view owner = fields.next().value_or(std::string_view{});
    if (!ctx.connection || !senderIsLoggedInUser(ctx.connection, owner)) {
        return;
    }
    std::string_view rest = fields.rest();
    std::string request = "|" + ctx.connection->userId() + (rest.empty() ? "|" : fromWire(rest));
    bool watch = false;
    // The answer is the list's even when the engine failed part way (the store has logged it,
    // and the rows added before it stay).
    services_.store.StoreWatchList(request, watch);
    answer(ctx, protocol::CHANGE_ANTENNA, watch ? kWatchListStored : kBlockListStored);
}

// |owner|kind|, kind "1" the watch list, anything else the block list.
void WatchListHandlers::initAntenna(HandlerContext& ctx, std::string_view text) {
    std::vector<std::string> f = splitFields(text, 2);
    if (!ctx.connection || !senderIsLoggedInUser(ctx.connection, f[0])) {
        return;
    }
    bool watch = f[1] == "1";
    int r = wireResult(services_.store.ClearWatchList(ctx.connection->userId(), watch));
    answer(ctx, protocol::INIT_ANTENNA, watch ? r : r + 2);
}

}  // namespace orvane::server
