/*
 * Gathers in the cmd namespace every command byte these handlers use. Some come from the protocol
 * table through using-declarations, and the rest are defined here as constants. Because they are
 * inline constexpr, each has one definition shared by every file that includes this header, and
 * each value must fit the uint8_t command field.
 */
#pragma once
// The command codes the login, memo and presence handlers receive and send, beyond those the
// protocol layer already names. Constant data.

#include <cstdint>

#include "server/protocol/CommandTable.h"

namespace orvane::server::cmd {

using protocol::ENDSERVICE;
using protocol::GET_AUTHORIZATION;
using protocol::MEMO_COMMAND;
using protocol::MEMO_MULTICOMMAND;
using protocol::RECEIVE_ERRORCODE;
using protocol::STARTSERVICE;
using protocol::SUCCESS_GROUPFORM;

// Each value is the byte compared with a packet's command, so changing one changes which packets a
// handler receives.
inline constexpr std::uint8_t SELF_INFO = 7;
inline constexpr std::uint8_t CHANGE_USERSTATE = 11;
inline constexpr std::uint8_t START_DOWNLEAVEMEMO = 18;
inline constexpr std::uint8_t LEAVED_MEMO = 19;
inline constexpr std::uint8_t START_DOWNPUBLICMSG = 21;
inline constexpr std::uint8_t DOWN_PUBLICMSG = 24;
inline constexpr std::uint8_t SERVERNAME = 26;
inline constexpr std::uint8_t REQUEST_USERINFO = 45;
inline constexpr std::uint8_t CHANGED_USERINFO = 46;
inline constexpr std::uint8_t COMPULSORY_DISCONNECT = 48;
inline constexpr std::uint8_t ADD_TEAM = 52;
inline constexpr std::uint8_t SEND_ANTENNA = 65;
inline constexpr std::uint8_t REQUEST_NEW_GROUPLIST = 70;
inline constexpr std::uint8_t START_LOAD_GROUP = 73;
inline constexpr std::uint8_t ONLINE_USERINFO_SMALL = 75;
inline constexpr std::uint8_t REQUEST_VIEWUSERINFO = 76;
inline constexpr std::uint8_t WEBLOGIN = 82;
inline constexpr std::uint8_t DIRECT_WEBLOGIN = 83;
inline constexpr std::uint8_t CHANGE_OFFSTATE = 87;
inline constexpr std::uint8_t CHANGE_ONSTATE = 88;

}  // namespace orvane::server::cmd
