#pragma once
// The messenger server's network side: the engine with the messenger framing and greeting,
// the dispatcher over the handler table, and the ways handlers answer (SendBufferStructure,
// Send_JustCommandMessage, queue to one connection, broadcast to everyone logged in) and the
// server injects work (alarms, operator messages).
//
// start(), changePort() and stop() belong to the application shell. Everything else is safe
// from any thread.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "common/net/NetEngine.h"
#include "server/net/BrowserLink.h"
#include "server/net/Dispatcher.h"
#include "server/net/HandlerTable.h"
#include "server/net/MessengerFraming.h"
#include "server/net/NetSettings.h"
#include "server/protocol/BASE.h"
#include "server/protocol/Record.h"

namespace orvane::server {

// The server's protocol version, sent as the greeting of every messenger connection.
inline constexpr std::string_view kGreeting = "0731";

struct ServerConfig {
    int userCount = 50;      // sizes the pool of work threads
    std::string serverName;  // UTF-8; stamped (in the wire code page) into every packet
    NetSettings net;
};

class MessengerServer {
  public:
    using LogFn = std::function<void(std::string_view)>;

    // Work threads for a planned user count: UserCount / 10 up to 100 users, else 10.
    static int workThreadsFor(int userCount);

    // NoWorkThreads: UserCount below 10, or the threads could not be created.
    enum class StartResult { Started, NoWorkThreads, ListenFailed };

    // The table is borrowed and must outlive the server.
    // holdLog(true/false): the I/O loop's lines of one read are to be held back and then handed
    // to the log at once (DailyLog::holdLines/releaseLines); none: every line goes at once.
    using HoldLogFn = std::function<void(bool starting)>;
    MessengerServer(ServerConfig config, const HandlerTable& handlers, LogFn log,
                    HoldLogFn holdLog = {});
    ~MessengerServer();
    MessengerServer(const MessengerServer&) = delete;
    MessengerServer& operator=(const MessengerServer&) = delete;

    // Creates the pool and opens the listener. On ListenFailed, listenError() says why.
    StartResult start(std::uint16_t port);
    const std::error_code& listenError() const { return listenError_; }
    // Opens the browser client's listener beside the messenger one (after start()): its
    // connections are cut by `framing` and served by `link`; both are borrowed and must
    // outlive the server. The port bound, or the error.
    std::error_code listenBrowser(std::uint16_t port, const net::Framing& framing,
                                  BrowserLink& link, std::uint16_t& bound);
    // On a work thread: runs the handler of `command` for the connection as though it had
    // sent the text (wire form) itself, with the same filters and log lines.
    void dispatchText(net::CSThread& thread, const std::shared_ptr<net::Connection>& c,
                      std::uint8_t command, std::string wireText);
    BrowserLink* browserLink() const { return browser_.load(std::memory_order_acquire); }
    // Opens a new listener on the port and closes every existing connection.
    std::error_code changePort(std::uint16_t port);
    std::uint16_t port() const;
    void stop();
    // The orderly end: closes the listener and every connection and waits (bounded) until
    // their close events ran, so every user is logged out as a disconnect would.
    void closeAllConnections();

