/*
 * Runs the network engine. One or more I/O loops, each a single-threaded asio context on its own
 * thread, accept peers, cut their bytes into packets and hand batches of packets to the
 * work-thread pool. Writes queued from any thread are gathered per loop and started there. Accepts
 * and listener changes run on the first loop, which moves each socket to the loop chosen by the
 * connection's slot; onLoop blocks the calling thread until such work is done. A close is posted
 * to the connection's work thread, and release() later resets the object on its loop and runs the
 * notes of undelivered packets on a work thread. A periodic sweep on each loop closes connections
 * that stay unlogged too long, hold a packet stuck half-arrived, or have a peer that stopped
 * reading.
 */
#include "NetEngine.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <iterator>

#include <netinet/in.h>
#include <netinet/tcp.h>

#include "common/net/SocketErrorText.h"

namespace orvane::net {
namespace {

// Size of each loop's single read buffer. A read that fills it completely suggests more is
// waiting, so onReadable reads again before it waits.
constexpr std::size_t kScratchSize = 64 * 1024;
// A connection's buffer for a packet still arriving is given back when it grows past this and
// empties again.
constexpr std::size_t kKeepPartial = 4 * 1024;
// Input of one connection posted to its work thread and not yet handled, above which the
// connection is not read until the work thread catches up.
constexpr std::size_t kMaxQueuedInput = 256 * 1024;

// Four sweeps per timeout bound, clamped to 5 ms..1 s. For example, a 10 s bound gives 2.5 s,
// clamped to 1 s; a 12 ms bound gives 3 ms, raised to 5 ms.
std::chrono::milliseconds sweepPeriod(std::chrono::milliseconds bound) {
    return std::clamp(bound / 4, std::chrono::milliseconds(5), std::chrono::milliseconds(1000));
}

// Turns an IPv4-mapped IPv6 address into plain IPv4. Allow-list entries and accepted peers both
// pass through it, so they compare equal whichever form each came in.
asio::ip::address plainAddress(const asio::ip::address& a) {
    if (a.is_v6() && a.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
    }
    return a;
}

}  // namespace

// One I/O loop: its context and thread, the scratch buffer its reads use, the writes it starts
// next and its sweep of idle and stalled connections. The mutex guards what other threads hand
// it; everything else is the loop thread's own.
struct NetEngine::Loop {
    // The work guard keeps io.run() from returning while the context has nothing queued, so a loop
    // thread does not end as soon as it starts.
    Loop() : sweepTimer(io), scratch(kScratchSize), work(asio::make_work_guard(io)) {}
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    asio::io_context io{1};  // run by one thread; other threads only post to it
    asio::steady_timer sweepTimer;
    std::vector<char> scratch;
    std::mutex writesMutex;
    // Connections whose writes the loop starts next, with the generation each was asked for.
    WantedWrites writesWanted;    // guarded by writesMutex
    bool writesPosted = false;    // guarded by writesMutex: startWantedWrites() is posted
    WantedWrites writesStarting;  // the loop's own
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::thread thread;
};

// Always builds at least one loop, even when ioThreads is zero or negative. The main listener is
// created here but not opened until listen().
NetEngine::NetEngine(EngineOptions options, WorkHandler& handler, LogFn log)
    : options_(options), handler_(handler), log_(std::move(log)), sockets_(*this) {
    for (int i = 0; i < std::max(1, options_.ioThreads); ++i) {
        loops_.push_back(std::make_unique<Loop>());
    }
    pool_ = std::make_unique<CThreadPool>(options.workThreads, handler);
    // The callback copies policy_ as it stands at each accept, so a later listen() or
    // setAllowPeers() affects only later accepts. policy_ is assigned just below, before any
    // listener can be opened.
    listener_ = std::make_unique<CListenSocket>(
        firstLoop().io, [this](asio::ip::tcp::socket s) { onAccepted(std::move(s), policy_); });
    policy_ = std::make_shared<const ListenPolicy>();
    for (auto& loop : loops_) {
        armSweep(*loop);
        // Each thread runs its loop's context until stop(). The sweep timer is armed first, so its
        // wait is already queued when run() starts.
        loop->thread = std::thread([&io = loop->io] { io.run(); });
    }
}

NetEngine::~NetEngine() {
    stop();
}

// A second call does nothing. Each context is stopped and its thread joined before the pool goes,
// so no loop handler runs once the loop threads are joined; handlers still queued are not run by
// them.
void NetEngine::stop() {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    for (auto& loop : loops_) {
        loop->io.stop();
    }
    for (auto& loop : loops_) {
        if (loop->thread.joinable()) {
            loop->thread.join();
        }
    }
    pool_.reset();  // the work threads finish their queued jobs first
}

// Uses loopIndexFor, the same slot-to-loop mapping that decides where a connection's events run.
asio::io_context& NetEngine::ioFor(std::size_t slot) const {
    return loops_[loopIndexFor(slot)]->io;
}

bool NetEngine::onLoopThread(const Loop& loop) const {
    return std::this_thread::get_id() == loop.thread.get_id();
}

bool NetEngine::stoppedLoop(const Loop& loop) const {
    return loop.io.stopped();
}

// Runs f on the first loop and returns its result. When already on that thread, f runs directly,
// because posting and waiting would never finish. When the loop is stopped, f also runs directly,
// because nothing would run the post. Otherwise a packaged task is posted and the caller blocks
// until it has run. That blocking is why the lambdas given here may capture the caller's locals by
// reference.
template <class F>
auto NetEngine::onLoop(F f) -> decltype(f()) {
    Loop& loop = firstLoop();
    if (onLoopThread(loop) || loop.io.stopped()) {
        return f();
    }
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    asio::post(loop.io, [&task] { task(); });
    return result.get();
}

// Replaces the main policy, then opens the main listener. The policy changes and port_ takes the
// listener's reported port even when open fails.
std::error_code NetEngine::listen(std::uint16_t port, ListenPolicy policy) {
    return onLoop([this, port, policy = std::move(policy)]() mutable {
        policy_ = std::make_shared<const ListenPolicy>(std::move(policy));
        std::error_code ec = listener_->open(port);
        port_ = listener_->port();
        return ec;
    });
}

// Connections from before the change are closed whether or not the new listener opened. closeAll
// only requests the closes and does not wait for them.
std::error_code NetEngine::changePort(std::uint16_t port, ListenPolicy policy) {
    std::error_code ec = listen(port, std::move(policy));
    closeAll();
    return ec;
}

// Adds a listener whose policy is fixed for its lifetime; setAllowPeers changes only the main
// policy. `bound` is written even on failure, and only a listener that opened is kept.
std::error_code NetEngine::listenAlso(std::uint16_t port, ListenPolicy policy,
                                      std::uint16_t& bound) {
    return onLoop([this, port, &bound, policy = std::move(policy)]() mutable {
        auto shared = std::make_shared<const ListenPolicy>(std::move(policy));
        auto listener = std::make_unique<CListenSocket>(
            firstLoop().io,
            [this, shared](asio::ip::tcp::socket s) { onAccepted(std::move(s), shared); });
        std::error_code ec = listener->open(port);
        bound = listener->port();
        if (!ec) {
            moreListeners_.emplace_back(std::move(listener), std::move(shared));
        }
        return ec;
    });
}

// Stops accepting on every listener but leaves existing connections open. The extra listeners stay
// in moreListeners_, closed.
void NetEngine::closeListener() {
    onLoop([this] {
        listener_->close();
        port_ = 0;
        for (auto& more : moreListeners_) {
            more.first->close();
        }
    });
}

// Swaps in an edited copy rather than changing the policy in place. Connections and posted accepts
// hold the old policy by shared_ptr and keep reading it unchanged. `peers` is captured by
// reference, which holds because onLoop returns only after the lambda ran.
void NetEngine::setAllowPeers(std::vector<asio::ip::address> peers) {
    onLoop([this, &peers] {
        auto changed = std::make_shared<ListenPolicy>(*policy_);
        changed->allowPeers = std::move(peers);
        policy_ = std::move(changed);
    });
}

std::uint16_t NetEngine::port() const {
    return port_.load();
}

std::size_t NetEngine::unpooledCount() const {
    return unpooledCount_.load();
}

bool NetEngine::peerAllowed(const ListenPolicy& policy, const asio::ip::address& peer) const {
    if (policy.allowPeers.empty()) {
        return true;
    }
    for (const asio::ip::address& a : policy.allowPeers) {
        if (plainAddress(a) == peer) {
            return true;
        }
    }
    return false;
}

// Runs on the first loop for every listener. The checks go in order: the remote address is
// readable, the allow list, then the refusePeer hook, where a non-empty reason refuses. A refused
// socket is closed and no connection object is taken.
void NetEngine::onAccepted(asio::ip::tcp::socket socket,
                           std::shared_ptr<const ListenPolicy> policy) {
    // `policy`: the accepting listener's as it was at the accept.
    assertOnFirstLoop();
    std::error_code ec;
    asio::ip::address peer = plainAddress(socket.remote_endpoint(ec).address());
    if (ec) {
        return;  // the peer is already gone
    }
    std::string peerText = peer.to_string();
    if (!peerAllowed(*policy, peer)) {
        char line[160];
        std::snprintf(line, sizeof line, "Connection from %s refused: address not allowed",
                      peerText.c_str());
        log_(line);
        socket.close(ec);
        return;
    }
    if (policy->refusePeer) {
        if (std::string reason = policy->refusePeer(socket); !reason.empty()) {
            log_("Connection from " + peerText + " refused: " + reason);
            socket.close(ec);
            return;
        }
    }
    if (!policy->acceptedLine.empty()) {
        log_(policy->acceptedLine);
    }
    std::shared_ptr<Connection> c;
    int thread = 0;
    if (policy->pooled) {
        // bind() here is paired with unbind() in releaseOnLoop. Unpooled connections use pick()
        // and unbind nothing.
        thread = pool_->bind();
        c = sockets_.takeFree();
    } else {
        thread = pool_->pick();
        c = std::make_shared<Connection>(*this, Connection::kUnpooled);
        c->state_.store(ConnState::Connected, std::memory_order_release);
        unpooled_.insert(c);
        // unpooledCount() reads this atomic copy rather than the set.
        unpooledCount_ = unpooled_.size();
    }
    // Done before the socket moves, so the work thread, framing and peer address are already set
    // when the target loop binds the connection, or when the failure path below closes it.
    prepareConnection(*c, *policy, thread, peerText);
    Loop& loop = loopOf(*c);
    if (&loop == &firstLoop()) {
        bindConnection(c, std::move(socket), policy);
        return;
    }
    // The socket moves to the connection's loop: its events are waited for there from now on.
    auto protocol = socket.local_endpoint(ec).protocol();
    // An asio socket waits only on the context it was made with. The native handle is therefore
    // released from the first loop's socket and assigned to one made on the target loop.
    asio::ip::tcp::socket moved(loop.io);
    if (!ec) {
        moved.assign(protocol, socket.release(ec), ec);
    }
    if (ec) {
        close(c);  // its work thread releases it as for any peer that went away
        return;
    }
    // bindConnection runs later on the target loop. If closeAll marked the connection closing in
    // between, bindConnection returns early and the moved socket is destroyed with its lambda.
    asio::post(loop.io, [this, c, moved = std::move(moved), policy]() mutable {
        bindConnection(c, std::move(moved), std::move(policy));
    });
}

// A pooled object may still hold its previous peer's fields; this resets them and sets the new
// peer's. The text fields are changed under infoMutex_ because any thread may read them.
void NetEngine::prepareConnection(Connection& c, const ListenPolicy& policy, int thread,
                                  const std::string& peer) {
    c.workThread_.store(thread, std::memory_order_release);
    c.channel_.store(policy.channel, std::memory_order_release);
    c.framing_.store(policy.framing, std::memory_order_release);
    c.closing_.store(false, std::memory_order_release);
    c.superseded_.store(false, std::memory_order_release);
    std::lock_guard lock(c.infoMutex_);
    c.authenticatedUser_.clear();
    c.userId_.clear();
    c.clientAddress_.clear();
    c.peerAddress_ = peer;
}

// Runs on the connection's loop. It configures the socket, moves it into the connection and starts
// the idle clock. For listeners whose peers never log in, that clock restarts at each packet.
// Option errors are ignored, so a failed option leaves the system default. A greeting is queued
// before the first read, so it is the peer's first output.
void NetEngine::bindConnection(const std::shared_ptr<Connection>& c, asio::ip::tcp::socket socket,
                               std::shared_ptr<const ListenPolicy> policy) {
    assertOnLoopOf(*c);
    if (c->closing()) {
        return;  // closed before it got here (the engine is closing everything)
    }
    std::error_code ec;
    socket.set_option(asio::socket_base::send_buffer_size(options_.socketBufferBytes), ec);
    socket.set_option(asio::socket_base::receive_buffer_size(options_.socketBufferBytes), ec);
    setKeepAlive(socket);
    socket.set_option(asio::ip::tcp::no_delay(true), ec);
    // Non-blocking because onReadable drains with read_some until would_block; a blocking last
    // read would hold the whole loop.
    socket.non_blocking(true, ec);
    c->socket_ = std::move(socket);
    c->idleSince_ = std::chrono::steady_clock::now();
    c->idleFromLastPacket_ = !policy->logsIn;
    c->policy_ = std::move(policy);
    const ListenPolicy& p = *c->policy_;
    if (!p.greeting.empty()) {
        c->queue(p.greeting);
        if (!p.greetingLine.empty()) {
            log_(p.greetingLine);
        }
    }
    startRead(c);
}

// Enables keepalive with idle time, interval and probe count from the options. A peer gone without
// closing is then noticed after about idle + interval × probes, for example 60 s + 10 s × 5 = 110
// s.
void NetEngine::setKeepAlive(asio::ip::tcp::socket& socket) const {
    std::error_code ec;
    socket.set_option(asio::socket_base::keep_alive(true), ec);
    // The system's own defaults wait two hours before the first probe.
    using Idle = asio::detail::socket_option::integer<IPPROTO_TCP, TCP_KEEPIDLE>;
    using Interval = asio::detail::socket_option::integer<IPPROTO_TCP, TCP_KEEPINTVL>;
    using Probes = asio::detail::socket_option::integer<IPPROTO_TCP, TCP_KEEPCNT>;
    socket.set_option(Idle(static_cast<int>(options_.keepAliveIdle.count())), ec);
    socket.set_option(Interval(static_cast<int>(options_.keepAliveInterval.count())), ec);
    socket.set_option(Probes(options_.keepAliveProbes), ec);
}

// Waits for readability without reading, so an idle connection holds no read buffer; the loop's
// one scratch buffer serves every read. The captured generation lets onReadable ignore a wake-up
// meant for the object's previous peer.
void NetEngine::startRead(const std::shared_ptr<Connection>& c) {
    c->socket_.async_wait(asio::socket_base::wait_read,
                          [this, c, generation = c->generation_](const std::error_code& e) {
                              onReadable(c, generation, e);
                          });
}

void NetEngine::onReadable(const std::shared_ptr<Connection>& c, std::uint64_t generation,
                           const std::error_code& error) {
    // A wait for an earlier peer, for a closing connection, or a cancelled wait is dropped without
    // re-arming.
    if (generation != c->generation_ || c->closing() || error == asio::error::operation_aborted) {
        return;
    }
    if (error) {
        char line[64];
        std::snprintf(line, sizeof line, "OnReceive ErrorCode : %d",
                      socketErrorCode(error.value()));
        log_(line);
        closeOnLoop(c);
        return;
    }
    std::vector<char>& scratch = loopOf(*c).scratch;
    // Reads until the socket would block, until input waiting for the work thread passes its
    // bound, or until a read comes back shorter than the buffer. Each chunk is framed before the
    // next read because the scratch buffer is reused.
    while (true) {
        std::error_code ec;
        std::size_t n = c->socket_.read_some(asio::buffer(scratch), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            break;
        }
        // A zero-byte read without an error is treated like end of stream.
        if (ec == asio::error::eof || (!ec && n == 0)) {
            closeOnLoop(c);  // the peer has closed; a partial packet is discarded
            return;
        }
        if (ec) {
            log_(socketErrorText(ec));
            closeOnLoop(c);
            return;
        }
        if (!consume(c, std::string_view(scratch.data(), n))) {
            return;
        }
        if (!keepReading(c)) {
            return;  // inputHandled() starts reading again
        }
        if (n < scratch.size()) {
            break;  // drained; the next wait tells when more arrives
        }
    }
    // Reached only after a drained read. Every other exit closed the connection, or left the
    // restart to inputHandled.
    startRead(c);
}

// Pauses reading once more than kMaxQueuedInput bytes wait for the work thread. The flag is set
// before the recheck because inputHandled may have lowered the count in between without seeing a
// flag. exchange(false) lets only one of the two sides resume reading.
bool NetEngine::keepReading(const std::shared_ptr<Connection>& c) {
    if (c->queuedIn_.load(std::memory_order_acquire) <= kMaxQueuedInput) {
        return true;
    }
    c->readPaused_.store(true, std::memory_order_release);
    // The work thread may have caught up in between: then whoever clears the flag goes on.
    if (c->queuedIn_.load(std::memory_order_acquire) <= kMaxQueuedInput &&
        c->readPaused_.exchange(false)) {
        return true;
    }
    return false;
}

// Lowers the waiting count by a handled batch's bytes. When that reaches the bound or below while
// reading is paused, whichever side wins the exchange posts a restart. The restart checks the
// generation, so it never reaches the object's next peer. For example, 300 KiB waiting minus 100
// KiB handled leaves 200 KiB, at most 256 KiB, so reading resumes.
void NetEngine::inputHandled(const std::shared_ptr<Connection>& c, std::size_t n) {
    std::size_t left = c->queuedIn_.fetch_sub(n, std::memory_order_acq_rel) - n;
    if (left <= kMaxQueuedInput && c->readPaused_.load(std::memory_order_acquire) &&
        c->readPaused_.exchange(false)) {
        asio::post(loopOf(*c).io, [this, c, generation = c->publicGeneration_.load()] {
            if (generation == c->generation_ && !c->closing()) {
                startRead(c);
            }
        });
    }
}

// Frames new bytes straight from the scratch buffer when nothing is pending; otherwise they are
// first appended to partial_. All complete packets of one read go to the work thread as a single
// batch with the current generation. An unfinished tail stays in partial_ with a time the sweep
// uses for its stall limit. Returns false when a header was refused, and the connection is then
// closing.
bool NetEngine::consume(const std::shared_ptr<Connection>& c, std::string_view data) {
    assertOnLoopOf(*c);
    const ListenPolicy& policy = *c->policy_;
    std::string batch;
    std::size_t oversized = 0;
    bool ok = true;
    if (policy.aroundRead) {
        policy.aroundRead(true);
    }
    if (c->partial_.empty()) {
        ok = frame(c, data, batch, oversized);
        if (ok && !data.empty()) {
            // frame() advanced `data` past every complete packet, so only the unfinished tail is
            // kept.
            c->partial_.assign(data);
            c->partialSince_ = std::chrono::steady_clock::now();
        }
    } else {
        c->partial_.append(data);
        std::string_view rest = c->partial_;
        ok = frame(c, rest, batch, oversized);
        if (ok) {
            // Bytes framed from partial_ in this call. For example, 10 pending plus 30 read, with
            // one 25-byte packet framed, gives rest 15 and used 25.
            std::size_t used = c->partial_.size() - rest.size();
            if (rest.empty()) {
                if (c->partial_.capacity() > kKeepPartial) {
                    std::string().swap(c->partial_);
                } else {
                    c->partial_.clear();
                }
            } else if (used > 0) {
                c->partial_.erase(0, used);
                // The stall clock restarts only when a packet completed. Bytes that merely extend
                // an unfinished packet do not reset it.
                c->partialSince_ = std::chrono::steady_clock::now();
            }
        }
    }
    if (policy.aroundRead) {
        policy.aroundRead(false);  // before the packets reach their work thread
    }
    if (!batch.empty()) {
        // Counted before posting, so the work side's subtraction in inputHandled never runs ahead
        // of this addition.
        c->queuedIn_.fetch_add(batch.size(), std::memory_order_acq_rel);
        pool_->thread(c->workThread()).postPackets(c, c->generation_, std::move(batch));
    }
    if (!ok) {
        // Only now: the close event must follow the packets framed before the refused header.
        refuseOversized(c, oversized);
    }
    return ok;
}

// Cuts complete packets off the front of `bytes`, advancing it, until only an incomplete packet or
// nothing remains. handleOnLoop may take a packet on the loop itself, but only while none of this
// connection's input waits: no batch yet from this read and nothing queued. That keeps packets in
// order. Once one packet enters the batch, the rest of this read follow it.
bool NetEngine::frame(const std::shared_ptr<Connection>& c, std::string_view& bytes,
                      std::string& batch, std::size_t& oversized) {
    const Framing& framing = c->framing();
    const ListenPolicy& policy = *c->policy_;
    while (!bytes.empty()) {
        FrameCheck f = framing.check(bytes, options_.maxBody);
        if (f.status == FrameStatus::NeedMore) {
            return true;
        }
        if (f.status == FrameStatus::TooLarge) {
            oversized = f.size;
            return false;
        }
        std::string_view packet = bytes.substr(0, f.size);
        if (policy.onPacketRead) {
            policy.onPacketRead(packet);
        }
        if (batch.empty() && policy.handleOnLoop &&
            c->queuedIn_.load(std::memory_order_acquire) == 0 && policy.handleOnLoop(c, packet)) {
            bytes.remove_prefix(f.size);
            if (c->idleFromLastPacket_) {
                c->idleSince_ = std::chrono::steady_clock::now();
            }
            continue;
        }
        if (batch.empty()) {
            batch = pool_->thread(c->workThread()).takeBuffer();
        }
        batch.append(packet);
        bytes.remove_prefix(f.size);
        if (c->idleFromLastPacket_) {
            c->idleSince_ = std::chrono::steady_clock::now();
        }
    }
    return true;
}

// Adds one connection to its loop's list and posts startWantedWrites only if no run is posted yet.
// Many queues between two runs thus cost one post.
void NetEngine::wantWrite(std::shared_ptr<Connection> c, std::uint64_t generation) {
    Loop& loop = loopOf(*c);
    bool post = false;
    {
        std::lock_guard lock(loop.writesMutex);
        loop.writesWanted.emplace_back(std::move(c), generation);
        post = !loop.writesPosted;
        loop.writesPosted = true;
    }
    if (post) {
        asio::post(loop.io, [this, &loop] { startWantedWrites(loop); });
    }
}

// Groups the caller's collected writes by loop and hands each loop its share in one step. `wanted`
// is left empty either way.
void NetEngine::wantWrites(WantedWrites& wanted) {
    if (loops_.size() == 1) {
        handOver(firstLoop(), wanted);
        return;
    }
    std::vector<WantedWrites> perLoop(loops_.size());
    for (auto& w : wanted) {
        perLoop[w.first->loop_].push_back(std::move(w));
    }
    wanted.clear();
    for (std::size_t i = 0; i < loops_.size(); ++i) {
        handOver(*loops_[i], perLoop[i]);
    }
}

// When the loop's list is empty, the vectors are swapped, so nothing is copied and the caller gets
// the loop's emptied vector with its capacity. Otherwise the entries are moved over.
void NetEngine::handOver(Loop& loop, WantedWrites& wanted) {
    if (wanted.empty()) {
        return;
    }
    bool post = false;
    {
        std::lock_guard lock(loop.writesMutex);
        if (loop.writesWanted.empty()) {
            loop.writesWanted.swap(wanted);
        } else {
            std::move(wanted.begin(), wanted.end(), std::back_inserter(loop.writesWanted));
        }
        post = !loop.writesPosted;
        loop.writesPosted = true;
    }
    wanted.clear();
    if (post) {
        asio::post(loop.io, [this, &loop] { startWantedWrites(loop); });
    }
}

// Takes the whole list and clears writesPosted in one locked step, so a request arriving during
// this run posts a new run rather than being missed. The writes start outside the lock, each with
// the generation it was asked for.
void NetEngine::startWantedWrites(Loop& loop) {
    assert(onLoopThread(loop) || loop.io.stopped());
    {
        std::lock_guard lock(loop.writesMutex);
        loop.writesStarting.swap(loop.writesWanted);
        loop.writesPosted = false;
    }
    for (auto& [c, generation] : loop.writesStarting) {
        c->startWrite(generation);
    }
    loop.writesStarting.clear();
    // A list grown past 4096 entries by one large burst is freed rather than kept at its peak.
    if (loop.writesStarting.capacity() > 4096) {
        WantedWrites().swap(loop.writesStarting);
    }
}

void NetEngine::refuseOversized(const std::shared_ptr<Connection>& c, std::size_t announced) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "Packet body of %zu bytes refused (limit %zu): connection closed", announced,
                  options_.maxBody);
    log_(line);
    closeOnLoop(c);
}

