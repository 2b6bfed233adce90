#pragma once
// The launcher's status codes: what each shows and what follows it. Plain data.

#include <string_view>

namespace orvane::setup {

enum class SetupStatus {
    // This launcher carries no server information (no valid trailer) and the download could not
    // connect: the real fault is the file, not the network.
    NoServerInformation = 101,
    NoConnection = 102,
    DownloadFailed = 103,
    InstallerFailed = 104,
    InstallerStarted = 105,
    UpdatingEntries = 1005,
    RestartByHand = 1006,
    Completed = 1007,
};

namespace texts {
inline constexpr std::string_view kCaption = "Quill Messenger";
inline constexpr std::string_view kLoading =
    "Loading install information . . .\nPlease wait a moment !";
inline constexpr std::string_view kAboutItem = "QuillSetup 정보(&A)...";
inline constexpr std::string_view kAboutVersion = "버전 1.0";
}  // namespace texts

struct StatusEffect {
    std::string_view text;  // the status line
    bool messageBox;        // the text again in a message box captioned kCaption
    bool waitBeforeClose;   // two seconds on screen before the window closes
    bool closes;            // the window closes and the program ends
};

// What a code does; an unknown code only closes the window.
constexpr StatusEffect effectOf(int code) {
    switch (code) {
        case 101:
            return {
                "이 설치 파일에는 서버 정보가 없어 인스톨을 진행할수 없습니다.\n관리자가 "
                "메일로 보낸 설치 파일을 실행하십시요!",
                true, false, true};
        case 102:
            return {"서버 연결에 실패하여 인스톨을 진행할수 없습니다.\n담당자에게 문의하십시요!",
                    true, false, true};
        case 103:
            return {"인스톨 파일을 다운로드하는데 실패하였습니다.\n담당자에게 문의하십시요!", true,
                    false, true};
        case 104:
            return {"인스톨 파일 실행에 실패하였습니다. \n담당자에게 문의하십시요!", true, false,
                    true};
        case 105:
            return {"인스톨 파일 실행 성공", false, false, true};
        case 1005:
            return {"추가 접속내용을 갱신하고 있습니다.", false, false, false};
        case 1006:
            return {"완료되었습니다. 퀼메신져를 다시 실행하여 주십시요.", false, true, true};
        case 1007:
            return {"완료되었습니다.", false, true, true};
        default:
            return {"", false, false, true};
    }
}

// The program's exit code after a closing status: 0 when the installer or the client started.
constexpr int exitCodeOf(int code) {
    return code == 105 || code == 1007 ? 0 : 1;
}

}  // namespace orvane::setup
