/*
 * Answers the control tool's one-line requests: answer() matches the request text and hands it to
 * one method, which builds the reply as an "OK" or "ERROR" line followed by name=value lines read
 * from the borrowed parts.
 */
#include "ControlRequests.h"

#include <unistd.h>

#include <ctime>

#include "ServerOptions.h"
#include "ShellCommands.h"
#include "ShellTexts.h"
#include "common/DailyLog.h"
#include "common/NumberText.h"
#include "common/Paths.h"
#include "common/AdminMailAccount.h"
#include "server/data/ServerInfo.h"
#include "server/handlers/ChartActions.h"
#include "server/net/MessengerServer.h"

namespace orvane::server {
namespace {

// Builds one name=value line of an answer, ending in a newline.
std::string line(const std::string& name, const std::string& value) {
    return name + "=" + value + "\n";
}

}  // namespace

ControlRequests::ControlRequests(Parts parts)
    : parts_(std::move(parts)), started_(static_cast<std::int64_t>(std::time(nullptr))) {}

std::string ControlRequests::answer(const std::string& request) {
    if (request == "STATUS") {
        return status();
    }
    if (request == "ONLINE") {
        return online();
    }
    // Only PORT takes an argument, and the text after "PORT " goes to changePort as it stands:
    // "PORT 7000" passes "7000". Every other request must match exactly, so "status" or "STATUS "
    // fall through to the error.
    if (request.rfind("PORT ", 0) == 0) {
        return changePort(request.substr(5));
    }
    if (request == "RELOAD_CHART") {
        return reloadChart();
    }
    if (request == "RELOAD_SETTINGS") {
        return reloadSettings();
    }
    return "ERROR unknown request\n";
}

std::string ControlRequests::status() const {
    // Counts pooled connections that are not Free, then adds the engine's unpooled ones; logged-in
    // users are counted from the pooled connections alone.
    std::size_t connections = 0;
    std::size_t loggedIn = 0;
    parts_.server.engine().sockets().forEach([&](const std::shared_ptr<net::Connection>& c) {
        if (c->state() != net::ConnState::Free) {
            ++connections;
        }
        if (c->loggedIn()) {
            ++loggedIn;
        }
    });
    connections += parts_.server.engine().unpooledCount();
    data::ServerInfoValues info = parts_.serverInfo.values();
    const ServerConfig& config = parts_.server.config();
    std::string out = "OK\n";
    out += line("site", parts_.options.siteId);
    out += line("server", parts_.options.serverId);
    out += line("name", config.serverName);
    out += line("pid", std::to_string(::getpid()));
    out += line("port", std::to_string(parts_.server.port()));
    out += line("planned_users", std::to_string(config.userCount));
    out += line("connections", std::to_string(connections));
    out += line("logged_in", std::to_string(loggedIn));
    out += line("chart_version", info.GroupVersion);
    out += line("started", std::to_string(started_));
    out += line("data_folder", dataFolder().string());
    out += line("config_folder", configFolder().string());
    out += line("log_file", parts_.log.currentPath().string());
    // metricsPort may be empty, and then the line reads 0, the same as when no endpoint runs.
    out += line("metrics_port", std::to_string(parts_.metricsPort ? parts_.metricsPort() : 0));
    return out;
}

std::string ControlRequests::online() const {
    std::string out = "OK\n";
    parts_.server.engine().sockets().forEach([&](const std::shared_ptr<net::Connection>& c) {
        if (c->loggedIn()) {
            out += c->userId() + "\t" + c->clientAddress() + "\n";
        }
    });
    return out;
}

std::string ControlRequests::changePort(const std::string& value) {
    std::uint16_t port = 0;
    // Ports outside 1-65535 are refused before anything moves: "PORT 0" or "PORT 70000" both get
    // the range error.
    if (!parseNumber(value, 1, 65535, port)) {
        return "ERROR the port is a number 1-65535\n";
    }
    // As the port dialog does: a port that does not open is shown to the operator, leaves the
    // server without a listener until one works, and is not stored.
    if (std::error_code ec = parts_.commands.movePort(port)) {
        return "ERROR " + std::string(texts::listenFailureText(ec)) + " (" + ec.message() + ")\n";
    }
    return "OK\n" + line("port", std::to_string(port));
}

std::string ControlRequests::reloadChart() {
    if (!parts_.chart.updateGroupMap()) {
        return "ERROR " + std::string(ChartActions::kReloadFailedText) + "\n";
    }
    // On success the answer carries the group version, read from the server information after the
    // reload.
    return "OK\n" + line("chart_version", parts_.serverInfo.values().GroupVersion);
}

std::string ControlRequests::reloadSettings() {
    // The administrator mail account is re-read first, then the chart actions are told that the
    // server information changed.
    parts_.adminMail.load();
    parts_.chart.serverInfoChanged();
    return "OK\n";
}

}  // namespace orvane::server
