/*
 * Serves the four alarm commands. alarmMessage parses a request, lets the splitter turn it into
 * per-user mail, SMS and memo commands against the chart, and re-injects each one into the server.
 * byMail, bySms and byQuill act only on those injected commands. byMail posts an HTML letter to
 * the mailer thread, whose callback logs the outcome. bySms hands records to the SMS sender.
 * byQuill forwards to an online user or stores a left memo.
 */
#include "AlarmHandlers.h"

#include <filesystem>
#include <memory>
#include <string>

#include "HandlerServices.h"
#include "UserLookup.h"
#include "WireFields.h"
#include "common/LocalTime.h"
#include "common/Settings.h"
#include "server/alarm/AlarmCommands.h"
#include "server/alarm/AlarmMailPage.h"
#include "server/alarm/AlarmMailSettings.h"
#include "server/alarm/AlarmMemo.h"
#include "server/alarm/AlarmRequest.h"
#include "server/alarm/AlarmSms.h"
#include "server/alarm/AlarmSplitter.h"
#include "server/data/DataStore.h"
#include "server/net/HandlerTable.h"
#include "server/net/MessengerServer.h"
#include "server/protocol/CommandTable.h"
#include "server/sms/ISmsSender.h"

namespace orvane::server {
namespace {

using alarm::AlarmPair;

// The commands that carry their own recipients act only for the server itself.
bool injected(const HandlerContext& ctx) {
    // A null connection marks a command the server injected itself; the per-user handlers return
    // at once for any copy that arrives from a client.
    return ctx.connection == nullptr;
}

// A configured file goes out when it exists and is not larger than the limit: a relay refuses a
// mail beyond its size, and the alarm itself matters more than the attachment.
bool attachmentFits(HandlerContext& ctx, const alarm::AlarmMailSettings& config) {
    // Passing ec makes the filesystem calls report failure instead of throwing, so a missing or
    // unreadable file only means the mail goes without it.
    std::error_code ec;
    if (config.attachment.empty() || !std::filesystem::is_regular_file(config.attachment, ec)) {
        return false;
    }
    std::uintmax_t size = std::filesystem::file_size(config.attachment, ec);
    if (ec) {
        return false;
    }
    // With a limit of 5,000,000, a 6,000,000-byte file is logged and left out, and the mail is
    // still sent.
    if (size > config.maxAttachmentBytes) {
        ctx.server.log("알람메일 첨부파일 " + config.attachment.string() + "(" +
                       std::to_string(size) + "바이트)은 한도 " +
                       std::to_string(config.maxAttachmentBytes) +
                       "바이트([AlarmMail] MaxAttachmentBytes)를 넘어 빼고 보냅니다.");
        return false;
    }
    return true;
}

}  // namespace

void AlarmHandlers::registerWith(HandlerTable& table, HandlerServices& services) {
    // One shared instance is captured by all four callbacks, so the table keeps it and its mailer
    // alive.
    auto self = std::make_shared<AlarmHandlers>(services);
    table.onText(protocol::ALARM_MESSAGE,
                 [self](HandlerContext& c, std::string_view t) { self->alarmMessage(c, t); });
    table.onText(protocol::CMDALARM_BYMAIL,
                 [self](HandlerContext& c, std::string_view t) { self->byMail(c, t); });
    table.onText(protocol::CMDALARM_BYSMS,
                 [self](HandlerContext& c, std::string_view t) { self->bySms(c, t); });
    table.onText(protocol::CMDALARM_BYQUILL,
                 [self](HandlerContext& c, std::string_view t) { self->byQuill(c, t); });
}

void AlarmHandlers::alarmMessage(HandlerContext& ctx, std::string_view text) {
    ctx.server.log("\"ALARM_MESSAGE\"를 수신하였습니다.");
    std::vector<alarm::SplitCommand> commands =
        alarm::AlarmSplitter::split(alarm::AlarmRequest::parse(text), services_.chart);
    // Each index is the code's offset from CMDALARM_BYMAIL, so every split command must carry one
    // of the three per-user codes in the order mail, SMS, memo that the log line below reads.
    int counts[3] = {0, 0, 0};
    for (alarm::SplitCommand& c : commands) {
        ++counts[c.code - protocol::CMDALARM_BYMAIL];
        // The text is moved into the injected command, which comes back through the table with no
        // connection and so passes the injected() check.
        ctx.server.inject(c.code, std::move(c.text));
    }
    ctx.server.log("알람을 메일 " + std::to_string(counts[0]) + "건, SMS " +
                   std::to_string(counts[1]) + "건, 쪽지 " + std::to_string(counts[2]) +
                   "건으로 나누었습니다.");
}

void AlarmHandlers::byMail(HandlerContext& ctx, std::string_view text) {
    if (!injected(ctx)) {
        return;
    }
    alarm::MailCommand command = alarm::MailCommand::parse(text);
    // The settings are loaded on every mail command rather than kept in the handler.
    Settings settings("OrvaneServer");
    alarm::AlarmMailSettings config = alarm::AlarmMailSettings::load(settings);
    std::vector<alarm::AlarmMailPage::Line> lines;
    for (const AlarmPair& p : command.pairs) {
        lines.push_back({fromWire(p.title), fromWire(p.when)});
    }
    bool attach = attachmentFits(ctx, config);
    alarm::AlarmLetter letter{
        .subject = "앰브렐(" + services_.siteId + ")의 알람메일입니다.",
        .senderName = "퀼알림이",
        .senderAddress = config.senderAddress,
        .recipientName = fromWire(command.userName),
        .recipientAddress = fromWire(command.email),
        .html = alarm::AlarmMailPage::html(config.imageBaseUrl, lines),
        .attachment = attach ? config.attachment : std::filesystem::path(),
        .relayServer = config.relayServer,
        .relayAccount = config.relayAccount,
        .relayPassword = config.relayPassword,
    };
    // Copied before the letter is moved into post, because the report callback still needs it
    // afterwards.
    std::string address = letter.recipientAddress;
    // The result is logged by the mail thread: the log outlives the mailer, the server not.
    auto report = [log = ctx.server.logFunction(), address](const alarm::MailResult& result) {
        if (result.sent) {
            log(address + "님께 알람일정을 메일로 전송하였습니다.");
        } else {
            log(address + "님께 알람메일전송에 실패하였습니다.");
            log("알람메일 실패 원인: " + result.failure);
        }
    };
    // When the mailer refuses the letter, the same callback runs here on the work thread, so the
    // failure is logged the same way as a relay failure.
    if (!mailer_.post(std::move(letter), report)) {
        report({false, "too many alarm mails are waiting for the relay"});
    }
}

void AlarmHandlers::bySms(HandlerContext& ctx, std::string_view text) {
    if (!injected(ctx)) {
        return;
    }
    alarm::SmsCommand command = alarm::SmsCommand::parse(text);
    std::string user = fromWire(command.userId);
    std::string number = fromWire(command.hpBp);
    // Every record is stamped with the current local minute.
    std::vector<SmsRecord> records =
        alarm::AlarmSms::records(command, digitMinuteStamp(localNow()));
    if (records.empty()) {
        ctx.server.log(user + "님께 보낼 알람SMS가 없습니다.");
        return;
    }
    bool handed = false;
    for (const SmsRecord& r : records) {
        // Only the last send's result is kept, so the log line below reflects the final record
        // alone.
        handed = services_.sms.send(r);
    }
    if (handed) {
        ctx.server.log(user + "님의 " + number + "번호로 알람을 전송하였습니다.");
    } else {
        ctx.server.log(user + "님께 " + number + "번호로 알람전송이 실패하였습니다.");
    }
}

void AlarmHandlers::byQuill(HandlerContext& ctx, std::string_view text) {
    if (!injected(ctx)) {
        return;
    }
    alarm::MemoCommand command = alarm::MemoCommand::parse(text);
    // The user key is used for the log and the stored memo, while the lookup takes the raw wire
    // ID.
    std::string user = userKey(command.userId);
    if (std::shared_ptr<net::Connection> c = UserLookup::findQuiet(ctx.server, command.userId)) {
        // An online user receives the injected text unchanged under the same command code.
        ctx.server.SendBufferStructure(c, protocol::CMDALARM_BYQUILL, text);
        ctx.server.log(user + "님께 알람쪽지를 전송하였습니다.");
        return;
    }
    // Otherwise the memo is stored with a weekday stamp and waits in storage for the user's next
    // login.
    std::string request = alarm::AlarmMemo::storeRequest(user, weekdayStamp(localNow()),
                                                         alarm::AlarmMemo::text(command));
    services_.store.StoreLeftMemo(request);
    ctx.server.log(user + "님께 알람쪽지를 저장하였습니다.");
}

}  // namespace orvane::server
