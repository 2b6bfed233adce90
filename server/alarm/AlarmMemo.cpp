/*
 * Builds the text of an alarm memo and the store request that leaves it for the user.
 */
#include "AlarmMemo.h"

#include "common/CodePage.h"

namespace orvane::alarm {

std::string AlarmMemo::text(const MemoCommand& command) {
    std::string out =
        "앰브렐 알림 서비스입니다..\r\n다음 일정이 등록되어있습니다. 일정을 확인해 주시기 "
        "바랍니다.\r\n\r\n";
    for (const AlarmPair& p : command.pairs) {
        // Titles and dates arrive in the wire code page and are converted to UTF-8 one by one to
        // match the fixed UTF-8 text around them.
        out.append("\r\n제  목 : ").append(CodePage::toUtf8(p.title));
        out.append("\r\n예약일정 : ").append(CodePage::toUtf8(p.when)).append("\r\n");
    }
    return out;
}

std::string AlarmMemo::storeRequest(std::string_view userId, std::string_view stamp,
                                    std::string_view text) {
    // Fields are joined with bars and not escaped, and the request ends with a field 0: user u,
    // stamp s and text t give |u|QuillAlarm|<sender name>|s|t|0.
    std::string out = "|";
    out.append(userId).append("|").append(kSenderId).append("|").append(kSenderName);
    out.append("|").append(stamp).append("|").append(text).append("|0");
    return out;
}

}  // namespace orvane::alarm
