#pragma once
// The 107 command codes of the messenger protocol: the name of every code (for log lines) and
// the one list of named codes the suite uses. Constant data; any thread.

#include <cstdint>
#include <string_view>

namespace orvane::protocol {

inline constexpr int kCommandCount = 107;

// The name of a code; empty for the reserved codes 104-106 and for any code without one.
std::string_view commandName(int code);

// The codes the suite names in code: the server's handlers, the alarm service, the client
// tools and the tests all take them from here. The names are those commandName gives.
enum Command : std::uint8_t {
    STARTSERVICE = 0,
    ENDSERVICE = 1,
    MEMO_COMMAND = 3,
    MEMO_MULTICOMMAND = 6,
    SELF_INFO = 7,
    CHANGE_USERSTATE = 11,
    NEW_CHATTINGROOM = 12,
    INVITE_CHATTING = 14,
    GROUP_CHATMSG = 15,
    REQUEST_FILETRANSFER = 16,
    FILETRANSFER_ANSWER = 17,
    START_DOWNLEAVEMEMO = 18,
    LEAVED_MEMO = 19,
    START_DOWNPUBLICMSG = 21,
    PUBLIC_MESSAGE = 22,
    REQUEST_PUBLICMSG = 23,
    DOWN_PUBLICMSG = 24,
    GROUP_EARSET = 25,
    SERVERNAME = 26,
    GET_AUTHORIZATION = 27,
    RECEIVE_ERRORCODE = 28,
    ANSWER_INVITECHATTING = 38,
    GROUP_CHATMSG_TOSERVER = 39,
    GROUP_EARSET_TOSERVER = 40,
    GROUPCHAT_DESTROY = 41,
    REQUEST_USERINFO = 45,
    CHANGED_USERINFO = 46,
    COMPULSORY_DISCONNECT = 48,
    ADD_TEAM = 52,
    SEND_ANTENNA = 65,
    CHANGE_ANTENNA = 66,
    INIT_ANTENNA = 67,
    GROUPLIST_UPDATE = 69,
    REQUEST_NEW_GROUPLIST = 70,
    SUCCESS_GROUPFORM = 71,
    START_LOAD_GROUP = 73,
    ONLINE_USERINFO_SMALL = 75,
    REQUEST_VIEWUSERINFO = 76,
    WEBLOGIN = 82,
    DIRECT_WEBLOGIN = 83,
    REQUEST_UPDATECONTENT = 84,
    ACK_UPDATECONTENT = 85,
    REQUEST_VIDEOMEET = 86,
    CHANGE_OFFSTATE = 87,
    CHANGE_ONSTATE = 88,
    GROUPLIST_LOADING = 89,
    SENDTO_SMS = 90,
    CHAT_ONSTATE = 91,
    CHAT_OFFSTATE = 92,
    CHAT_ALLMEMBER = 93,
    MASTER_OFFSTATE = 94,
    CANCEL_UPDATEGROUPMAP = 95,
    WEB_PUBLICMSG = 96,
    ALARM_MESSAGE = 97,
    INVITE_VIDEOMEET = 98,
    CMDALARM_BYMAIL = 99,
    CMDALARM_BYSMS = 100,
    CMDALARM_BYQUILL = 101,
    MASTER_ALLMSG = 102,
    ANSWER_VIDEOMEETING = 103,
};

}  // namespace orvane::protocol
