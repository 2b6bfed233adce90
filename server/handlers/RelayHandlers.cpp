/*
 * Routes user-to-user traffic. registerWith binds one shared object to each command. Plain relays
 * forward the packet to the user it names, record fan-outs go through RecordFanOut, and text
 * fan-outs go through TextFanOut and sendEach. Targets are found by wire ID through UserLookup:
 * the single-target paths log a missing user, while sendEach skips one silently. Only sendToSms
 * uses services_; the rest work through ctx.server.
 */
#include "RelayHandlers.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HandlerServices.h"
#include "RecordFanOut.h"
#include "TextFanOut.h"
#include "UserLookup.h"
#include "WireFields.h"
#include "server/net/MessengerServer.h"
#include "server/protocol/BodyKind.h"
#include "server/protocol/CommandTable.h"
#include "server/sms/ISmsSender.h"
#include "server/sms/PhoneNumber.h"

namespace orvane::server {
namespace {

// Forwarded unchanged, under the code they came with, to the user named first.
constexpr std::uint8_t kRelayedTexts[] = {
    protocol::GROUP_EARSET,           protocol::ANSWER_INVITECHATTING,
    protocol::GROUP_CHATMSG_TOSERVER, protocol::GROUP_EARSET_TOSERVER,
    protocol::GROUPCHAT_DESTROY,      protocol::CHAT_ONSTATE,
    protocol::CHAT_OFFSTATE,          protocol::CHAT_ALLMEMBER,
    protocol::MASTER_OFFSTATE,        protocol::ANSWER_VIDEOMEETING};

// NEW_CHATTINGROOM names its target at this byte of the record.
constexpr std::size_t kChatTargetOffset = 140;

// A NUL-terminated string inside bytes (the whole bytes when there is no NUL).
std::string_view cString(std::string_view bytes) {
    return bytes.substr(0, bytes.find('\0'));
}

// Each delivery is sent under the one command given, not the command received. A recipient who is
// not logged in is skipped without a log line.
void sendEach(MessengerServer& server, std::uint8_t command,
              const std::vector<Delivery>& deliveries) {
    for (const Delivery& d : deliveries) {
        if (auto c = UserLookup::findQuiet(server, d.recipient)) {
            server.SendBufferStructure(c, command, d.text);
        }
    }
}

}  // namespace

void RelayHandlers::registerWith(HandlerTable& table, HandlerServices& services) {
    auto self = std::make_shared<RelayHandlers>(services);
    for (std::uint8_t code : kRelayedTexts) {
        table.onText(code,
                     [self](HandlerContext& c, std::string_view t) { self->relayText(c, t); });
    }
    table.onRecord(protocol::NEW_CHATTINGROOM,
                   [self](HandlerContext& c, protocol::Record& r) { self->newChattingRoom(c, r); });
    table.onRecord(protocol::FILETRANSFER_ANSWER, [self](HandlerContext& c, protocol::Record& r) {
        self->fileTransferAnswer(c, r);
    });
    table.onRecord(protocol::REQUEST_FILETRANSFER, [self](HandlerContext& c, protocol::Record& r) {
        self->requestFileTransfer(c, r);
    });
    table.onText(protocol::INVITE_CHATTING,
                 [self](HandlerContext& c, std::string_view t) { self->inviteChatting(c, t); });
    table.onText(protocol::GROUP_CHATMSG,
                 [self](HandlerContext& c, std::string_view t) { self->groupChatMessage(c, t); });
    table.onText(protocol::REQUEST_VIDEOMEET,
                 [self](HandlerContext& c, std::string_view t) { self->requestVideoMeet(c, t); });
    table.onText(protocol::SENDTO_SMS,
                 [self](HandlerContext& c, std::string_view t) { self->sendToSms(c, t); });
}

// Only the first field is read, as the target. The text goes out byte for byte under the received
// command.
void RelayHandlers::relayText(HandlerContext& ctx, std::string_view text) {
    std::vector<std::string> f = splitFields(text, 1);
    if (auto c = UserLookup::find(ctx.server, f[0])) {
        ctx.server.SendBufferStructure(c, ctx.header.command, text);
    }
}

// The record goes out with the header it arrived with, so its command is unchanged.
void RelayHandlers::relayRecord(HandlerContext& ctx, protocol::Record& record,
                                std::string_view target) {
    if (auto c = UserLookup::find(ctx.server, target)) {
        ctx.server.queueToConnection(c, ctx.header, &record);
    }
}

void RelayHandlers::newChattingRoom(HandlerContext& ctx, protocol::Record& record) {
    // A fixed part of 140 bytes or fewer holds no target, so the record is dropped without a log
    // line.
    if (record.fixed().size() <= kChatTargetOffset) {
        return;
    }
    // The target runs from byte 140 to the first NUL, or to the end of the fixed part.
    std::string_view target = cString(std::string_view(record.fixed()).substr(kChatTargetOffset));
    ctx.server.log(fromWire(target) + "의 새 채팅방 요청메세지");
    relayRecord(ctx, record, target);
}

void RelayHandlers::fileTransferAnswer(HandlerContext& ctx, protocol::Record& record) {
    // Only kind 9 records are relayed. The target is the second tail, up to its first NUL.
    if (record.kind() != protocol::kKindFileTransfer) {
        return;
    }
    relayRecord(ctx, record, cString(record.tail(1)));
}

void RelayHandlers::requestFileTransfer(HandlerContext& ctx, protocol::Record& record) {
    MessengerServer& server = ctx.server;
    server.log("멀티메세지 전송");
    // Each copy is looked up with find, so every absent recipient costs one log line. A list that
    // names an ID twice sends that ID two copies.
    RecordFanOut::forEachCopy(
        ctx.header, record, [&server](std::string_view line) { server.log(line); },
        [&server](const std::string& r, const protocol::BASE& h, const protocol::Record& copy) {
            if (auto c = UserLookup::find(server, r)) {
                server.queueToConnection(c, h, &copy);
            }
        });
}

void RelayHandlers::inviteChatting(HandlerContext& ctx, std::string_view text) {
    std::vector<std::string> f = splitFields(text, 2);
    // f[1] is the inviter and must be the sender's own login; otherwise nothing is sent.
    if (!senderIsLoggedInUser(ctx.connection, f[1])) {
        return;
    }
    sendEach(ctx.server, protocol::INVITE_CHATTING, TextFanOut::invitation(text));
}

// Unlike the two invitations, this path does not check the sender and does not remove the sender
// from the list.
void RelayHandlers::groupChatMessage(HandlerContext& ctx, std::string_view text) {
    sendEach(ctx.server, protocol::GROUP_CHATMSG, TextFanOut::chatLine(text));
}

void RelayHandlers::requestVideoMeet(HandlerContext& ctx, std::string_view text) {
    std::vector<std::string> f = splitFields(text, 2);
    if (!senderIsLoggedInUser(ctx.connection, f[1])) {
        return;
    }
    // Sent as INVITE_VIDEOMEET, not as the received REQUEST_VIDEOMEET.
    sendEach(ctx.server, protocol::INVITE_VIDEOMEET, TextFanOut::videoInvitation(text));
}

void RelayHandlers::sendToSms(HandlerContext& ctx, std::string_view text) {
    std::vector<std::string> f = splitFields(text, 6);
    if (!senderIsLoggedInUser(ctx.connection, f[0])) {
        return;
    }
    // The requester gets no reply; a failed hand-over is only logged.
    SmsRecord record =
        SmsRecord::make(f[1], dialableNumber(f[2]), dialableNumber(f[3]), f[4], f[5]);
    // f[2] and f[3] pass through dialableNumber before the record is built. When send returns
    // false, one line naming the sender is logged.
    if (!services_.sms.send(record)) {
        ctx.server.log(fromWire(f[0]) + ": SMS request not handed over");
    }
}

}  // namespace orvane::server
