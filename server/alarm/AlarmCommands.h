#pragma once
// The per-user alarm commands an alarm request is split into, one per user and channel, as the
// texts the server injects under CMDALARM_BYMAIL, CMDALARM_BYSMS and CMDALARM_BYQUILL:
//
//   mail  |k|UserName|Email|        then k pairs |title|display date|
//   SMS   |k|UserID|UserName|Hp_Bp| then k pairs |title|time hhmm|
//   memo  |UserID|k|                then k pairs |title|display date|
//
// Every text is in the wire code page. parse() reads at most k pairs and stops where the text
// ends. Value types; any thread.

#include <string>
#include <string_view>
#include <vector>

namespace orvane::alarm {

struct AlarmPair {
    std::string title;
    std::string when;  // the display date (mail, memo) or the four-digit time (SMS)
};

struct MailCommand {
    std::string userName;
    std::string email;
    std::vector<AlarmPair> pairs;

    std::string text() const;
    static MailCommand parse(std::string_view wireText);
};

struct SmsCommand {
    std::string userId;
    std::string userName;
    std::string hpBp;
    std::vector<AlarmPair> pairs;

    std::string text() const;
    static SmsCommand parse(std::string_view wireText);
};

struct MemoCommand {
    std::string userId;
    std::vector<AlarmPair> pairs;

    std::string text() const;
    static MemoCommand parse(std::string_view wireText);
};

}  // namespace orvane::alarm
