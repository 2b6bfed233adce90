/*
 * Fills one handler table by letting each handler group add its own commands, all over the same
 * services.
 */
#include "Handlers.h"

#include "AdminHandlers.h"
#include "AlarmHandlers.h"
#include "HandlerServices.h"
#include "LoginHandlers.h"
#include "MemoHandlers.h"
#include "NoticeHandlers.h"
#include "PresenceHandlers.h"
#include "RelayHandlers.h"
#include "WatchListHandlers.h"
#include "server/net/HandlerTable.h"

namespace orvane::server {

void registerHandlers(HandlerTable& table, HandlerServices& services) {
    LoginHandlers::registerWith(table, services);
    MemoHandlers::registerWith(table, services);
    PresenceHandlers::registerWith(table, services);
    RelayHandlers::registerWith(table, services);
    NoticeHandlers::registerWith(table, services);
    WatchListHandlers::registerWith(table, services);
    AdminHandlers::registerWith(table, services);
    // Registers ALARM_MESSAGE together with the three per-user alarm commands it injects.
    AlarmHandlers::registerWith(table, services);
}

}  // namespace orvane::server
