#pragma once
// An alarm request as it arrives in the text of ALARM_MESSAGE, from a scheduling program
// through the server's shared memory or from a messenger client:
//
//   |U| then U user entries  |n|UserID| then n alarms
//   |G| then G group entries |n|GroupID| then n alarms
//   alarm: |title|date yyyymmdd|time hhmm|channel flags|
//
// Texts stay in the wire code page. Reading ends where the text ends: a count that promises
// more than the text holds keeps the entries and alarms read in full before that point.
// A value type; any thread.

#include <string>
#include <string_view>
#include <vector>

namespace orvane::alarm {

struct Alarm {
    std::string title;
    std::string date;   // eight digits: year, month, day
    std::string time;   // four digits: hour, minute
    std::string flags;  // first character mail, second SMS, last memo ("1" asks for it)

    bool byMail() const { return !flags.empty() && flags.front() == '1'; }
    bool bySms() const { return flags.size() >= 2 && flags[1] == '1'; }
    bool byMemo() const { return !flags.empty() && flags.back() == '1'; }

    // "%s년 %s월 %s일 (%s시 %s분)" from the date's first four characters, its fifth and
    // sixth, its last two, the time's first two and its last two; in the wire code page.
    std::string displayDate() const;
};

// One user (UserID) or one group (GroupID) with its alarms.
struct AlarmEntry {
    std::string id;
    std::vector<Alarm> alarms;
};

struct AlarmRequest {
    std::vector<AlarmEntry> users;
    std::vector<AlarmEntry> groups;

    static AlarmRequest parse(std::string_view wireText);
};

}  // namespace orvane::alarm
