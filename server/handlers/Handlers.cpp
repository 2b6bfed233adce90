#include "Handlers.h"

#include "HandlerServices.h"
#include "LoginHandlers.h"
#include "MemoHandlers.h"
#include "PresenceHandlers.h"
#include "server/net/HandlerTable.h"

namespace orvane::server {

void registerHandlers(HandlerTable& table, HandlerServices& services) {
    LoginHandlers::registerWith(table, services);
    MemoHandlers::registerWith(table, services);
    PresenceHandlers::registerWith(table, services);
}

}  // namespace orvane::server
