#pragma once
// One user's information as the protocol code holds it: the one record exchanged with the data
// operations (ReadMemberInfo fills it from a Member row, WriteMemberInfo writes it back).
// A plain value; the password is in plain text here and sealed only in the database.

#include <string>

namespace orvane::data {

struct MEMBER_INFO {
    std::string UserID;
    std::string Passwd;
    std::string UserName;
    std::string IPAddr;
    std::string Introduce;
    std::string OffMsg;
    std::string Proxy;
    std::string Email;
    std::string Spare;  // for the protocol code; not touched by the data operations
    std::string GroupID;
    std::string LoginTime;
    std::string LogOutTime;
    std::string Address;
    int BirthYear = 0;
    int BirthMonth = 0;
    int BirthDay = 0;
    int bSolar = 0;
    std::string Telephone;
    std::string Hp_Bp;
    int Sex = 0;
    int bSetOffMsg = 0;
    int bOnline = 0;
    int bWritePublicMsg = 0;  // read only; never written back
    int bUseFirewall = 0;
    int bOpen = 0;
    int nSpare = 0;  // for the protocol code; not touched by the data operations
};

}  // namespace orvane::data
