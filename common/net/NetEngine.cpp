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

constexpr std::size_t kScratchSize = 64 * 1024;
// A connection's buffer for a packet still arriving is given back when it grows past this and
// empties again.
constexpr std::size_t kKeepPartial = 4 * 1024;
// Input of one connection posted to its work thread and not yet handled, above which the
// connection is not read until the work thread catches up.
constexpr std::size_t kMaxQueuedInput = 256 * 1024;

std::chrono::milliseconds sweepPeriod(std::chrono::milliseconds bound) {
    return std::clamp(bound / 4, std::chrono::milliseconds(5), std::chrono::milliseconds(1000));
}

asio::ip::address plainAddress(const asio::ip::address& a) {
    if (a.is_v6() && a.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
    }
    return a;
}

}  // namespace

NetEngine::NetEngine(EngineOptions options, WorkHandler& handler, LogFn log)
    : options_(options),
      handler_(handler),
      log_(std::move(log)),
      sockets_(*this),
      pool_(std::make_unique<CThreadPool>(options.workThreads, handler)),
      listener_(io_, [this](asio::ip::tcp::socket s) { onAccepted(std::move(s)); }),
      sweepTimer_(io_),
      scratch_(kScratchSize),
      work_(asio::make_work_guard(io_)) {
    armSweep();
    loopThread_ = std::thread([this] { io_.run(); });
}

NetEngine::~NetEngine() {
    stop();
}

void NetEngine::stop() {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    io_.stop();
    if (loopThread_.joinable()) {
        loopThread_.join();
    }
    pool_.reset();  // the work threads finish their queued jobs first
}

template <class F>
auto NetEngine::onLoop(F f) -> decltype(f()) {
    if (onLoopThread() || io_.stopped()) {
        return f();
    }
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    asio::post(io_, [&task] { task(); });
    return result.get();
}

std::error_code NetEngine::listen(std::uint16_t port, ListenPolicy policy) {
    return onLoop([this, port, policy = std::move(policy)]() mutable {
        policy_ = std::move(policy);
        std::error_code ec = listener_.open(port);
        port_ = listener_.port();
        return ec;
    });
}

std::error_code NetEngine::changePort(std::uint16_t port, ListenPolicy policy) {
    std::error_code ec = listen(port, std::move(policy));
    closeAll();
    return ec;
}

void NetEngine::closeListener() {
    onLoop([this] {
        listener_.close();
        port_ = 0;
    });
}

void NetEngine::setAllowPeers(std::vector<asio::ip::address> peers) {
    onLoop([this, &peers] { policy_.allowPeers = std::move(peers); });
}

std::uint16_t NetEngine::port() const {
    return port_.load();
}

std::size_t NetEngine::unpooledCount() const {
    return unpooledCount_.load();
}

bool NetEngine::peerAllowed(const asio::ip::address& peer) const {
    if (policy_.allowPeers.empty()) {
        return true;
    }
    for (const asio::ip::address& a : policy_.allowPeers) {
        if (plainAddress(a) == peer) {
            return true;
        }
    }
    return false;
}

void NetEngine::onAccepted(asio::ip::tcp::socket socket) {
    std::error_code ec;
    asio::ip::address peer = plainAddress(socket.remote_endpoint(ec).address());
    if (ec) {
        return;  // the peer is already gone
    }
    std::string peerText = peer.to_string();
    if (!peerAllowed(peer)) {
        char line[160];
        std::snprintf(line, sizeof line, "Connection from %s refused: address not allowed",
                      peerText.c_str());
        log_(line);
        socket.close(ec);
        return;
    }
    if (!policy_.acceptedLine.empty()) {
        log_(policy_.acceptedLine);
    }
    std::shared_ptr<Connection> c;
    int thread = 0;
    if (policy_.pooled) {
        thread = pool_->bind();
        c = sockets_.takeFree();
    } else {
        thread = pool_->pick();
        c = std::make_shared<Connection>(*this, Connection::kUnpooled);
        c->state_.store(ConnState::Connected, std::memory_order_release);
        unpooled_.insert(c);
        unpooledCount_ = unpooled_.size();
    }
    bindConnection(*c, std::move(socket), thread, peerText);
    if (!policy_.greeting.empty()) {
        c->queue(policy_.greeting);
        if (!policy_.greetingLine.empty()) {
            log_(policy_.greetingLine);
        }
    }
    startRead(c);
}

