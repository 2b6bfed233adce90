#pragma once
// The hosting manager's own texts (UTF-8): notices, popups and log lines, exactly as the
// operators and the users have always read them.

#include <string>
#include <string_view>

namespace orvane::hosting::texts {

inline constexpr std::string_view kAllSites = "전체보기";
inline constexpr std::string_view kDefaultSite = "ambrel";

// %1 = minutes: the users' notice before a delayed stop, and the operator's popup.
std::string delayedStopNotice(int minutes);
std::string delayedStopPopup(int minutes);
inline constexpr std::string_view kDelayedStopCancelled = "자동종료가 취소되었습니다.";
inline constexpr std::string_view kNoDelayedStop = "자동종료는 실행되고 있지 않습니다.";

// %1 = the server label "ServerID: ServerName".
std::string serverLabel(std::string_view serverID, std::string_view serverName);
std::string startFailed(std::string_view label);     // "%1 서버 실행에 실패하였습니다."
std::string alreadyRunning(std::string_view label);  // "%1 서버는 이미 실행 중입니다. "
std::string stopped(std::string_view label);         // "%1 서버가 종료 되었습니다. "
std::string alreadyStopped(std::string_view label);  // "%1 서버는 이미 종료 되었습니다. "
std::string stopFailed(std::string_view label);      // "%1 서버 종료에 실패하였습니다."
std::string askDelete(std::string_view serverID);    // "%1 서버를 삭제하시겠습니까?"
std::string deleted(std::string_view serverID);      // "%1 서버를 삭제했습니다."

inline constexpr std::string_view kStopAllFailed =
    "모두 종료하는데 실패하였습니다. \n작업관리자에서 남은 OrvaneServer를 종료하여 주세요.";
inline constexpr std::string_view kAskStopNow = "모든 서버를 바로 종료하시겠습니까?";
inline constexpr std::string_view kNoticeFileFailed = "메세지 작성 파일 Open실패";
inline constexpr std::string_view kLogFileFailed = "로그 파일 생성에 실패하였습니다.";
inline constexpr std::string_view kStartFailed = "초기화에 실패하여 프로그램을 종료합니다.";
inline constexpr std::string_view kPoolFailed = "쓰레드 POOL 생성에 실패하였습니다.";

}  // namespace orvane::hosting::texts
