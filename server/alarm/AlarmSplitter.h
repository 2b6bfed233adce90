#pragma once
// Splits an alarm request into the per-user commands the server injects, in the order they
// are to be injected: the user entries first, then the group entries.
//
// A user entry gives at most three commands, each batching all of that user's alarms for one
// channel, in the order mail, SMS, memo: mail only when the user has an e-mail address, SMS
// only with a mobile number, memo always. A group entry gives, for every alarm and every
// channel it asks for (mail, SMS, memo), one single-alarm command per employee of the group's
// subtree, visited with ForEachEmployee under the same conditions. Users and groups that are
// not in the chart are skipped with their alarms.
//
// Stateless. Holds the chart lock while it reads the chart, so never call it holding an
// OrgChart::Access. Any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "AlarmRequest.h"

namespace orvane::data {
class OrgChart;
}

namespace orvane::alarm {

struct SplitCommand {
    std::uint8_t code;  // CMDALARM_BYMAIL, CMDALARM_BYSMS or CMDALARM_BYQUILL
    std::string text;   // wire code page
};

class AlarmSplitter {
  public:
    static std::vector<SplitCommand> split(const AlarmRequest& request, data::OrgChart& chart);
};

}  // namespace orvane::alarm