void NetEngine::bindConnection(Connection& c, asio::ip::tcp::socket socket, int thread,
                               const std::string& peer) {
    std::error_code ec;
    socket.set_option(asio::socket_base::send_buffer_size(options_.socketBufferBytes), ec);
    socket.set_option(asio::socket_base::receive_buffer_size(options_.socketBufferBytes), ec);
    setKeepAlive(socket);
    socket.set_option(asio::ip::tcp::no_delay(true), ec);
    socket.non_blocking(true, ec);
    c.socket_ = std::move(socket);
    c.workThread_.store(thread, std::memory_order_release);
    c.channel_.store(policy_.channel, std::memory_order_release);
    c.framing_.store(policy_.framing, std::memory_order_release);
    c.closing_.store(false, std::memory_order_release);
    c.superseded_.store(false, std::memory_order_release);
    c.idleSince_ = std::chrono::steady_clock::now();
    c.idleFromLastPacket_ = !policy_.logsIn;
    std::lock_guard lock(c.infoMutex_);
    c.authenticatedUser_.clear();
    c.userId_.clear();
    c.clientAddress_.clear();
    c.peerAddress_ = peer;
}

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

void NetEngine::startRead(const std::shared_ptr<Connection>& c) {
    c->socket_.async_wait(asio::socket_base::wait_read,
                          [this, c, generation = c->generation_](const std::error_code& e) {
                              onReadable(c, generation, e);
                          });
}

void NetEngine::onReadable(const std::shared_ptr<Connection>& c, std::uint64_t generation,
                           const std::error_code& error) {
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
    while (true) {
        std::error_code ec;
        std::size_t n = c->socket_.read_some(asio::buffer(scratch_), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            break;
        }
        if (ec == asio::error::eof || (!ec && n == 0)) {
            closeOnLoop(c);  // the peer has closed; a partial packet is discarded
            return;
        }
        if (ec) {
            log_(socketErrorText(ec));
            closeOnLoop(c);
            return;
        }
        if (!consume(c, std::string_view(scratch_.data(), n))) {
            return;
        }
        if (!keepReading(c)) {
            return;  // inputHandled() starts reading again
        }
        if (n < scratch_.size()) {
            break;  // drained; the next wait tells when more arrives
        }
    }
    startRead(c);
}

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

void NetEngine::inputHandled(const std::shared_ptr<Connection>& c, std::size_t n) {
    std::size_t left = c->queuedIn_.fetch_sub(n, std::memory_order_acq_rel) - n;
    if (left <= kMaxQueuedInput && c->readPaused_.load(std::memory_order_acquire) &&
        c->readPaused_.exchange(false)) {
        asio::post(io_, [this, c, generation = c->publicGeneration_.load()] {
            if (generation == c->generation_ && !c->closing()) {
                startRead(c);
            }
        });
    }
}

bool NetEngine::consume(const std::shared_ptr<Connection>& c, std::string_view data) {
    assertOnLoop();
    std::string batch;
    std::size_t oversized = 0;
    bool ok = true;
    if (policy_.holdLogLines) {
        policy_.holdLogLines(true);
    }
    if (c->partial_.empty()) {
        ok = frame(c, data, batch, oversized);
        if (ok && !data.empty()) {
            c->partial_.assign(data);
            c->partialSince_ = std::chrono::steady_clock::now();
        }
    } else {
        c->partial_.append(data);
        std::string_view rest = c->partial_;
        ok = frame(c, rest, batch, oversized);
        if (ok) {
            std::size_t used = c->partial_.size() - rest.size();
            if (rest.empty()) {
                if (c->partial_.capacity() > kKeepPartial) {
                    std::string().swap(c->partial_);
                } else {
                    c->partial_.clear();
                }
            } else if (used > 0) {
                c->partial_.erase(0, used);
                c->partialSince_ = std::chrono::steady_clock::now();
            }
        }
    }
    if (policy_.holdLogLines) {
        policy_.holdLogLines(false);  // before the packets reach their work thread
    }
    if (!batch.empty()) {
        c->queuedIn_.fetch_add(batch.size(), std::memory_order_acq_rel);
        pool_->thread(c->workThread()).postPackets(c, c->generation_, std::move(batch));
    }
    if (!ok) {
        // Only now: the close event must follow the packets framed before the refused header.
        refuseOversized(c, oversized);
    }
    return ok;
}

