#pragma once
// The notice board: writing, changing and deleting notices (for members with the
// notice-writing right), fetching one notice, and pushing the newest one to everybody. Every
// change is broadcast to all logged-in users, the writer included. Storage is the data
// layer's (UTF-8); notices travel in the wire code page.
//
// Created by registerHandlers; its handlers run on the work threads and share nothing but the
// services, which must outlive them.

#include <string_view>

#include "server/net/HandlerTable.h"

namespace orvane::server {

struct HandlerServices;

class NoticeHandlers {
  public:
    explicit NoticeHandlers(HandlerServices& services) : services_(services) {}
    NoticeHandlers(const NoticeHandlers&) = delete;
    NoticeHandlers& operator=(const NoticeHandlers&) = delete;

    static void registerWith(HandlerTable& table, HandlerServices& services);

    void publicMessage(HandlerContext& ctx, std::string_view text);
    void requestPublicMessage(HandlerContext& ctx, std::string_view text);
    void webPublicMessage(HandlerContext& ctx);

  private:
    // True when the member logged in on the connection may write notices.
    bool mayWriteNotices(const HandlerContext& ctx);
    void writeNotice(HandlerContext& ctx, std::string_view text);
    void changeNotice(HandlerContext& ctx, std::string_view text);
    void deleteNotice(HandlerContext& ctx, std::string_view text);
    void refuse(HandlerContext& ctx, int operation);
    void broadcastNotice(HandlerContext& ctx, std::string_view wireText);

    HandlerServices& services_;
};

}  // namespace orvane::server
