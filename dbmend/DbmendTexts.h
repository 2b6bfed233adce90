/*
 * Holds the window title, status lines and message-box texts as UTF-8 string views, with small
 * builders that put a table label, row counts or file names into their sentences. The window turns
 * them into QStrings with QString::fromUtf8.
 */
#pragma once
// The texts Dbmend shows, in its own words.

#include <string>
#include <string_view>

namespace orvane::dbmend::texts {

inline constexpr std::string_view kTitle = "오르반서버Dbmend";
inline constexpr std::string_view kAboutItem = "Dbmend 정보(&A)...";
inline constexpr std::string_view kAboutVersion = "버전 1.0";
inline constexpr std::string_view kAlreadyConverted = "데이타 베이스가 이미 업데이트되었습니다.";
inline constexpr std::string_view kPreparing = "업데이트를 준비하고 있습니다.";
inline constexpr std::string_view kRemovingOldFile = "기존 오르반서버 MDB 를 제거하고 있습니다.";
inline constexpr std::string_view kFailed = "오르반서버 Dbmend 를 실패하였습니다.";
inline constexpr std::string_view kServerStartFailed =
    "오르반 서버 프로그램을 실행하는데 실패하였습니다.\n관리자에게 문의 바랍니다.";
inline constexpr std::string_view kServerStartCaption = "Dbturn";

// The label is placed in front of the fixed phrase unchanged.
inline std::string updating(std::string_view label) {
    return std::string(label) + "을 업데이트하고 있습니다.";
}

inline std::string stepFailed(std::string_view label) {
    return std::string(label) + "을 업데이트 하는데 실패하였습니다.\n관리자에게 문의 바랍니다.";
}

// The note on replaced bytes is added only when there were any, so converted(1200, 0) gives just
// the sentence about rows.
inline std::string converted(std::size_t rows, std::size_t replaced) {
    std::string text = std::to_string(rows) + "개의 행을 옮겼습니다.";
    if (replaced > 0) {
        text += " CP949가 아닌 바이트 " + std::to_string(replaced) + "개는 '?'로 옮겼습니다.";
    }
    return text;
}

inline std::string oldFileMissing(const std::string& accessFile, const std::string& sqliteFile) {
    return "옮길 기존 오르반서버 데이타 베이스 파일이 없습니다:\n" + accessFile + "\n" +
           sqliteFile + "\n둘 중 하나를 이 폴더에 두고 다시 실행하십시오.";
}

inline std::string versionNotStored(const std::string& file) {
    return "데이타 베이스 버전을 " + file + " 에 저장하지 못했습니다.";
}

// rowsDone(150, 1000) begins with "150 / 1000". The headless UI prints this as its progress line.
inline std::string rowsDone(std::size_t done, std::size_t total) {
    return std::to_string(done) + " / " + std::to_string(total) + " 행";
}

}  // namespace orvane::dbmend::texts
