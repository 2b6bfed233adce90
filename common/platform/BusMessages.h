#pragma once
// The local-bus contract between the programs of the suite: the window names they look each
// other up by and the messages they post to those windows. The messenger server, the hosting
// manager, the chart editor and the command-line tools all speak it, so it lives below them.
//
// To a messenger server's window ("<SiteID>_OrvaneServer(<ServerID>)"):
//   ASP_SERVER_EXIT            the exit command (asks first on a desktop)
//   ASP_SERVER_ALLMSG          send the operator message in Brel_AllMsg.txt to everyone
//   ASP_SERVER_STARTLOADING    a chart load has begun: broadcast GROUPLIST_LOADING
//   ASP_SERVER_UPDATEGROUPMAP  a chart load was committed: reload the chart, broadcast it
//   ASP_SERVER_DBWRITEFAIL     a chart load was rolled back: broadcast CANCEL_UPDATEGROUPMAP
//   UM_SERVERINFO_CHANGED      reload the server information
//   ASP_SERVER_ALARMMESSAGE    an alarm text waits in the shared memory named after the window
// To the chart editor's window "조직도 편집기":
//   ASP_MANAGER_SHOW / ASP_MANAGER_EXIT   bring it to the front / close it
// To the hosting manager's window "Pellmar":
//   ASP_SERVERMSERVER_EXIT     end the hosting manager at once
//   PELLMAR_SHOW               bring up its window
//
// Constants only; no thread rules.

#include <string_view>

namespace orvane::bus {

inline constexpr std::string_view kAspServerExit = "ASP_SERVER_EXIT";
inline constexpr std::string_view kAspServerAllMsg = "ASP_SERVER_ALLMSG";
inline constexpr std::string_view kAspServerStartLoading = "ASP_SERVER_STARTLOADING";
inline constexpr std::string_view kAspServerUpdateGroupMap = "ASP_SERVER_UPDATEGROUPMAP";
inline constexpr std::string_view kAspServerDbWriteFail = "ASP_SERVER_DBWRITEFAIL";
inline constexpr std::string_view kAspServerAlarmMessage = "ASP_SERVER_ALARMMESSAGE";
inline constexpr std::string_view kUmServerInfoChanged = "UM_SERVERINFO_CHANGED";

inline constexpr std::string_view kEditorWindow = "조직도 편집기";
inline constexpr std::string_view kAspManagerShow = "ASP_MANAGER_SHOW";
inline constexpr std::string_view kAspManagerExit = "ASP_MANAGER_EXIT";

inline constexpr std::string_view kPellmarWindow = "Pellmar";
inline constexpr std::string_view kAspServerMServerExit = "ASP_SERVERMSERVER_EXIT";
inline constexpr std::string_view kPellmarShow = "PELLMAR_SHOW";

}  // namespace orvane::bus
