#pragma once
// The memo an alarm leaves for a user who is not logged in: sender "QuillAlarm" named
// "퀼알림이", the time of storing, and a text that lists every alarm with its display date.
//
// Pure; any thread. Texts are UTF-8, as the data layer takes them.

#include <string>
#include <string_view>

#include "AlarmCommands.h"

namespace orvane::alarm {

class AlarmMemo {
  public:
    static constexpr std::string_view kSenderId = "QuillAlarm";
    static constexpr std::string_view kSenderName = "퀼알림이";

    // "앰브렐 알림 서비스입니다..\r\n다음 일정이 등록되어있습니다. 일정을 확인해 주시기
    // 바랍니다.\r\n\r\n", then "\r\n제  목 : <title>\r\n예약일정 : <display date>\r\n" for each
    // alarm. The command's texts are in the wire code page.
    static std::string text(const MemoCommand& command);

    // The left-memo store request |recipient|QuillAlarm|퀼알림이|stamp|text|0.
    static std::string storeRequest(std::string_view userId, std::string_view stamp,
                                    std::string_view text);
};

}  // namespace orvane::alarm
