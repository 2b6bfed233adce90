#pragma once
// The alarm commands: ALARM_MESSAGE splits an alarm request into per-user commands and injects
// them; CMDALARM_BYMAIL sends the alarm mail (on the alarm mail thread, waiting for it),
// CMDALARM_BYSMS hands SMS records to the SMS sender, CMDALARM_BYQUILL forwards the alarms to
// the user online or leaves them as a memo from "QuillAlarm".
//
// The three per-user commands name their recipients and addresses themselves, so they are
// served only when the server injected them; a client may send ALARM_MESSAGE, whose
// recipients come from the chart.
//
// Registered once; the handlers run on the work threads. Owns the alarm mail thread, which
// lives as long as the handler table.

#include <string_view>

#include "server/alarm/AlarmMailer.h"

namespace orvane::server {

class HandlerTable;
struct HandlerContext;
struct HandlerServices;

class AlarmHandlers {
  public:
    static void registerWith(HandlerTable& table, HandlerServices& services);

    explicit AlarmHandlers(HandlerServices& services) : services_(services) {}
    AlarmHandlers(const AlarmHandlers&) = delete;
    AlarmHandlers& operator=(const AlarmHandlers&) = delete;

    void alarmMessage(HandlerContext& ctx, std::string_view text);
    void byMail(HandlerContext& ctx, std::string_view text);
    void bySms(HandlerContext& ctx, std::string_view text);
    void byQuill(HandlerContext& ctx, std::string_view text);

  private:
    HandlerServices& services_;
    alarm::AlarmMailer mailer_;
};

}  // namespace orvane::server
