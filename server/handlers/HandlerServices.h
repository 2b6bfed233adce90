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

    // The online-user lock: held by the last step of every login and the whole of every
    // disconnect, so that a user's online state changes consistently in the member table, the
    // chart and the connection list. Held across data operations; the store thread never
    // takes it.
    std::mutex onlineUsers;
};

}  // namespace orvane::server
