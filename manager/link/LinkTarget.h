#pragma once
// Where the chart editor's hosting link goes and whom its requests name: the hosting
// manager's address and port, and the identity of the one server the editor edits. Plain data.

#include <cstdint>
#include <string>

namespace orvane::manager {

struct LinkTarget {
    static constexpr std::uint16_t kDefaultPort = 9601;

    std::string host;  // this machine's address (127.0.0.1 when it cannot be resolved)
    std::uint16_t port = kDefaultPort;
    std::string siteID = "ambrel";
    std::string serverID = "veltrasoft";

    // "%s_OrvaneServer(%s)": the window of the server being edited.
    std::string serverWindow() const { return siteID + "_OrvaneServer(" + serverID + ")"; }
};

}  // namespace orvane::manager
