#pragma once
// The messenger server's command line:
//
//   OrvaneServer [SITE|SERVER] [--headless] [--hosted] [--port N] [--user-count N]
//                [--server-name NAME] [--web-port N]
//
// The identity (default ambrel|veltrasoft) names the window, its shared memory, the log file
// and the instance lock. --hosted marks a server run by the hosting manager (or its systemd
// unit): it runs headless, shares the machine with other identities, and keeps its metrics
// endpoint and SMS spool apart from theirs. A value type.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::server {

struct ServerOptions {
    std::string siteId = "ambrel";
    std::string serverId = "veltrasoft";
    bool headless = false;
    bool hosted = false;
    std::uint16_t port = 9201;
    int userCount = 50;
    std::string serverName;  // empty: the server ID
    // The browser client's port; given, it wins over [Web] Port.
    std::optional<std::uint16_t> webPort;
    // Given on the command line: these win over the server information row.
    bool portGiven = false;
    bool userCountGiven = false;
    bool serverNameGiven = false;

    // Nothing, with a message in error, on a bad argument.
    static std::optional<ServerOptions> parse(const std::vector<std::string>& args,
                                              std::string& error);
    // "%s_OrvaneServer(%s)" with SiteID and ServerID: the window title, which also names the
    // shared memory of alarm texts.
    std::string windowTitle() const;
    // "SITE(SERVER)": the identity in file names (the log's, the hosted SMS spool's folder).
    std::string fileIdentity() const;
};

}  // namespace orvane::server
