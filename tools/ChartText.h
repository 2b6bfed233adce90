#pragma once
// Reads a user's department out of the chart texts the server sends at login: the full chart
// (ADD_TEAM: |version|, then 1|group|name| ... 2|user| and ten more fields ... 3|) and the
// presence text (ONLINE_USERINFO_SMALL: 1|group| ... 2|user|online| and five more fields when
// online, then e-mail and phone ... 3|). Pure functions; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace orvane::tools {

struct ChartEntry {
    std::string groupID;
    std::string userName;  // empty from the presence text, which carries no names
};

class ChartText {
  public:
    // The chart version: the first field of the full chart.
    static std::string version(std::string_view chart);
    // The first entry of the user in a depth-first walk; nothing when absent or malformed.
    static std::optional<ChartEntry> findInChart(std::string_view chart, std::string_view user);
    static std::optional<ChartEntry> findInPresence(std::string_view presence,
                                                    std::string_view user);
};

}  // namespace orvane::tools
