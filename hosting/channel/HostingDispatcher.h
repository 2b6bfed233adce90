#pragma once
// The hosting commands: the engine's work threads call this for every packet of a hosting
// connection and once when it has closed.
//
// Threads: five work threads; a connection is bound to one for life, so its commands run one
// after another and in order. Each work thread keeps its own database connection (opened on
// first use, on that thread) and the chart-load state of the connections bound to it; neither
// is touched by any other thread, so they need no lock. The close event ends an open chart
// load (rolled back, the server told ASP_SERVER_DBWRITEFAIL) before the connection is
// released. A malformed request (a header naming a body it does not carry, a record that breaks
// the register's rules) gets the command's failure answer, and nothing a request makes throw
// ends the process.

#include <map>
#include <memory>
#include <vector>

#include "common/db/Database.h"
#include "common/net/WorkHandler.h"
#include "hosting/channel/HostingServices.h"
#include "hosting/chart/ChartLoad.h"
#include "hosting/protocol/Packet.h"

namespace orvane::net {
class NetEngine;
}

namespace orvane::hosting {

class Registry;
class Reply;

class HostingDispatcher final : public net::WorkHandler {
  public:
    HostingDispatcher(HostingServices services, int workThreads);

    // Set once the engine exists, before it accepts (the close event releases through it).
    void setEngine(net::NetEngine* engine) { engine_ = engine; }

    void onPacket(net::CSThread& thread, const std::shared_ptr<net::Connection>& connection,
                  std::string_view packet) override;
    void onClose(net::CSThread& thread,
                 const std::shared_ptr<net::Connection>& connection) override;

  private:
    // What a connection carries between its commands.
    struct ConnectionState {
        ChartLoad load;
        bool failureReported = false;  // the open (or failed) load has had its LOAD_FAILED
    };
    struct ThreadState {
        std::unique_ptr<db::Database> db;
        std::map<const net::Connection*, ConnectionState> connections;
    };

    void dispatch(ThreadState& ts, ConnectionState& cs, const Packet& p, Reply& reply);
    void serverCommand(db::Database& db, const Packet& p, Reply& reply);
    void chartCommand(ThreadState& ts, ConnectionState& cs, const Packet& p, Reply& reply);
    void endLoad(ConnectionState& cs, db::Database& db, Reply& reply);
    void loadFailed(ConnectionState& cs, Reply& reply, const std::string& reason);
    // The failure answer of a request that threw: LOAD_FAILED for a load's commands (an open
    // load fails), RESULT_ERROR for the others that answer.
    void failed(ConnectionState& cs, const Packet& p, Reply& reply);
    // Logs why a request is refused and answers RESULT_ERROR {command, 2}.
    void refuse(Reply& reply, std::uint8_t command, const std::string& reason);

    void listServers(Registry& r, const Packet& p, Reply& reply);
    void serverInfo(Registry& r, const Packet& p, Reply& reply);
    void addServer(Registry& r, const Packet& p, Reply& reply);
    void modifyServer(Registry& r, const Packet& p, Reply& reply);
    void startServer(const Packet& p, Reply& reply);
    void stopServer(Registry& r, const Packet& p, Reply& reply);
    void delayedStop(Registry& r, const Packet& p, Reply& reply);
    void sendAllMsg(Registry& r, const Packet& p);

    db::Database& database(ThreadState& ts);

    HostingServices services_;
    net::NetEngine* engine_ = nullptr;
    std::vector<ThreadState> threads_;  // one per work thread, touched only by that thread
};

}  // namespace orvane::hosting
