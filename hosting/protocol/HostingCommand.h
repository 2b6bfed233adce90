#pragma once
// The command codes of the hosting protocol (byte 0 of the header) and their names.

#include <cstdint>
#include <string_view>

namespace orvane::hosting {

enum HostingCommand : std::uint8_t {
    LIST_BEGIN = 0,
    LIST_END = 1,
    REQUEST_SERVERLIST = 2,
    REQUEST_SERVERINFO = 3,
    SERVER_RECORD = 4,
    ADD_SERVER = 5,
    MODIFY_SERVER = 6,
    DELETE_SERVER = 7,
    START_ALLSERVERS = 8,
    STOP_ALLSERVERS_LATER = 9,
    SEND_ALLMSG = 10,
    START_SERVER = 11,
    STOP_SERVER = 12,
    RESULT_ERROR = 13,
    MEMBER_ADD = 14,
    GROUP_ADD = 15,
    SEARCH_MEMBER = 16,
    REQUEST_GROUPMAP = 17,
    GROUPMAP_BEGIN = 18,
    GROUPMAP_SERVER = 19,
    GROUPMAP_END = 20,
    LOAD_BEGIN = 21,
    LOAD_END = 22,
    LOAD_OK = 23,
    LOAD_FAILED = 24,
    CHECK_SERVERRUN = 28,
    MANAGER_ALIVE = 29,
    MEMBER_DELETE = 30,
    GROUP_DELETE = 31,
    MEMBER_UPDATE = 32,
    GROUP_CHANGEID = 33,
    REQUEST_SITESERVERLIST = 37,
    START_SITESERVERS = 38,
    STOP_SITESERVERS_LATER = 39,
    GROUP_UPDATE = 40,
};

// The command's name ("" for an unused code).
std::string_view hostingCommandName(std::uint8_t code);

// Result codes of a RESULT_ERROR body.
enum HostingResult : std::uint8_t {
    RESULT_NONE = 0,
    RESULT_NO_MEMORY = 1,
    RESULT_DB_FAILURE = 2,  // database failure or not found
    RESULT_START_FAILED = 3,
    RESULT_STOP_FAILED = 4,
    RESULT_ALREADY_RUNNING = 5,
    RESULT_ALREADY_STOPPED = 6,
};

}  // namespace orvane::hosting
