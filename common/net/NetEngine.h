#pragma once
// The network engine shared by the servers. Design:
//
// - One I/O loop thread accepts, reads and writes. A readable connection is read with as many
//   bytes as are waiting into a loop-owned scratch buffer; every complete packet found there
//   goes, in one batch per read, to the connection's work thread. Only the bytes of a packet
//   still arriving are kept on the connection, so an idle connection holds no buffer.
// - N work threads (CThreadPool), each with its own queue. A pooled connection is bound for its
//   whole life to the least-loaded one, so its packets are handled one at a time and in order.
// - Sending: any thread queues packed bytes on a connection (Connection::queue); the I/O loop
//   writes each connection's queue in order with gather writes. A broadcast packs once and
//   queues the same shared buffer on every receiver.
// - Bounds: a packet not complete within packetTimeout is discarded and its connection closed;
//   a body above maxBody closes the connection before anything is allocated for it; output
//   that stalls past packetTimeout or exceeds maxPendingOutput closes the connection.
// - Closing: the close notification fires once (any thread may ask for it); it posts the close
//   event to the work thread after the connection's last packet. The handler releases the
//   connection, and the I/O loop then closes the socket and frees the object for reuse.
//
// Public methods are safe from any thread unless they say otherwise; listen() and
// changePort() wait for the I/O loop and must not be called on it.

#include <asio.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "common/net/CListenSocket.h"
#include "common/net/CSocketManager.h"
#include "common/net/CThreadPool.h"
#include "common/net/Connection.h"
#include "common/net/Framing.h"
#include "common/net/WorkHandler.h"

namespace orvane::net {

struct EngineOptions {
    int workThreads = 1;
    std::chrono::milliseconds packetTimeout{30000};
    std::size_t maxBody = 4 * 1024 * 1024;
    std::size_t maxPendingOutput = 16 * 1024 * 1024;
    int socketBufferBytes = 40960;
};

// How connections accepted on a listener are served.
struct ListenPolicy {
    const Framing* framing = nullptr;  // borrowed; outlives the engine
    int channel = 0;                   // tag copied onto each connection
    // Pooled: taken from the socket manager and bound to the least-loaded work thread.
    // Otherwise a connection of its own on the thread chosen by pick.
    bool pooled = true;
    std::string greeting;                       // bytes sent right after accept
    std::vector<asio::ip::address> allowPeers;  // empty: every peer
    std::string acceptedLine;                   // logged at accept when not empty
    std::string greetingLine;                   // logged after the greeting when not empty
    // Called on the I/O loop for every complete packet (for log lines).
    std::function<void(std::string_view packet)> onPacketRead;
};

class NetEngine {
  public:
    using LogFn = std::function<void(std::string_view)>;

    // Starts the work threads and the I/O loop.
    NetEngine(EngineOptions options, WorkHandler& handler, LogFn log);
    ~NetEngine();
    NetEngine(const NetEngine&) = delete;
    NetEngine& operator=(const NetEngine&) = delete;

    // Stops the I/O loop and the work threads (after their queued jobs). Idempotent.
    void stop();

    // Replaces the listener. The error of the failing step, if any (then none is open).
    std::error_code listen(std::uint16_t port, ListenPolicy policy);
    // Replaces the listener and closes every existing connection.
    std::error_code changePort(std::uint16_t port, ListenPolicy policy);
    void closeListener();
    std::uint16_t port() const;

    // The close notification: fires once per connection.
    void close(const std::shared_ptr<Connection>& c);
    void closeAll();
    // Returns a closed connection's object to the pool (socket closed, state free).
    void release(const std::shared_ptr<Connection>& c);

    CSocketManager& sockets() { return sockets_; }
    CThreadPool& pool() { return *pool_; }
    const EngineOptions& options() const { return options_; }
    asio::io_context& io() { return io_; }
    void log(std::string_view line) const { log_(line); }

    // Unpooled connections currently open.
    std::size_t unpooledCount() const;

    // Called by a work thread after handling n posted bytes of the connection: resumes reading
    // a connection paused because too much of its input was waiting.
    void inputHandled(const std::shared_ptr<Connection>& c, std::size_t n);

  private:
    friend class Connection;

    template <class F>
    auto onLoop(F f) -> decltype(f());
    bool onLoopThread() const { return std::this_thread::get_id() == loopThread_.get_id(); }

    void onAccepted(asio::ip::tcp::socket socket);
    bool peerAllowed(const asio::ip::address& peer) const;
    void bindConnection(Connection& c, asio::ip::tcp::socket socket, int thread,
                        const std::string& peer);
    void startRead(const std::shared_ptr<Connection>& c);
    // False when reading paused for the connection's backlog of posted input.
    bool keepReading(const std::shared_ptr<Connection>& c);
    void onReadable(const std::shared_ptr<Connection>& c, std::uint64_t generation,
                    const std::error_code& error);
    bool consume(const std::shared_ptr<Connection>& c, std::string_view data);
    bool frame(const std::shared_ptr<Connection>& c, std::string_view& bytes, std::string& batch);
    void closeOnLoop(const std::shared_ptr<Connection>& c);
    void releaseOnLoop(const std::shared_ptr<Connection>& c);
    void sweep();
    void armSweep();

    // Called by connections (any thread).
    void socketError(const std::shared_ptr<Connection>& c, const std::error_code& error);
    void outputOverflow(const std::shared_ptr<Connection>& c);

    const EngineOptions options_;
    WorkHandler& handler_;
    const LogFn log_;

    asio::io_context io_;
    CSocketManager sockets_;
    std::unique_ptr<CThreadPool> pool_;
    CListenSocket listener_;  // I/O loop only
    ListenPolicy policy_;     // I/O loop only
    asio::steady_timer sweepTimer_;
    std::set<std::shared_ptr<Connection>> unpooled_;  // I/O loop only
    std::vector<char> scratch_;                       // I/O loop only
    std::atomic<std::uint16_t> port_{0};
    std::atomic<std::size_t> unpooledCount_{0};
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::thread loopThread_;
    bool stopped_ = false;
};

}  // namespace orvane::net
