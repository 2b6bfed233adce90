/*
 * Handles notices. PUBLIC_MESSAGE writes, changes or deletes one, REQUEST_PUBLICMSG sends one back
 * to the asker, and WEB_PUBLICMSG broadcasts the newest. Writing, changing and deleting need a
 * logged-in member whose stored row allows notice writing. Each one, once stored, is broadcast to
 * every connection as PUBLIC_MESSAGE, while a refusal or a store failure answers only the sender
 * with RECEIVE_ERRORCODE carrying the operation code.
 */
#include "NoticeHandlers.h"

#include <memory>
#include <string>

#include "HandlerServices.h"
#include "WireFields.h"
#include "server/data/DataStore.h"
#include "server/net/MessengerServer.h"
#include "server/protocol/CommandTable.h"
#include "server/protocol/Messages.h"

namespace orvane::server {
namespace {

// These values are the operation field f[0], and they are also sent back as the refusal code.
enum NoticeOperation { kWrite = 0, kChange = 1, kDelete = 2 };

}  // namespace

void NoticeHandlers::registerWith(HandlerTable& table, HandlerServices& services) {
    auto self = std::make_shared<NoticeHandlers>(services);
    table.onText(protocol::PUBLIC_MESSAGE,
                 [self](HandlerContext& c, std::string_view t) { self->publicMessage(c, t); });
    table.onText(protocol::REQUEST_PUBLICMSG, [self](HandlerContext& c, std::string_view t) {
        self->requestPublicMessage(c, t);
    });
    table.onCommand(protocol::WEB_PUBLICMSG,
                    [self](HandlerContext& c) { self->webPublicMessage(c); });
}

bool NoticeHandlers::mayWriteNotices(const HandlerContext& ctx) {
    // The member row is read on every request, so a change to the write permission applies from
    // the next notice.
    if (!ctx.connection || !ctx.connection->loggedIn()) {
        return false;
    }
    data::MEMBER_INFO member;
    member.UserID = ctx.connection->userId();
    return services_.store.ReadMemberInfo(member) == data::StoreResult::Done &&
           member.bWritePublicMsg != 0;
}

void NoticeHandlers::refuse(HandlerContext& ctx, int operation) {
    ctx.server.SendBufferStructure(ctx.connection, protocol::RECEIVE_ERRORCODE,
                                   resultText(protocol::PUBLIC_MESSAGE, operation));
}

void NoticeHandlers::broadcastNotice(HandlerContext& ctx, std::string_view wireText) {
    protocol::TextMessage m =
        protocol::textMessage(protocol::PUBLIC_MESSAGE, wireText, ctx.server.wireServerName());
    ctx.server.broadcast(m.header, &m.body);
}

void NoticeHandlers::publicMessage(HandlerContext& ctx, std::string_view text) {
    std::vector<std::string> f = splitFields(text, 4);
    int operation = static_cast<int>(protocol::decodeDecimal(f[0]));
    // The writer of a new notice must be the user logged in here; anything else is ignored.
    if (operation == kWrite && !senderIsLoggedInUser(ctx.connection, f[3])) {
        return;
    }
    // An unknown operation gets no reply at all, unlike a refused one.
    if (operation != kWrite && operation != kChange && operation != kDelete) {
        return;
    }
    if (!mayWriteNotices(ctx)) {
        refuse(ctx, operation);
        return;
    }
    switch (operation) {
        case kWrite:
            writeNotice(ctx, text);
            break;
        case kChange:
            changeNotice(ctx, text);
            break;
        default:
            deleteNotice(ctx, text);
            break;
    }
}

void NoticeHandlers::writeNotice(HandlerContext& ctx, std::string_view text) {
    std::vector<std::string> f = splitFields(text, 7);
    ctx.server.log(fromWire(f[3]) + "이 공지사항작성");
    int key = 0;
    // The whole text goes to the store, which returns the new notice's ID in key. Example: key 42
    // and fields a to e in f[2] to f[6] give the broadcast |0|42|a|b|c|d|e|.
    if (services_.store.AddNotice(fromWire(text), key) != data::StoreResult::Done) {
        refuse(ctx, kWrite);
        return;
    }
    std::string out = "|0|" + std::to_string(key) + "|";
    for (std::size_t i = 2; i < 7; ++i) {
        out.append(f[i]);
        out.push_back('|');
    }
    broadcastNotice(ctx, out);
}

void NoticeHandlers::changeNotice(HandlerContext& ctx, std::string_view text) {
    std::vector<std::string> f = splitFields(text, 4);
    ctx.server.log(fromWire(f[3]) + "이 공지사항 수정");
    // On success the change is broadcast exactly as the client sent it.
    if (services_.store.ModifyNotice(fromWire(text)) != data::StoreResult::Done) {
        refuse(ctx, kChange);
        return;
    }
    broadcastNotice(ctx, text);
}

void NoticeHandlers::deleteNotice(HandlerContext& ctx, std::string_view text) {
    std::vector<std::string> f = splitFields(text, 2);
    // A delete carries only the operation and the key: the writer's field is empty.
    ctx.server.log("이 공지사항 삭제");
    // f[1] is the notice key; the text is broadcast unchanged on success.
    if (services_.store.DeleteNotice(fromWire(f[1])) != data::StoreResult::Done) {
        refuse(ctx, kDelete);
        return;
    }
    broadcastNotice(ctx, text);
}

void NoticeHandlers::requestPublicMessage(HandlerContext& ctx, std::string_view text) {
    std::vector<std::string> f = splitFields(text, 2);
    std::string notice;
    // f[0] is the key, and any result other than Done is sent back as its wire result code.
    data::StoreResult found = services_.store.GetNotice(fromWire(f[0]), notice);
    if (found != data::StoreResult::Done) {
        ctx.server.SendBufferStructure(ctx.connection, protocol::RECEIVE_ERRORCODE,
                                       resultText(protocol::REQUEST_PUBLICMSG, wireResult(found)));
        return;
    }
    ctx.server.log(fromWire(f[0]) + "키를 갖는 공지사항 요청");
    // f[1] is echoed ahead of the stored notice, with no separator added between them.
    std::string out = "|" + f[1] + toWire(notice);
    ctx.server.SendBufferStructure(ctx.connection, protocol::REQUEST_PUBLICMSG, out);
}

void NoticeHandlers::webPublicMessage(HandlerContext& ctx) {
    // The newest notice is taken to be the one with the highest ID.
    data::StoreValue<int> newest = services_.store.HighestNoticeID();
    if (!newest.done()) {
        return;  // no notice yet, or an error the store has logged
    }
    std::string notice;
    if (services_.store.GetNotice(std::to_string(newest.value), notice) !=
        data::StoreResult::Done) {
        return;
    }
    // The notice is prefixed with operation 0, the same form a new notice's broadcast has.
    broadcastNotice(ctx, "|0" + toWire(notice));
}

}  // namespace orvane::server