// Callable from any thread. On the connection's own loop it closes at once. Otherwise it posts,
// carrying the generation seen now.
void NetEngine::close(const std::shared_ptr<Connection>& c) {
    Loop& loop = loopOf(*c);
    if (onLoopThread(loop)) {
        closeOnLoop(c);
        return;
    }
    // A request that arrives after the object went to another peer is not for that peer.
    asio::post(loop.io, [this, c, generation = c->generation()] {
        if (generation == c->generation_) {
            closeOnLoop(c);
        }
    });
}

// Marks the connection closing only once; a free object, or a second call, returns at once. It
// drops any half-arrived packet and posts the close to the work thread after the packets already
// posted there. The socket is not closed here.
void NetEngine::closeOnLoop(const std::shared_ptr<Connection>& c) {
    assertOnLoopOf(*c);
    if (c->state() == ConnState::Free || c->closing_.exchange(true)) {
        return;
    }
    std::string().swap(c->partial_);
    pool_->thread(c->workThread()).postClose(c, c->generation_);
}

// Gathers every object that is not free, unpooled or pooled, and requests each close on its own
// loop. It does not wait for the closes.
void NetEngine::closeAll() {
    onLoop([this] {
        std::vector<std::shared_ptr<Connection>> open(unpooled_.begin(), unpooled_.end());
        sockets_.forEach([&open](const std::shared_ptr<Connection>& c) {
            if (c->state() != ConnState::Free) {
                open.push_back(c);
            }
        });
        for (const auto& c : open) {
            close(c);  // on its own loop
        }
    });
}

