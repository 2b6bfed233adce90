#pragma once
// The network engine shared by the servers. Design:
//
// - One I/O loop thread accepts, reads and writes. A readable connection is read with as many
//   bytes as are waiting into a loop-owned scratch buffer; every complete packet found there
//   goes, in one batch per read, to the connection's work thread, unless the listener's
//   handleOnLoop takes it right there (only while nothing of that connection waits for its
//   work thread, so its order holds). Only the bytes of a packet still arriving are kept on the
//   connection, so an idle connection holds no buffer.
// - N work threads (CThreadPool), each with its own queue. A pooled connection is bound for its
//   whole life to the least-loaded one, so its packets are handled one at a time and in order.
// - Sending: any thread queues packed bytes on a connection (Connection::queue); the I/O loop
//   writes each connection's queue in order with gather writes, starting the writes of every
//   connection that got output since its last round in one handler. A broadcast packs once
//   and queues the same shared buffer on every receiver.
// - Bounds: a packet not complete within packetTimeout is discarded and its connection closed;
//   a body above maxBody closes the connection before anything is allocated for it; output
//   that stalls past packetTimeout or exceeds maxPendingOutput closes the connection.
// - Closing: the close notification fires once (any thread may ask for it); it posts the close
//   event to the work thread after the connection's last packet, every packet framed before
//   it included. The handler releases the connection, and the I/O loop then closes the socket
//   and frees the object for reuse. Every job and every close request carries the generation
//   of the connection it was made for and is dropped when the object serves another peer by
//   then. Packets queued with a note that never reached the socket have their notes run on a
//   work thread after the release.
// - Idle peers: a connection that has not logged in within loginTimeout (counted from its
//   last packet on listeners whose connections never log in) is closed; TCP keep-alive with
//   short intervals finds logged-in peers that went away.
//
// Public methods are safe from any thread unless they say otherwise; listen() and
// changePort() wait for the I/O loop and must not be called on it.

#include <asio.hpp>
#include <cassert>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
    // A connection still not logged in (ConnState::Connected) this long after its accept, or
    // on a listener whose connections never log in after its last packet, is closed. 0 (the
    // default): never, for protocols without a login such as the hosting channel.
    std::chrono::milliseconds loginTimeout{0};
    // TCP keep-alive: idle time before the first probe, time between probes, and probes
    // without answer after which the peer counts as gone.
    std::chrono::seconds keepAliveIdle{60};
    std::chrono::seconds keepAliveInterval{10};
    int keepAliveProbes = 5;
};

// How connections accepted on a listener are served.
struct ListenPolicy {
    const Framing* framing = nullptr;  // borrowed; outlives the engine
    int channel = 0;                   // tag copied onto each connection
    // Pooled: taken from the socket manager and bound to the least-loaded work thread.
    // Otherwise a connection of its own on the thread chosen by pick.
    bool pooled = true;
    // False when connections on it never log in: then the login bound counts from the last
    // packet, so a connection is closed only when idle that long.
    bool logsIn = true;
    std::string greeting;                       // bytes sent right after accept
    std::vector<asio::ip::address> allowPeers;  // empty: every peer
    std::string acceptedLine;                   // logged at accept when not empty
    std::string greetingLine;                   // logged after the greeting when not empty
    // Called on the I/O loop for every complete packet (for log lines).
    std::function<void(std::string_view packet)> onPacketRead;
    // Called on the I/O loop with true before the packets of one read are framed and handled
    // there, and with false before any of them goes to a work thread: the log can then take the
    // lines written in between in one go.
    std::function<void(bool starting)> holdLogLines;
    // Called on the I/O loop for a complete packet of a connection that has nothing waiting for
    // its work thread, so that handling it right there keeps the connection's order. True when
    // it handled the packet, which then never reaches the work thread; false, having done
    // nothing, to have it posted as usual. Must not wait for anything.
    std::function<bool(const std::shared_ptr<Connection>&, std::string_view packet)> handleOnLoop;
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
    // Replaces the listener's list of accepted peers (empty: every peer) for connections
    // accepted from now on; open connections stay.
    void setAllowPeers(std::vector<asio::ip::address> peers);

    // The close notification: fires once per connection (and only for the peer the object
    // served when it was asked).
    void close(const std::shared_ptr<Connection>& c);
    void closeAll();
    // Closes the listener and every connection and waits, at most `bound`, until every close
    // event has been handled and every connection released. Not on the I/O loop or a work
    // thread. True when all were released in time.
    bool closeAllAndWait(std::chrono::milliseconds bound);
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

    // Hands the writes a caller collected while queuing to many connections to the loop at once
    // (see Connection::queueShared); leaves `wanted` empty.
    void wantWrites(WantedWrites& wanted);

  private:
    friend class Connection;

    template <class F>
    auto onLoop(F f) -> decltype(f());
    bool onLoopThread() const { return std::this_thread::get_id() == loopThread_.get_id(); }
    // Debug builds: what only the I/O loop may touch is touched there (or after it stopped).
    void assertOnLoop() const { assert(onLoopThread() || io_.stopped()); }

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
    // Moves the complete packets at the start of `bytes` into the batch; false when a header
    // announces a body above the limit (its size in `oversized`; the packets before it stay
    // in the batch).
    bool frame(const std::shared_ptr<Connection>& c, std::string_view& bytes, std::string& batch,
               std::size_t& oversized);
    void refuseOversized(const std::shared_ptr<Connection>& c, std::size_t announced);
    void setKeepAlive(asio::ip::tcp::socket& socket) const;
    void closeOnLoop(const std::shared_ptr<Connection>& c);
    void closeIdle(const std::shared_ptr<Connection>& c, std::chrono::steady_clock::time_point now);
    void releaseOnLoop(const std::shared_ptr<Connection>& c);
    void sweep();
    void armSweep();

    // Called by connections (any thread): the connection has output and no write scheduled.
    // The I/O loop starts the writes of every connection asked for so far in one handler, so
    // a broadcast to thousands costs one wake-up of the loop rather than one each.
    void wantWrite(std::shared_ptr<Connection> c, std::uint64_t generation);
    void startWantedWrites();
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
    std::mutex writesMutex_;
    // Connections whose writes the loop starts next, with the generation each was asked for.
    WantedWrites writesWanted_;    // guarded by writesMutex_
    bool writesPosted_ = false;    // guarded by writesMutex_: startWantedWrites() is posted
    WantedWrites writesStarting_;  // I/O loop only
    std::atomic<std::uint16_t> port_{0};
    std::atomic<std::size_t> unpooledCount_{0};
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::thread loopThread_;
    bool stopped_ = false;
};

}  // namespace orvane::net
