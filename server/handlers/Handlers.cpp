#include "Handlers.h"

#include "HandlerServices.h"
#include "server/net/HandlerTable.h"

namespace orvane::server {

void registerHandlers(HandlerTable& table, HandlerServices& services) {
    (void)table;
    (void)services;
}

}  // namespace orvane::server
