/*
 * Builds the Korean operator and user texts by joining the caller's minutes, label or ServerID to
 * fixed UTF-8 phrases; std::to_string and concatenation are the only formatting.
 */
#include "HostingTexts.h"

namespace orvane::hosting::texts {

namespace {
// Puts the label first and the fixed phrase after it. The phrases begin with their own space, so
// serverLabel("S1", "Main") passed to startFailed gives "S1: Main", a space, then the phrase.
std::string withFirst(std::string_view label, std::string_view rest) {
    return std::string(label) + std::string(rest);
}
}  // namespace

std::string delayedStopNotice(int minutes) {
    return "시스템의 원할한 운영을 위해 " + std::to_string(minutes) +
           "분뒤에 서버가 자동으로 종료됩니다. 사용자 여러분께서 불편을 끼쳐드려 죄송합니다. "
           "좀더 나은 서비스를 위해 최선을 다하도록 하겠습니다.  감사합니다.";
}

std::string delayedStopPopup(int minutes) {
    return std::to_string(minutes) + "분뒤에 모든 서버가 자동으로 종료됩니다.";
}

std::string serverLabel(std::string_view serverID, std::string_view serverName) {
    return std::string(serverID) + ": " + std::string(serverName);
}

std::string startFailed(std::string_view label) {
    return withFirst(label, " 서버 실행에 실패하였습니다.");
}
std::string alreadyRunning(std::string_view label) {
    return withFirst(label, " 서버는 이미 실행 중입니다. ");
}
std::string stopped(std::string_view label) {
    return withFirst(label, " 서버가 종료 되었습니다. ");
}
std::string alreadyStopped(std::string_view label) {
    return withFirst(label, " 서버는 이미 종료 되었습니다. ");
}
std::string stopFailed(std::string_view label) {
    return withFirst(label, " 서버 종료에 실패하였습니다.");
}
std::string askDelete(std::string_view serverID) {
    return withFirst(serverID, " 서버를 삭제하시겠습니까?");
}
std::string deleted(std::string_view serverID) {
    return withFirst(serverID, " 서버를 삭제했습니다.");
}

}  // namespace orvane::hosting::texts
