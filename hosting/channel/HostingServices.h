#pragma once
// What the hosting commands act on besides the database: the process supervision, the notice
// board, the network-ordered delayed stop, the operator's side and the log. All borrowed from
// the application, which outlives the channel; each is safe from any thread.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/db/DatabaseLocation.h"

namespace orvane::hosting {

class DelayedStop;
class HostingUi;
class NoticeBoard;
class HostedServerControl;

struct HostingServices {
    HostedServerControl& control;
    NoticeBoard& notices;
    DelayedStop& delayedStop;  // the one the network orders
    HostingUi& ui;
    std::function<void(std::string_view)> log;
    std::string hostAddress;
    db::DatabaseLocation database;  // each thread opens its own connection
};

// The delayed stop a hosting command or the operator orders: the users' notice into the notice
// file, the operator's popup, and the timer (a new order replaces a pending one).
void scheduleDelayedStop(const HostingServices& services, const std::string& siteID, int minutes,
                         bool allSites);

}  // namespace orvane::hosting
