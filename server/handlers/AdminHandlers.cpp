/*
 * Registers the administrative commands on the handler table and implements them. The operator
 * message reads a data-folder file and broadcasts it to everyone. The update-content request reads
 * another file and replies only to the asking connection. The chart commands pass to ChartActions.
 * The operator message and the three chart commands first pass admitted(), which applies the
 * per-connection BroadcastLimit.
 */
#include "AdminHandlers.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "HandlerServices.h"
#include "WireFields.h"
#include "common/LocalTime.h"
#include "server/net/MessengerServer.h"
#include "server/protocol/CommandTable.h"
#include "server/protocol/Messages.h"

namespace orvane::server {
namespace {

constexpr std::string_view kOperatorTitle = "앰브렐 운영진에서 알려드립니다.";
constexpr std::string_view kOperatorSite = "ambrel";
constexpr std::string_view kOperatorName = "운영자";

}  // namespace

void AdminHandlers::registerWith(HandlerTable& table, HandlerServices& services) {
    // Each lambda holds the shared object, so the handlers, the limit state and ChartActions live
    // as long as the table keeps any of them.
    auto self = std::make_shared<AdminHandlers>(services);
    table.onCommand(protocol::MASTER_ALLMSG, [self](HandlerContext& c) {
        if (self->admitted(c, "MASTER_ALLMSG")) {
            self->masterAllMessage(c);
        }
    });
    // Update content answers only the asker, so it is not limited.
    table.onCommand(protocol::REQUEST_UPDATECONTENT,
                    [self](HandlerContext& c) { self->requestUpdateContent(c); });
    table.onCommand(protocol::GROUPLIST_LOADING, [self](HandlerContext& c) {
        if (self->admitted(c, "GROUPLIST_LOADING")) {
            self->chart_.startLoading();
        }
    });
    table.onCommand(protocol::GROUPLIST_UPDATE, [self](HandlerContext& c) {
        if (self->admitted(c, "GROUPLIST_UPDATE")) {
            self->chart_.updateGroupMap();
        }
    });
    table.onCommand(protocol::CANCEL_UPDATEGROUPMAP, [self](HandlerContext& c) {
        if (self->admitted(c, "CANCEL_UPDATEGROUPMAP")) {
            self->chart_.cancelUpdate();
        }
    });
}

bool AdminHandlers::admitted(HandlerContext& ctx, std::string_view command) {
    // A null connection is the server's own request, which is always admitted.
    if (ctx.connection == nullptr) {
        return true;
    }
    const int perMinute = ctx.server.config().net.broadcastsPerMinute;
    // DroppedFirst logs once, naming the command and the limit; later drops in the same minute
    // return false without a log line.
    switch (broadcasts_.admit(*ctx.connection, perMinute, BroadcastLimit::Clock::now())) {
        case BroadcastLimit::Verdict::Allowed:
            return true;
        case BroadcastLimit::Verdict::DroppedFirst:
            ctx.server.log(ctx.connection->peerAddress() + "(" + ctx.connection->userId() +
                           ")의 전체 전송 요청 " + std::string(command) +
                           "을(를) 버립니다: 1분에 " + std::to_string(perMinute) +
                           "번([Network] BroadcastsPerMinute)을 넘어 이 1분 동안의 나머지 요청도 "
                           "버립니다.");
            return false;
        case BroadcastLimit::Verdict::Dropped:
            return false;
    }
    // Reached only for a verdict outside the enumerators; such a request is refused.
    return false;
}

std::optional<std::string> AdminHandlers::readWholeFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload does not throw; an error, a missing path or a folder all read as no
    // file.
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;  // missing, or a folder where the file should be
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Binary mode keeps the bytes unchanged.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string AdminHandlers::operatorMessageText(std::string_view message, const std::tm& now) {
    // Example: a message of hi gives |2|1|title|site|name|stamp|hi|. The three constants are
    // converted by toWire and the stamp comes from weekdayStamp; the message is appended as is,
    // since the file already holds wire bytes.
    std::string text = "|2|1|";
    for (std::string_view utf8 : {kOperatorTitle, kOperatorSite, kOperatorName}) {
        text += toWire(utf8);
        text.push_back('|');
    }
    text += weekdayStamp(now);
    text.push_back('|');
    text.append(message);
    text.push_back('|');
    return text;
}

void AdminHandlers::masterAllMessage(HandlerContext& ctx) {
    std::optional<std::string> message =
        readWholeFile((services_.dataFolder / "Brel_AllMsg.txt").string());
    // A missing or unreadable file sends nothing.
    if (!message) {
        return;
    }
    protocol::TextMessage m = protocol::textMessage(protocol::REQUEST_PUBLICMSG,
                                                    operatorMessageText(*message, localNow()),
                                                    ctx.server.wireServerName());
    ctx.server.broadcast(m.header, &m.body);
}

void AdminHandlers::requestUpdateContent(HandlerContext& ctx) {
    std::optional<std::string> content =
        readWholeFile((services_.dataFolder / "patch" / "patch.txt").string());
    if (!content) {
        return;
    }
    // Replies with |site|content| to the asking connection; an empty file still answers, with an
    // empty last field.
    ctx.server.SendBufferStructure(ctx.connection, protocol::ACK_UPDATECONTENT,
                                   "|" + toWire(services_.siteId) + "|" + *content + "|");
}

}  // namespace orvane::server
