/*
 * Holds the chart editor's texts as UTF-8 string constants, each named after its number in the
 * string table. They are constexpr pointers to literals, so each call site uses the same static
 * text. InputCheck and ChartEditor return some of these pointers as their refusals, for example
 * k109 to k113, k116, k117, k144 and k152.
 */
#pragma once
// The texts the chart editor shows, by the number of its string table (UTF-8).

#include "common/platform/BusMessages.h"

namespace orvane::manager::texts {

// The window's title is also its name on the local bus.
inline constexpr const char* kWindowTitle = bus::kEditorWindow.data();
// The "&A" marks Alt+A as the menu item's mnemonic in Qt.
inline constexpr const char* kAboutItem = "OrvaneManager 정보(&A)...";
inline constexpr const char* kAboutText = "OrvaneManager 버전 2.0.0410";
inline constexpr const char* kCaption = "Orvane Manager";

// These texts are shown when the connection to the server fails or breaks.
inline constexpr const char* k105ConnectFailed = "오르반 서버 접속에 실패하였습니다.";
// The trailing newline is part of the text.
inline constexpr const char* k106LinkLost =
    "서버와의 연결중 알 수 없는 에러가 발생했습니다. 서버와의 연결을 재설정 합니다.!\n";
inline constexpr const char* k108Started = "퀼메신져 오르반 메니져를 시작합니다.";
// The name, ID, password and e-mail refusals are the ones the checks in InputCheck return.
inline constexpr const char* k109Name = "이름이 비었거나 20자를 초과 하였습니다.";
inline constexpr const char* k110Id = "ID가 비었거나 8자를 초과하였습니다.";
inline constexpr const char* k111PasswordMismatch =
    "패스워드가 일치하지 않습니다. 다시 확인해 주세요.";
inline constexpr const char* k112Password = "패스워드가 비었거나 8자를 초과하였습니다.";
inline constexpr const char* k113Email =
    "이메일이 타당하지 않습니다. \n메일주소로 서버접속 정보를 보냅니다.다시 확인해주세요.";
inline constexpr const char* k116SameDepartment = "같은 이름의 부서가 이미 존재합니다. ";
inline constexpr const char* k117SameId = "같은 사용자 아이디가 이미 존재합니다.";
inline constexpr const char* k125DeleteRoot = "서버는 삭제할수 없습니다.";
// These confirmation texts carry a %1 placeholder for the item's name. k126 and k143 use it twice.
inline constexpr const char* k126DeleteWithChildren =
    "%1에 하위 목록이 있습니다. \n%1를 삭제하면 하위 목록이 모두 삭제됩니다.\n계속하시겠습니까?";
inline constexpr const char* k127DeleteMember = "%1 이(가) 삭제됩니다.\n계속하시겠습니까?";
// Some numbers have five digits, and each constant keeps its number from the string table.
inline constexpr const char* k32799DeleteDepartment = "%1 부서를 삭제하시겠습니까?";
inline constexpr const char* k134DepartmentName = "이름이 비었거나 100자를 초과하였습니다.";
inline constexpr const char* k136SelectMember = "사원을 선택하세요 !";
inline constexpr const char* k143SameText =
    "%1 부서를 이동할수 없습니다.\n%1 부서가 이미 존재합니다.";
// ChartEditor returns this text when the next two-digit number for a sub-department would exceed
// 99.
inline constexpr const char* k144TooMany = "하위 부서는 100개를 넘을수 없습니다.";
// ChartEditor returns this text when the target given for an add is missing or not a group.
inline constexpr const char* k152SelectParent = "추가할 항목의 상위 부서를 선택하세요!";
inline constexpr const char* k155SelectItem = "사원이나 부서를 먼저 선택하세요";
inline constexpr const char* k167Updating = "변경된 정보를 업데이트 하고 있습니다. ";
inline constexpr const char* k168LoadFailed =
    "변경된 정보를 서버로 전송하는 중에 에러가 발생했습니다. \n다시 시도 하십시요!";
inline constexpr const char* k170ExitInEditMode =
    "현재 편집모드중입니다.편집완료후 종료하시겠습니까?\n아니요를 누를경우 편집내용은 적용되지 "
    "않습니다. ";
inline constexpr const char* k197IdLetters = "사용자 아이디는 영문, 숫자만 가능합니다.";
inline constexpr const char* k200Saved = "데이터가 성공적으로 저장되었습니다.";
inline constexpr const char* k203PellmarFailed =
    "패킷 인증 서버실행에 실패하였습니다. \n파일이 존재하지 않습니다. 관리자에게 문의 바랍니다.";
inline constexpr const char* k212NoServer =
    "오르반 서버 프로그램이 현재 실행중인지 확인해주십시요.";
inline constexpr const char* k32796EditModeOnly = "편집모드일 경우에만 조직도 편집이 가능합니다.";
inline constexpr const char* k32807Saving = "편집내용을 저장합니다.";
// Its %1 is the limit that checkLimits reports.
inline constexpr const char* k61716TooLong = "%1 이하의 문자를 입력하십시오.";

// The warning before edit mode (dialog 188).
inline constexpr const char* kWarnCaption = "지금부터 조직도 변경을 시작합니다.";
// These texts fill the warning dialog shown before edit mode.
inline constexpr const char* kWarnFrame = "!!! 경 고 !!!";
inline constexpr const char* kWarnCheck = "다음부터 이 경고창을 띄우지 않습니다.";
// The adjacent literals are joined by the compiler into one string.
inline constexpr const char* kWarnText =
    "지금 부터 조직도 변경작업에 들어갑니다.\n\n조직도 변경 작업중에는 퀼메신저 클라이언트가 "
    "정상적으로 작동하지 않습니다. 많은 분들이 접속하고 계신 시간에는 편집을 권장하지 "
    "않습니다.\n\n조직도 편집이 모두 끝나고, 편집 적용(Ctrl+P)을 하신뒤에 다시 정상적인 서비스가 "
    "됩니다.\n\n 조직도 변경을 시작하시겠습니까?";

// The window's controls and status texts.
inline constexpr const char* kMenuButton = "편집메뉴";
// The arrow is a multi-byte UTF-8 character in this literal.
inline constexpr const char* kStartButton = "▶편집시작";
inline constexpr const char* kApplyButton = "편집적용";
inline constexpr const char* k32798MenuTip = "조직도 편집을 시작합니다.";
inline constexpr const char* k32800StartTip = "조직도 편집을 시작(Ctrl+E)";
// The tips name the keyboard shortcuts as part of their text.
inline constexpr const char* k32804ApplyTip = "편집내용을 저장및 적용(Ctrl+P)";
// These texts show whether the editor is in edit mode or has finished editing.
inline constexpr const char* kStatusEditing = "상태 : 편집모드";
inline constexpr const char* kStatusDone = "상태 : 편집완료";

}  // namespace orvane::manager::texts
