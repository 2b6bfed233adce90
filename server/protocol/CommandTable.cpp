/*
 * Maps each command code to its name for log lines through a fixed table indexed by the code.
 * Codes 104-106 give empty names, and codes outside 0-106 give an empty view.
 */
#include "CommandTable.h"

#include <array>

namespace orvane::protocol {
namespace {

// The array is sized by kCommandCount. An initializer list with too few names still compiles and
// leaves the trailing entries empty, while one with too many fails to compile. The position of
// each name must match its value in the Command enum in the header, because commandName looks
// names up purely by index. A name inserted in the middle would shift every later name onto the
// wrong code in the logs.
constexpr std::array<std::string_view, kCommandCount> kNames = {
    "STARTSERVICE",               // 0
    "ENDSERVICE",                 // 1
    "NEWUSERINFO",                // 2
    "MEMO_COMMAND",               // 3
    "MEMO_GROUP",                 // 4
    "MEMO_MULTIGROUP",            // 5
    "MEMO_MULTICOMMAND",          // 6
    "SELF_INFO",                  // 7
    "OUT_MEMBER",                 // 8
    "PHONE_CALL",                 // 9
    "CALLPHONE_ANSWER",           // 10
    "CHANGE_USERSTATE",           // 11
    "NEW_CHATTINGROOM",           // 12
    "CHAT_ONOFFSTATE",            // 13
    "INVITE_CHATTING",            // 14
    "GROUP_CHATMSG",              // 15
    "REQUEST_FILETRANSFER",       // 16
    "FILETRANSFER_ANSWER",        // 17
    "START_DOWNLEAVEMEMO",        // 18
    "LEAVED_MEMO",                // 19
    "ADMIN_ATHENTICATION",        // 20
    "START_DOWNPUBLICMSG",        // 21
    "PUBLIC_MESSAGE",             // 22
    "REQUEST_PUBLICMSG",          // 23
    "DOWN_PUBLICMSG",             // 24
    "GROUP_EARSET",               // 25
    "SERVERNAME",                 // 26
    "GET_AUTHORIZATION",          // 27
    "RECEIVE_ERRORCODE",          // 28
    "PUBLIC_INFORMATION",         // 29
    "PUBLIC_STARTSERVICE",        // 30
    "PUBLIC_ENDSERVICE",          // 31
    "NEW_PUBLICUSER",             // 32
    "REQUEST_ALLINFO",            // 33
    "MEMO_PUBLICCOMMAND",         // 34
    "SELF_PUBLICINFO",            // 35
    "CHANGE_PUBLICUSERSTATE",     // 36
    "REQUEST_INVITECHAT",         // 37
    "ANSWER_INVITECHATTING",      // 38
    "GROUP_CHATMSG_TOSERVER",     // 39
    "GROUP_EARSET_TOSERVER",      // 40
    "GROUPCHAT_DESTROY",          // 41
    "NEW_CHATTINGROOM_TOSERVER",  // 42
    "NEW_PUBLICREGISTERINFO",     // 43
    "CHEKC_NEWPUBLICREGISTERID",  // 44
    "REQUEST_USERINFO",           // 45
    "CHANGED_USERINFO",           // 46
    "SEARCH_PUBLICID",            // 47
    "COMPULSORY_DISCONNECT",      // 48
    "CHANGE_SERVERNAME",          // 49
    "CHANGE_GROUPNAME",           // 50
    "DELETE_MEMBERGROUP",         // 51
    "ADD_TEAM",                   // 52
    "REGISTER_ORVANESERVER",      // 53
    "HEARTWREN_MSG",              // 54
    "REQUEST_LOVECHAT",           // 55
    "INVITE_LOVECHATTING",        // 56
    "REQUEST_ADDONEUSER",         // 57
    "CHATGROUP_LIST",             // 58
    "PUBLIC_CHATROOMCMD",         // 59
    "SEND_GROUPLIST",             // 60
    "REQUEST_ORDEREDFRIEND",      // 61
    "REQUEST_LIST",               // 62
    "SEND_ADDGROUPLIST",          // 63
    "SEND_DELLIST",               // 64
    "SEND_ANTENNA",               // 65
    "CHANGE_ANTENNA",             // 66
    "INIT_ANTENNA",               // 67
    "SEND_SERVERLASTINFO",        // 68
    "GROUPLIST_UPDATE",           // 69
    "REQUEST_NEW_GROUPLIST",      // 70
    "SUCCESS_GROUPFORM",          // 71
    "GROUP_VERSION",              // 72
    "START_LOAD_GROUP",           // 73
    "USERINFO_SMALL",             // 74
    "ONLINE_USERINFO_SMALL",      // 75
    "REQUEST_VIEWUSERINFO",       // 76
    "INVITE_VOICECHAT",           // 77
    "VOICE_CHATCMD",              // 78
    "REQUEST_CHATROOMLIST",       // 79
    "ORDERED_FRIEND",             // 80
    "START_SENDGROUP",            // 81
    "WEBLOGIN",                   // 82
    "DIRECT_WEBLOGIN",            // 83
    "REQUEST_UPDATECONTENT",      // 84
    "ACK_UPDATECONTENT",          // 85
    "REQUEST_VIDEOMEET",          // 86
    "CHANGE_OFFSTATE",            // 87
    "CHANGE_ONSTATE",             // 88
    "GROUPLIST_LOADING",          // 89
    "SENDTO_SMS",                 // 90
    "CHAT_ONSTATE",               // 91
    "CHAT_OFFSTATE",              // 92
    "CHAT_ALLMEMBER",             // 93
    "MASTER_OFFSTATE",            // 94
    "CANCEL_UPDATEGROUPMAP",      // 95
    "WEB_PUBLICMSG",              // 96
    "ALARM_MESSAGE",              // 97
    "INVITE_VIDEOMEET",           // 98
    "CMDALARM_BYMAIL",            // 99
    "CMDALARM_BYSMS",             // 100
    "CMDALARM_BYQUILL",           // 101
    "MASTER_ALLMSG",              // 102
    "ANSWER_VIDEOMEETING",        // 103
    "",                           // 104 reserved
    "",                           // 105 reserved
    "",                           // 106 reserved
};

}  // namespace

// Takes an int rather than the header's uint8_t, so a header's command byte or any computed code
// can be passed unchanged. The returned view refers to string literals with static storage, so it
// stays valid for the whole program and may be kept without copying.
std::string_view commandName(int code) {
    // Negative codes and codes from 107 up return an empty view instead of indexing past the
    // table; for example, a command byte of 200 from the wire does this. Callers cannot tell this
    // result apart from the reserved codes 104-106, whose names are empty too.
    if (code < 0 || code >= kCommandCount) {
        return {};
    }
    // The range check above guarantees the cast to size_t keeps the value and the index stays
    // inside the array.
    return kNames[static_cast<std::size_t>(code)];
}

}  // namespace orvane::protocol
