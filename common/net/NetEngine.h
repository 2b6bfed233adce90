#pragma once
// The network engine shared by the servers. Design:
//
// - I/O loops (EngineOptions::ioThreads, each a thread with its own Asio context) read and
//   write. A connection belongs to one loop for its whole life: pooled objects are spread over
//   the loops by their slot in the pool, unpooled ones stay on the first loop, which also
//   accepts. Everything of a connection's socket, the bytes it is reading and the batch it is
//   writing happens on its loop, so one connection's order needs no lock; two connections on
//   different loops are served at once. A readable connection is read with as many bytes as
//   are waiting into its loop's scratch buffer; every complete packet found there goes, in one
//   batch per read, to the connection's work thread, unless the listener's handleOnLoop takes
//   it right there (only while nothing of that connection waits for its work thread, so its
//   order holds). Only the bytes of a packet still arriving are kept on the connection, so an
//   idle connection holds no buffer.
// - N work threads (CThreadPool), each with its own queue. A pooled connection is bound for its
//   whole life to the least-loaded one, so its packets are handled one at a time and in order.
// - Sending: any thread queues packed bytes on a connection (Connection::queue); the
//   connection's loop writes its queue in order with gather writes, each loop starting the
//   writes of every connection of its own that got output since its last round in one handler.
//   The socket takes them at once; only a full socket is waited on. A broadcast packs once and
//   queues the same shared buffer on every receiver.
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
// changePort() wait for the first loop and must not be called on it.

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
    // I/O loops (at least one). More let a busy server read and write on several processors.
    int ioThreads = 1;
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
    // Called on the accepting loop for a peer that allowPeers lets in: the reason to refuse it
    // (the connection is then closed and the reason logged), or empty to serve it.
    std::function<std::string(const asio::ip::tcp::socket&)> refusePeer;
    std::string acceptedLine;  // logged at accept when not empty
    std::string greetingLine;  // logged after the greeting when not empty
    // Called on the connection's I/O loop for every complete packet (for log lines). The hooks
    // below run on every loop at once: they must be safe from several threads.
    std::function<void(std::string_view packet)> onPacketRead;
    // Called on the I/O loop with true before the packets of one read are framed and handled
    // there, and with false once they are, before any of them goes to a work thread: the log can
    // then take the lines written in between in one go, and what the handlers kept for the
    // read's packets is let go.
    std::function<void(bool starting)> aroundRead;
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
    // Opens a further listener beside the main one, for another protocol on the same engine:
    // its connections share the pool, the work threads and the user look-ups. Stays open until
    // closeListener() or the engine stops. The port bound (port 0: a free one), or the error.
    std::error_code listenAlso(std::uint16_t port, ListenPolicy policy, std::uint16_t& bound);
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
    std::size_t loopCount() const { return loops_.size(); }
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
    struct Loop;

    // The loop a connection object belongs to for its whole life.
    std::size_t loopIndexFor(std::size_t slot) const {
        return slot == Connection::kUnpooled ? 0 : slot % loops_.size();
    }
    Loop& loopOf(const Connection& c) const { return *loops_[c.loop_]; }
    Loop& firstLoop() const { return *loops_.front(); }
    asio::io_context& ioFor(std::size_t slot) const;
    bool onLoopThread(const Loop& loop) const;
    bool stoppedLoop(const Loop& loop) const;
    // Debug builds: what only a connection's loop may touch is touched there (or after the
    // loops stopped); the first loop's own state only on it.
    void assertOnLoopOf([[maybe_unused]] const Connection& c) const {
        assert(onLoopThread(loopOf(c)) || stoppedLoop(loopOf(c)));
    }
    void assertOnFirstLoop() const {
        assert(onLoopThread(firstLoop()) || stoppedLoop(firstLoop()));
    }
    template <class F>
    auto onLoop(F f) -> decltype(f());

    void onAccepted(asio::ip::tcp::socket socket, std::shared_ptr<const ListenPolicy> policy);
    bool peerAllowed(const ListenPolicy& policy, const asio::ip::address& peer) const;
    // The parts of a new peer's state others may read at once (any thread; atomics and
    // guarded fields), set before the connection is handed to its loop.
    void prepareConnection(Connection& c, const ListenPolicy& policy, int thread,
                           const std::string& peer);
    // On the connection's loop: takes over the socket, sends the greeting, starts reading.
    void bindConnection(const std::shared_ptr<Connection>& c, asio::ip::tcp::socket socket,
                        std::shared_ptr<const ListenPolicy> policy);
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
    void sweep(Loop& loop);
    void armSweep(Loop& loop);

    // Called by connections (any thread): the connection has output and no write scheduled.
    // Its loop starts the writes of every connection asked for so far in one handler, so a
    // broadcast to thousands costs one wake-up of each loop rather than one each.
    void wantWrite(std::shared_ptr<Connection> c, std::uint64_t generation);
    void handOver(Loop& loop, WantedWrites& wanted);
    void startWantedWrites(Loop& loop);
    // Called by connections (any thread).
    void socketError(const std::shared_ptr<Connection>& c, const std::error_code& error);
    void outputOverflow(const std::shared_ptr<Connection>& c);

    const EngineOptions options_;
    WorkHandler& handler_;
    const LogFn log_;

    std::vector<std::unique_ptr<Loop>> loops_;  // fixed once the constructor returns
    CSocketManager sockets_;
    std::unique_ptr<CThreadPool> pool_;
    // The first loop's own: the listener, its policy (replaced whole, shared with the
    // connections accepted under it) and the unpooled connections.
    std::unique_ptr<CListenSocket> listener_;
    std::shared_ptr<const ListenPolicy> policy_;
    std::set<std::shared_ptr<Connection>> unpooled_;
    // The further listeners (listenAlso), each with its policy.
    std::vector<std::pair<std::unique_ptr<CListenSocket>, std::shared_ptr<const ListenPolicy>>>
        moreListeners_;
    std::atomic<std::uint16_t> port_{0};
    std::atomic<std::size_t> unpooledCount_{0};
    bool stopped_ = false;
};

}  // namespace orvane::net
