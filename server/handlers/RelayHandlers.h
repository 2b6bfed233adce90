#pragma once
// Chat rooms, file transfers, video meetings and text messages for phones: the server only
// carries these between users. Relays forward a packet to the one user it names, text
// fan-outs send a copy to every listed user, the record fan-out gives each listed user a copy
// naming that user alone, and SENDTO_SMS hands an SMS record to the SMS sender. Nothing here
// is stored: a recipient who is not logged in gets nothing.
//
// Created by registerHandlers; its handlers run on the work threads (several at once, for
// different connections) and share nothing but the services, which must outlive them.

#include <string_view>

#include "server/net/HandlerTable.h"

namespace orvane::server {

struct HandlerServices;

class RelayHandlers {
  public:
    explicit RelayHandlers(HandlerServices& services) : services_(services) {}
    RelayHandlers(const RelayHandlers&) = delete;
    RelayHandlers& operator=(const RelayHandlers&) = delete;

    // Registers every command of this group; the table keeps this object alive.
    static void registerWith(HandlerTable& table, HandlerServices& services);

    void relayText(HandlerContext& ctx, std::string_view text);
    void newChattingRoom(HandlerContext& ctx, protocol::Record& record);
    void fileTransferAnswer(HandlerContext& ctx, protocol::Record& record);
    void inviteChatting(HandlerContext& ctx, std::string_view text);
    void groupChatMessage(HandlerContext& ctx, std::string_view text);
    void requestVideoMeet(HandlerContext& ctx, std::string_view text);
    void requestFileTransfer(HandlerContext& ctx, protocol::Record& record);
    void sendToSms(HandlerContext& ctx, std::string_view text);

  private:
    void relayRecord(HandlerContext& ctx, protocol::Record& record, std::string_view target);

    HandlerServices& services_;
};

}  // namespace orvane::server
