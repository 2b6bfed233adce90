#pragma once
// The records a chart download and a chart load carry: the member record (body type 3,
// 168 bytes), the group record (type 4, 88 bytes), the member detail record of a member
// search (type 5, 272 bytes) and the server summary (type 6, 58 bytes). Texts are UTF-8 here;
// Position is a 32-bit little-endian integer on the wire. Value types.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::hosting {

inline constexpr std::size_t kMemberRecordSize = 168;
inline constexpr std::size_t kGroupRecordSize = 88;
inline constexpr std::size_t kMemberDetailSize = 272;
inline constexpr std::size_t kSummarySize = 58;

// 0 kind, 1 UserID 21, 22 UserName 21, 43 Passwd 11, 54 Email 41, 95 Sex, 96 GroupID 41,
// 137 Hp_Bp 21, 160 Position, 164 bWritePublicMsg.
struct MemberRecord {
    std::string userID;
    std::string userName;
    std::string passwd;
    std::string email;
    std::int8_t sex = 0;
    std::string groupID;
    std::string hpBp;
    std::int32_t position = 0;
    std::int8_t writePublicMsg = 0;

    std::string encode() const;  // kind 0
    static MemberRecord decode(std::string_view body);
};

// 0 kind, 1 GroupName 41 (GROUP_CHANGEID: the current GroupID), 42 GroupID 41
// (GROUP_CHANGEID: the new one), 84 Position.
struct GroupRecord {
    std::string groupName;
    std::string groupID;
    std::int32_t position = 0;
    std::int8_t kind = 0;  // the manager sends 1; ignored on receipt

    std::string encode() const;
    static GroupRecord decode(std::string_view body);
};

// 0 UserID 21, 21 UserName 21, 42 GroupName 41, 83 Sex, 84 Email 41, 125 Hp_Bp 21,
// 146 bOnline, 147 IPAddr 21, 168 bUseFirewall, 169 Proxy 21, 190 LoginTime 41,
// 231 LogOutTime 41.
struct MemberDetailRecord {
    std::string userID;
    std::string userName;
    std::string groupName;
    std::int8_t sex = 0;
    std::string email;
    std::string hpBp;
    std::int8_t online = 0;
    std::string ipAddr;
    std::int8_t useFirewall = 0;
    std::string proxy;
    std::string loginTime;
    std::string logOutTime;

    std::string encode() const;
    static MemberDetailRecord decode(std::string_view body);
};

// ServerName in 51 bytes, UserCount as decimal text in 7.
struct ServerSummary {
    std::string serverName;
    int userCount = 0;

    std::string encode() const;
    static ServerSummary decode(std::string_view body);
};

}  // namespace orvane::hosting
