#pragma once
// The texts the shell shows the operator (message boxes, confirmations, notices), exactly as
// the suite's other programs and its administrators know them.

#include <asio/error.hpp>
#include <string>
#include <string_view>
#include <system_error>

namespace orvane::server::texts {

inline constexpr std::string_view kDbmendStartFailed =
    "Dbturn.exe 를 자동실행하는데 실패했습니다. \n\n 윈도우즈 탐색기에서 Dbturn.exe 를 실행해 "
    "주십시요.";
inline constexpr std::string_view kMailComponentFailed =
    "메일 컴포넌트 dll 등록을 실패하였습니다.\n관리자에게 문의 바랍니다.";
inline constexpr std::string_view kSmsComponentFailed =
    "모바일 컴포넌트 dll 등록을 실패하였습니다.\n관리자에게 문의 바랍니다.";
inline constexpr std::string_view kLogFileFailed = "Log파일생성에 실패하였습니다.";
inline constexpr std::string_view kServerInitFailed =
    "서버초기화에 실패하여 프로그램을 종료합니다.";
inline constexpr std::string_view kAddressInUse =
    "An attempt has been made to listen on an address in use.";
inline constexpr std::string_view kSocketError = "소켓에러";
inline constexpr std::string_view kManagerStartFailed =
    "사원 관리를 로드할수 없습니다.\n 관리자에게 문의 바랍니다.";
inline constexpr std::string_view kManagerCaption = "Orvane Manager";
inline constexpr std::string_view kExitQuestion = "Quill Messenger 서버 프로그램을 종료합니다.";
inline constexpr std::string_view kNoticeCaption = "알림";
inline constexpr std::string_view kComponentError = "에러가 발생했습니다!";
inline constexpr std::string_view kMissing = "없음";
inline constexpr std::string_view kToolTip = "퀼메신저 오르반 서버";
inline constexpr std::string_view kAboutItem = "OrvaneServer 2.0 정보(&A)...";
inline constexpr std::string_view kAboutCaption = "OrvaneServer 정보";
inline constexpr std::string_view kAboutText = "퀼메신저 오르반 서버\nOrvaneServer 버전 2.0";

// The listener's message box when it cannot listen (the engine's errors are Asio's).
inline std::string_view listenFailureText(const std::error_code& ec) {
    return ec == asio::error::address_in_use ? kAddressInUse : kSocketError;
}

// The notice once the listener is open: "%1서버가 포트 %2번으로 대기합니다."
inline std::string listeningText(const std::string& serverName, unsigned port) {
    return serverName + "서버가 포트 " + std::to_string(port) + "번으로 대기합니다.";
}

}  // namespace orvane::server::texts
