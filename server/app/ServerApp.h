#pragma once
// Start-up and run of the headless messenger server: reads the command line and settings,
// opens the day's log, starts the network side and serves until SIGTERM or SIGINT.
//
// Lives on the main thread. run() blocks SIGTERM/SIGINT before any thread starts, so the
// signals are taken by sigwait on this thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/DailyLog.h"
#include "server/net/HandlerTable.h"
#include "server/net/MessengerServer.h"

namespace orvane::server {

struct ServerOptions {
    std::string siteId = "ambrel";
    std::string serverId = "veltrasoft";
    bool headless = false;
    std::uint16_t port = 9201;
    int userCount = 50;
    std::string serverName;  // empty: the server ID
    // Given on the command line: these win over the server information row.
    bool portGiven = false;
    bool userCountGiven = false;
    bool serverNameGiven = false;

    // Parses [SITE|SERVER] [--headless] [--port N] [--user-count N] [--server-name NAME].
    // Nothing, with a message in error, on a bad argument.
    static std::optional<ServerOptions> parse(const std::vector<std::string>& args,
                                              std::string& error);
    // "%s_OrvaneServer(%s)" with SiteID and ServerID.
    std::string windowTitle() const;
};

class ServerApp {
  public:
    explicit ServerApp(ServerOptions options) : options_(std::move(options)) {}
    // The process exit code.
    int run();

  private:
    void createLog();
    void notify(const std::string& text);  // the notification popup, headless: log and stdout
    void fail(const std::string& text);    // a message box before the program ends
    std::string listenFailureText(const std::error_code& ec) const;

    ServerOptions options_;
    std::shared_ptr<std::string> logName_;  // the server name in the log file's name
    std::unique_ptr<DailyLog> log_;
    HandlerTable handlers_;
};

}  // namespace orvane::server