// Stops accepting, requests every close, then checks every 10 ms on the first loop until all
// pooled objects are free and no unpooled one is left, or until `bound` passes.
bool NetEngine::closeAllAndWait(std::chrono::milliseconds bound) {
    if (stopped_) {
        return false;  // nothing would release them any more
    }
    closeListener();
    closeAll();
    auto until = std::chrono::steady_clock::now() + bound;
    while (true) {
        bool released = onLoop([this] {
            return unpooled_.empty() && sockets_.countInState(ConnState::Free) == sockets_.size();
        });
        if (released) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Always posted, even from the loop's own thread, so the release runs after what the loop already
// has queued.
void NetEngine::release(const std::shared_ptr<Connection>& c) {
    asio::post(loopOf(*c).io, [this, c] { releaseOnLoop(c); });
}

// A free object returns at once, so each peer is released once. Undelivered notes are taken before
// the reset. The object then goes back to the socket manager, with its work thread unbound, or
// leaves unpooled_. The notes run on a work thread the pool picks, not on the loop.
void NetEngine::releaseOnLoop(const std::shared_ptr<Connection>& c) {
    assertOnLoopOf(*c);
    if (c->state() == ConnState::Free) {
        return;
    }
    int thread = c->workThread();
    c->workThread_.store(-1, std::memory_order_release);
    std::vector<UndeliveredPtr> undelivered = c->takeUndelivered();
    if (c->slot() == Connection::kUnpooled) {
        c->resetForReuse();
        unpooled_.erase(c);
        unpooledCount_ = unpooled_.size();
    } else {
        sockets_.release(c);
        pool_->unbind(thread);
    }
    if (!undelivered.empty()) {
        pool_->thread(pool_->pick()).postTask([notes = std::move(undelivered)] {
            for (const UndeliveredPtr& note : notes) {
                note->run();
            }
        });
    }
}

// The period follows the packet timeout, or the login timeout when that is set and shorter. A wait
// ending in error, such as a cancel, is not re-armed.
void NetEngine::armSweep(Loop& loop) {
    auto bound = options_.packetTimeout;
    if (options_.loginTimeout.count() > 0) {
        bound = std::min(bound, options_.loginTimeout);
    }
    loop.sweepTimer.expires_after(sweepPeriod(bound));
    loop.sweepTimer.async_wait([this, &loop](const std::error_code& e) {
        if (!e) {
            sweep(loop);
            armSweep(loop);
        }
    });
}

// Each loop sweeps its own connections: their reading and writing state is its own.
void NetEngine::sweep(Loop& loop) {
    // Files each live connection of this loop under at most one case, checked in order: unlogged
    // past the login timeout, reading paused, a partial packet older than the packet timeout, or
    // an in-flight write without progress for that long. Unpooled connections are checked only by
    // the first loop. Closes happen after the scan.
    auto now = std::chrono::steady_clock::now();
    auto bound = options_.packetTimeout;
    std::vector<std::shared_ptr<Connection>> stalledIn;
    std::vector<std::shared_ptr<Connection>> stalledOut;
    std::vector<std::shared_ptr<Connection>> idle;
    auto check = [&](const std::shared_ptr<Connection>& c) {
        if (&loopOf(*c) != &loop || c->policy_ == nullptr || c->state() == ConnState::Free ||
            c->closing()) {
            return;  // another loop's, or not yet bound to its peer
        }
        if (c->state() == ConnState::Connected && options_.loginTimeout.count() > 0 &&
            now - c->idleSince_ > options_.loginTimeout) {
            idle.push_back(c);
        } else if (c->readPaused_.load(std::memory_order_acquire)) {
            c->partialSince_ = now;  // not read while its work thread catches up
        } else if (!c->partial_.empty() && now - c->partialSince_ > bound) {
            stalledIn.push_back(c);
        } else if (c->writeInFlight_ && now - c->lastWriteProgress_ > bound) {
            stalledOut.push_back(c);
        }
    };
    sockets_.forEach(check);
    if (&loop == &firstLoop()) {
        for (const auto& c : unpooled_) {
            check(c);
        }
    }
    char line[160];
    for (const auto& c : stalledIn) {
        log_(socketErrorText(10035));
        std::snprintf(line, sizeof line,
                      "Packet incomplete after %lld ms (%zu bytes): discarded, connection closed",
                      static_cast<long long>(bound.count()), c->partial_.size());
        log_(line);
        closeOnLoop(c);
    }
    for (const auto& c : idle) {
        closeIdle(c, now);
    }
    for (const auto& c : stalledOut) {
        log_(socketErrorText(10035));
        std::snprintf(line, sizeof line,
                      "Peer stopped reading for %lld ms (%zu bytes pending): connection closed",
                      static_cast<long long>(bound.count()), c->pendingOutput());
        log_(line);
        closeOnLoop(c);
    }
}

// Both messages use loginTimeout as the limit. The clock ran since the last packet on listeners
// whose peers never log in, and since the accept otherwise.
void NetEngine::closeIdle(const std::shared_ptr<Connection>& c,
                          std::chrono::steady_clock::time_point now) {
    auto idleFor = std::chrono::duration_cast<std::chrono::milliseconds>(now - c->idleSince_);
    char line[200];
    std::snprintf(line, sizeof line,
                  c->idleFromLastPacket_
                      ? "Connection from %s idle for %lld ms (limit %lld ms): closed"
                      : "Connection from %s not logged in after %lld ms (limit %lld ms): closed",
                  c->peerAddress().c_str(), static_cast<long long>(idleFor.count()),
                  static_cast<long long>(options_.loginTimeout.count()));
    log_(line);
    closeOnLoop(c);
}

void NetEngine::socketError(const std::shared_ptr<Connection>& c, const std::error_code& error) {
    log_(socketErrorText(error));
    close(c);
}

// Goes through close() rather than closeOnLoop() because the thread that queued may be any thread.
void NetEngine::outputOverflow(const std::shared_ptr<Connection>& c) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "Output for a peer passed %zu bytes (it stopped reading): connection closed",
                  options_.maxPendingOutput);
    log_(line);
    close(c);
}

}  // namespace orvane::net
