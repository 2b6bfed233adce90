#include "AlarmMemo.h"

#include <cstdio>

#include "common/CodePage.h"

namespace orvane::alarm {

std::string AlarmMemo::text(const MemoCommand& command) {
    std::string out =
        "앰브렐 알림 서비스입니다..\r\n다음 일정이 등록되어있습니다. 일정을 확인해 주시기 "
        "바랍니다.\r\n\r\n";
    for (const AlarmPair& p : command.pairs) {
        out.append("\r\n제  목 : ").append(CodePage::toUtf8(p.title));
        out.append("\r\n예약일정 : ").append(CodePage::toUtf8(p.when)).append("\r\n");
    }
    return out;
}

std::string AlarmMemo::stamp(const std::tm& local) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    char text[64];
    std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d:%02d (%s)", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  kDays[((local.tm_wday % 7) + 7) % 7]);
    return text;
}

std::string AlarmMemo::storeRequest(std::string_view userId, std::string_view stamp,
                                    std::string_view text) {
    std::string out = "|";
    out.append(userId).append("|").append(kSenderId).append("|").append(kSenderName);
    out.append("|").append(stamp).append("|").append(text).append("|0");
    return out;
}

}  // namespace orvane::alarm
