#pragma once
// What the administrator's tool (orvane-ctl) asks the running server through its window, and
// the answers. One request is one line; the answer's first line is "OK" or "ERROR <text>",
// further lines carry the data:
//
//   STATUS            name=value lines: site, server, name, pid, port, planned_users,
//                     connections, logged_in, chart_version, started, data_folder,
//                     config_folder, log_file, metrics_port
//   ONLINE            one line per logged-in user: user ID, TAB, the client's address
//   PORT <n>          the port dialog: listen on n, close every connection, store the port in
//                     the server information; a port that cannot be opened is reported and
//                     not stored
//   RELOAD_CHART      ASP_SERVER_UPDATEGROUPMAP with its result: a chart that cannot be
//                     reloaded ends the server, and the answer says so first
//   RELOAD_SETTINGS   re-reads the administrator mail account and the server information
//
// Runs on the shell thread (WindowMessages hands queries there), one request at a time. Every
// borrowed object must outlive this.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace orvane {
class AdminMailAccount;
class DailyLog;
}  // namespace orvane
namespace orvane::data {
class ServerInfo;
}  // namespace orvane::data

namespace orvane::server {

class ChartActions;
class MessengerServer;
class ShellCommands;
struct ServerOptions;

class ControlRequests {
  public:
    struct Parts {
        const ServerOptions& options;
        MessengerServer& server;
        ShellCommands& commands;  // the port dialog's move, shared with the desktop shell
        data::ServerInfo& serverInfo;
        AdminMailAccount& adminMail;
        ChartActions& chart;
        DailyLog& log;
        std::function<std::uint16_t()> metricsPort;  // 0: no endpoint
    };

    explicit ControlRequests(Parts parts);

    std::string answer(const std::string& request);

  private:
    std::string status() const;
    std::string online() const;
    std::string changePort(const std::string& value);
    std::string reloadChart();
    std::string reloadSettings();

    Parts parts_;
    const std::int64_t started_;  // seconds since the epoch
};

}  // namespace orvane::server
