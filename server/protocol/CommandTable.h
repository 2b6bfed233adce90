#pragma once
// The 107 command codes of the messenger protocol and their names, used in log lines only.
// Constant data; any thread.

#include <cstdint>
#include <string_view>

namespace orvane::protocol {

inline constexpr int kCommandCount = 107;

// The name of a code; empty for the reserved codes 104-106 and for any code without one.
std::string_view commandName(int code);

// The codes the server itself names in code.
enum Command : std::uint8_t {
    STARTSERVICE = 0,
    ENDSERVICE = 1,
    MEMO_COMMAND = 3,
    MEMO_MULTICOMMAND = 6,
    GET_AUTHORIZATION = 27,
    RECEIVE_ERRORCODE = 28,
    SUCCESS_GROUPFORM = 71,
    GROUPLIST_UPDATE = 69,
    GROUPLIST_LOADING = 89,
    CANCEL_UPDATEGROUPMAP = 95,
    WEB_PUBLICMSG = 96,
    ALARM_MESSAGE = 97,
    CMDALARM_BYMAIL = 99,
    CMDALARM_BYSMS = 100,
    CMDALARM_BYQUILL = 101,
    MASTER_ALLMSG = 102,
};

}  // namespace orvane::protocol
