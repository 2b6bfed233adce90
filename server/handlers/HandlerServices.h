#pragma once
// What the command handlers work with: the network side, the data operations, the chart, the
// server information, the SMS sender and the server's identity.
//
// Owned by the application shell, which fills it before the server starts and keeps it (and
// everything it refers to) alive until the engine has stopped. Handlers run on the work
// threads; every member is safe to use from them.

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace orvane::data {
class DataStore;
class OrgChart;
class ServerInfo;
}  // namespace orvane::data

namespace orvane::server {

class MessengerServer;
class ISmsSender;

struct HandlerServices {
    MessengerServer& server;
    data::DataStore& store;
    data::OrgChart& chart;
    data::ServerInfo& serverInfo;
    ISmsSender& sms;
    std::string siteId;
    std::string serverId;
    // Brel_AllMsg.txt and patch/patch.txt live here.
    std::filesystem::path dataFolder;
    // Ends the program after a fault it cannot serve on with (a failed chart reload); the text
    // has been logged already. Returns at once; the shell shuts down on its own thread.
    std::function<void(std::string_view reason)> endProgram;

    // Held by a chart reload from start to end, so that two reloads never interleave. Held
    // across data operations; the store thread never takes it. (Logins and disconnects need
    // no lock: the store thread orders their online marks, see LoginHandlers.)
    std::mutex onlineUsers;
};

}  // namespace orvane::server
