#pragma once
// Administrative commands: the operator's message to all users (MASTER_ALLMSG, from
// "Brel_AllMsg.txt"), the update-content file (REQUEST_UPDATECONTENT, from "patch/patch.txt"),
// and the three chart-editing notifications, which run the ChartActions. Both files live in
// the data folder and hold wire code page bytes, which go out unchanged. The operator message
// and the notifications reach every user, so a connection's requests for them are bounded
// (BroadcastLimit).
//
// Created by registerHandlers; its handlers run on the work threads and share nothing but the
// services, which must outlive them.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "BroadcastLimit.h"
#include "ChartActions.h"
#include "server/net/HandlerTable.h"

namespace orvane::server {

struct HandlerServices;

class AdminHandlers {
  public:
    explicit AdminHandlers(HandlerServices& services) : services_(services), chart_(services) {}
    AdminHandlers(const AdminHandlers&) = delete;
    AdminHandlers& operator=(const AdminHandlers&) = delete;

    static void registerWith(HandlerTable& table, HandlerServices& services);

    void masterAllMessage(HandlerContext& ctx);
    void requestUpdateContent(HandlerContext& ctx);

    // The broadcast text of an operator message (wire bytes): |2|1|title|ambrel|운영자|date|M|
    // with the date as "2001/07/31 09:05:00 (Tue)".
    static std::string operatorMessageText(std::string_view message, const std::tm& now);
    // A whole file's bytes; nothing when there is no such file or it cannot be opened.
    static std::optional<std::string> readWholeFile(const std::string& path);

  private:
    // Whether a request to send to everybody goes ahead: always for the server's own, within
    // [Network] BroadcastsPerMinute for a connection (the first one dropped in a minute is
    // logged with its command name).
    bool admitted(HandlerContext& ctx, std::string_view command);

    HandlerServices& services_;
    ChartActions chart_;
    BroadcastLimit broadcasts_;
};

}  // namespace orvane::server