bool NetEngine::frame(const std::shared_ptr<Connection>& c, std::string_view& bytes,
                      std::string& batch, std::size_t& oversized) {
    const Framing& framing = c->framing();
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
        if (policy_.onPacketRead) {
            policy_.onPacketRead(packet);
        }
        if (batch.empty() && policy_.handleOnLoop &&
            c->queuedIn_.load(std::memory_order_acquire) == 0 && policy_.handleOnLoop(c, packet)) {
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

void NetEngine::wantWrite(std::shared_ptr<Connection> c, std::uint64_t generation) {
    bool post = false;
    {
        std::lock_guard lock(writesMutex_);
        writesWanted_.emplace_back(std::move(c), generation);
        post = !writesPosted_;
        writesPosted_ = true;
    }
    if (post) {
        asio::post(io_, [this] { startWantedWrites(); });
    }
}

void NetEngine::wantWrites(WantedWrites& wanted) {
    if (wanted.empty()) {
        return;
    }
    bool post = false;
    {
        std::lock_guard lock(writesMutex_);
        if (writesWanted_.empty()) {
            writesWanted_.swap(wanted);
        } else {
            std::move(wanted.begin(), wanted.end(), std::back_inserter(writesWanted_));
        }
        post = !writesPosted_;
        writesPosted_ = true;
    }
    wanted.clear();
    if (post) {
        asio::post(io_, [this] { startWantedWrites(); });
    }
}

void NetEngine::startWantedWrites() {
    assertOnLoop();
    {
        std::lock_guard lock(writesMutex_);
        writesStarting_.swap(writesWanted_);
        writesPosted_ = false;
    }
    for (auto& [c, generation] : writesStarting_) {
        c->startWrite(generation);
    }
    writesStarting_.clear();
    if (writesStarting_.capacity() > 4096) {
        decltype(writesStarting_)().swap(writesStarting_);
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

void NetEngine::close(const std::shared_ptr<Connection>& c) {
    if (onLoopThread()) {
        closeOnLoop(c);
        return;
    }
    // A request that arrives after the object went to another peer is not for that peer.
    asio::post(io_, [this, c, generation = c->generation()] {
        if (generation == c->generation_) {
            closeOnLoop(c);
        }
    });
}

void NetEngine::closeOnLoop(const std::shared_ptr<Connection>& c) {
    assertOnLoop();
    if (c->state() == ConnState::Free || c->closing_.exchange(true)) {
        return;
    }
    std::string().swap(c->partial_);
    pool_->thread(c->workThread()).postClose(c, c->generation_);
}

void NetEngine::closeAll() {
    onLoop([this] {
        std::vector<std::shared_ptr<Connection>> open(unpooled_.begin(), unpooled_.end());
        sockets_.forEach([&open](const std::shared_ptr<Connection>& c) {
            if (c->state() != ConnState::Free) {
                open.push_back(c);
            }
        });
        for (const auto& c : open) {
            closeOnLoop(c);
        }
    });
}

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

void NetEngine::release(const std::shared_ptr<Connection>& c) {
    asio::post(io_, [this, c] { releaseOnLoop(c); });
}

void NetEngine::releaseOnLoop(const std::shared_ptr<Connection>& c) {
    assertOnLoop();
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

void NetEngine::armSweep() {
    auto bound = options_.packetTimeout;
    if (options_.loginTimeout.count() > 0) {
        bound = std::min(bound, options_.loginTimeout);
    }
    sweepTimer_.expires_after(sweepPeriod(bound));
    sweepTimer_.async_wait([this](const std::error_code& e) {
        if (!e) {
            sweep();
            armSweep();
        }
    });
}

void NetEngine::sweep() {
    auto now = std::chrono::steady_clock::now();
    auto bound = options_.packetTimeout;
    std::vector<std::shared_ptr<Connection>> stalledIn;
    std::vector<std::shared_ptr<Connection>> stalledOut;
    std::vector<std::shared_ptr<Connection>> idle;
    auto check = [&](const std::shared_ptr<Connection>& c) {
        if (c->state() == ConnState::Free || c->closing()) {
            return;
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
    for (const auto& c : unpooled_) {
        check(c);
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

void NetEngine::outputOverflow(const std::shared_ptr<Connection>& c) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "Output for a peer passed %zu bytes (it stopped reading): connection closed",
                  options_.maxPendingOutput);
    log_(line);
    close(c);
}

}  // namespace orvane::net
