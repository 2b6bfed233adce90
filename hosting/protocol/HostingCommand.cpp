/*
 * Maps each hosting command code to the name of its constant as text.
 */
#include "HostingCommand.h"

namespace orvane::hosting {

std::string_view hostingCommandName(std::uint8_t code) {
    // Each case returns a string literal, so the returned view stays valid for the whole run of
    // the program.
    switch (code) {
        // Every listed constant needs a distinct code: two constants with the same value would
        // make duplicate case labels and fail to compile.
        case LIST_BEGIN:
            return "LIST_BEGIN";
        case LIST_END:
            return "LIST_END";
        case REQUEST_SERVERLIST:
            return "REQUEST_SERVERLIST";
        case REQUEST_SERVERINFO:
            return "REQUEST_SERVERINFO";
        case SERVER_RECORD:
            return "SERVER_RECORD";
        case ADD_SERVER:
            return "ADD_SERVER";
        case MODIFY_SERVER:
            return "MODIFY_SERVER";
        case DELETE_SERVER:
            return "DELETE_SERVER";
        case START_ALLSERVERS:
            return "START_ALLSERVERS";
        case STOP_ALLSERVERS_LATER:
            return "STOP_ALLSERVERS_LATER";
        case SEND_ALLMSG:
            return "SEND_ALLMSG";
        case START_SERVER:
            return "START_SERVER";
        case STOP_SERVER:
            return "STOP_SERVER";
        case RESULT_ERROR:
            return "RESULT_ERROR";
        case MEMBER_ADD:
            return "MEMBER_ADD";
        case GROUP_ADD:
            return "GROUP_ADD";
        case SEARCH_MEMBER:
            return "SEARCH_MEMBER";
        case REQUEST_GROUPMAP:
            return "REQUEST_GROUPMAP";
        case GROUPMAP_BEGIN:
            return "GROUPMAP_BEGIN";
        case GROUPMAP_SERVER:
            return "GROUPMAP_SERVER";
        case GROUPMAP_END:
            return "GROUPMAP_END";
        case LOAD_BEGIN:
            return "LOAD_BEGIN";
        case LOAD_END:
            return "LOAD_END";
        case LOAD_OK:
            return "LOAD_OK";
        case LOAD_FAILED:
            return "LOAD_FAILED";
        case CHECK_SERVERRUN:
            return "CHECK_SERVERRUN";
        case MANAGER_ALIVE:
            return "MANAGER_ALIVE";
        case MEMBER_DELETE:
            return "MEMBER_DELETE";
        case GROUP_DELETE:
            return "GROUP_DELETE";
        case MEMBER_UPDATE:
            return "MEMBER_UPDATE";
        case GROUP_CHANGEID:
            return "GROUP_CHANGEID";
        case REQUEST_SITESERVERLIST:
            return "REQUEST_SITESERVERLIST";
        case START_SITESERVERS:
            return "START_SITESERVERS";
        case STOP_SITESERVERS_LATER:
            return "STOP_SITESERVERS_LATER";
        // A new command constant has no name until a case is added here; until then it falls to
        // the default.
        case GROUP_UPDATE:
            return "GROUP_UPDATE";
        // Codes with no case, including any unknown byte, give an empty view, so a caller can test
        // empty() to tell a named command from an unnamed one.
        default:
            return "";
    }
}

}  // namespace orvane::hosting
