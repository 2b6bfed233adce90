#pragma once
// The commands of the chart window's popup menu, by their menu numbers.

namespace orvane::manager {

enum ChartCommand : int {
    CMD_SORT_ASCENDING = 32772,
    CMD_MOVE_TOP = 32776,
    CMD_MOVE_BOTTOM = 32777,
    CMD_ADD = 32779,
    CMD_DELETE = 32780,
    CMD_MODIFY = 32781,
    CMD_MEMBER_INFO = 32782,
    CMD_STEP_UP = 32783,
    CMD_STEP_DOWN = 32784,
    CMD_SORT_DESCENDING = 32788,
    CMD_CLOSE = 32797,
    CMD_START_EDIT = 32798,
    CMD_APPLY = 32799,
    CMD_INSTALL = 32800,
    CMD_SERVER_INFO = 32802,
    CMD_ABOUT = 16,
};

}  // namespace orvane::manager
