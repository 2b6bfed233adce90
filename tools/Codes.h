#pragma once
// The command codes the client tools name in code (the protocol's own numbers; the names
// are those of the command table).

#include <cstdint>

namespace orvane::tools::code {

inline constexpr std::uint8_t STARTSERVICE = 0;
inline constexpr std::uint8_t ENDSERVICE = 1;
inline constexpr std::uint8_t MEMO_COMMAND = 3;
inline constexpr std::uint8_t MEMO_MULTICOMMAND = 6;
inline constexpr std::uint8_t CHANGE_USERSTATE = 11;
inline constexpr std::uint8_t PUBLIC_MESSAGE = 22;
inline constexpr std::uint8_t REQUEST_PUBLICMSG = 23;
inline constexpr std::uint8_t GET_AUTHORIZATION = 27;
inline constexpr std::uint8_t RECEIVE_ERRORCODE = 28;
inline constexpr std::uint8_t COMPULSORY_DISCONNECT = 48;
inline constexpr std::uint8_t ADD_TEAM = 52;
inline constexpr std::uint8_t SUCCESS_GROUPFORM = 71;
inline constexpr std::uint8_t START_LOAD_GROUP = 73;
inline constexpr std::uint8_t ONLINE_USERINFO_SMALL = 75;
inline constexpr std::uint8_t CHANGE_OFFSTATE = 87;
inline constexpr std::uint8_t CHANGE_ONSTATE = 88;

}  // namespace orvane::tools::code