    // Text message (wire text) to one connection, after the log line
    // "SendBufferStructure(<name>) : 전송전". True when queued; then `ifUndelivered` runs once
    // should the connection close before the packet reached its socket.
    bool SendBufferStructure(const std::shared_ptr<net::Connection>& c, std::uint8_t command,
                             std::string_view wireText, net::UndeliveredPtr ifUndelivered = {});
    // The same for a text kept as a head and shared pieces (the chart and presence texts): the
    // pieces are queued, not copied.
    bool SendBufferStructure(const std::shared_ptr<net::Connection>& c, std::uint8_t command,
                             std::string_view textHead, std::span<const net::SharedBytes> pieces);
    // A text (wire) a handler passes on to one peer, after the SendBufferStructure log line:
    // when it is the whole text of the packet received (receivedPacket, of which wireText is a
    // view), that body goes out as received under a header of ours; otherwise it is packed as
    // SendBufferStructure packs it. The bytes sent are the same either way. The packet is built
    // straight into the peer's queue; `ifUndelivered` gets it back should it never go out.
    // True when queued to that very peer (a connection that went to another peer meanwhile
    // gets nothing).
    bool relayText(const net::Peer& peer, std::uint8_t command, std::string_view wireText,
                   std::string_view receivedPacket, const net::UndeliveredBytes* ifUndelivered);
    // Runs a task on the connection's work thread, after what is queued there (on any work
    // thread for a connection without one): for what a handler on the I/O loop must not wait for.
    void onWorkThread(const std::shared_ptr<net::Connection>& c, std::function<void()> task);
    // Just-command message to one connection, after "Send_JustCommandMessage(<name>) : 전송전".
    void Send_JustCommandMessage(const std::shared_ptr<net::Connection>& c, std::uint8_t command);
    // Packs and queues one packet; nothing is sent to a free connection (false).
    bool queueToConnection(const std::shared_ptr<net::Connection>& c, const protocol::BASE& header,
                           const protocol::Record* record, net::UndeliveredPtr ifUndelivered = {});
    // Packs once and queues the same bytes to every logged-in connection but `except`; false
    // (dropped) when nobody is logged in.
    bool broadcast(const protocol::BASE& header, const protocol::Record* record,
                   const net::Connection* except = nullptr);
    bool broadcastJustCommand(std::uint8_t command);

    // Posts an item without a connection (text ready, or none) to the least-loaded work
    // thread.
    void inject(std::uint8_t command, std::optional<std::string> wireText);

    // The first logged-in, not superseded connection of the user (and address, when given).
    std::shared_ptr<net::Connection> findUser(std::string_view userId,
                                              std::string_view clientAddress = {}) const;
    // The same connection with the generation it had when found, for queuing to that peer only.
    net::Peer findPeer(std::string_view userId) const;
    void setLoggedIn(const std::shared_ptr<net::Connection>& c, std::string userId,
                     std::string clientAddress);
    // Runs the close notification (once); the close event follows on its work thread.
    void closeConnection(const std::shared_ptr<net::Connection>& c);

    void setServerName(std::string_view utf8Name);
    // The name as it goes on the wire (code page, at most 40 bytes). The reference stays valid
    // while the server lives, even after the name changes.
    const std::string& wireServerNameRef() const {
        return *wireName_.load(std::memory_order_acquire);
    }
    std::string wireServerName() const { return wireServerNameRef(); }

    void log(std::string_view line) const { log_(line); }
    // The log function itself, for work that may outlive the server (it uses only the log).
    const LogFn& logFunction() const { return log_; }
    net::NetEngine& engine() { return *engine_; }
    const ServerConfig& config() const { return config_; }

  private:
    net::ListenPolicy policyFor(std::uint16_t port) const;
    // The browser link when `c` is a browser connection, else null.
    BrowserLink* browserFor(const net::Connection& c) const;
    void logReceived(std::string_view packet) const;

    const ServerConfig config_;
    const HandlerTable& handlers_;
    const LogFn log_;
    const HoldLogFn holdLog_;
    MessengerFraming messengerFraming_;
    WebGatewayFraming webFraming_;
    Dispatcher dispatcher_;
    // Every name set so far, kept while the server lives: every packet reads the current one,
    // from every thread, without taking a lock or a reference count.
    std::mutex namesMutex_;
    std::deque<std::string> names_;  // guarded by namesMutex_
    std::atomic<const std::string*> wireName_{nullptr};
    std::unique_ptr<net::NetEngine> engine_;
    std::error_code listenError_;
    std::atomic<BrowserLink*> browser_{nullptr};
};

}  // namespace orvane::server
