/*
 * Ties the network engine to the dispatcher and gives handlers their ways to send. start() builds
 * the engine and opens the listener, and policyFor picks the framing, channel and hooks for each
 * port. Until start() has built the engine, most calls that need it return false, nothing or an
 * error. Each outgoing path asks browserFor first: a browser connection is handed to the
 * BrowserLink as command and text. Any other connection gets a BASE packet, stamped with the
 * current wire server name, queued to it.
 */
#include "MessengerServer.h"

#include "common/CodePage.h"
#include "common/net/CSThread.h"
#include "server/metrics/ServerMetrics.h"
#include "server/net/Channel.h"
#include "server/net/PacketLogLines.h"
#include "server/protocol/CommandTable.h"
#include "server/protocol/Messages.h"

namespace orvane::server {
namespace {

// The calling thread's buffer for a packet packed to be copied into a queue at once, empty at
// the start of each use; memory a large packet made it take beyond 64 KiB is given back after.
class PackBuffer {
  public:
    // Clearing here rather than in the destructor keeps the thread's capacity for the next packet,
    // so small packets reuse memory.
    PackBuffer() { bytes().clear(); }
    ~PackBuffer() {
        // Only a buffer grown beyond 64 KiB is released. Swapping with an empty string frees the
        // capacity, which clear() would keep.
        if (bytes().capacity() > 64 * 1024) {
            std::string().swap(bytes());
        }
    }
    PackBuffer(const PackBuffer&) = delete;
    PackBuffer& operator=(const PackBuffer&) = delete;

    std::string& bytes() {
        // There is one string per thread, shared by every PackBuffer on that thread.
        thread_local std::string buffer;
        return buffer;
    }
};

}  // namespace

using protocol::BASE;
using protocol::Record;

// Example: 55 users give 5 threads, and 9 users give 0, which makes start() fail with
// NoWorkThreads. 100 users or more give 10, and negative counts give 0.
int MessengerServer::workThreadsFor(int userCount) {
    if (userCount > 100) {
        return 10;
    }
    return userCount < 0 ? 0 : userCount / 10;
}

MessengerServer::MessengerServer(ServerConfig config, const HandlerTable& handlers, LogFn log,
                                 HoldLogFn holdLog)
    : config_(std::move(config)),
      handlers_(handlers),
      log_(std::move(log)),
      holdLog_(std::move(holdLog)),
      dispatcher_(*this, handlers_) {
    // Sets wireName_ before any packet can be built, because wireServerNameRef dereferences it
    // without a null check.
    setServerName(config_.serverName);
}

MessengerServer::~MessengerServer() {
    stop();
}

MessengerServer::StartResult MessengerServer::start(std::uint16_t port) {
    // With 0 threads the pool could not serve anyone, so no engine is made.
    int n = workThreadsFor(config_.userCount);
    if (n <= 0) {
        return StartResult::NoWorkThreads;
    }
    net::EngineOptions options;
    options.workThreads = n;
    options.ioThreads = config_.net.ioThreadCount();
    options.packetTimeout = config_.net.packetTimeout;
    options.maxBody = config_.net.maxBodyBytes;
    options.maxPendingOutput = config_.net.maxPendingOutputBytes;
    options.loginTimeout = config_.net.loginTimeout;
    options.keepAliveIdle = config_.net.keepAliveIdle;
    options.keepAliveInterval = config_.net.keepAliveInterval;
    options.keepAliveProbes = config_.net.keepAliveProbes;
    // A std::system_error while the engine is built is reported as NoWorkThreads. engine_ then
    // stays null, so later calls take their no-engine paths.
    try {
        engine_ = std::make_unique<net::NetEngine>(options, dispatcher_, log_);
    } catch (const std::system_error&) {
        log_(" Thread Create 실패");
        log_("소켓 메니저 생성실패");
        return StartResult::NoWorkThreads;
    }
    // The error is kept for listenError(). A non-empty error_code means the engine runs without a
    // listener.
    listenError_ = engine_->listen(port, policyFor(port));
    return listenError_ ? StartResult::ListenFailed : StartResult::Started;
}

std::error_code MessengerServer::changePort(std::uint16_t port) {
    if (!engine_) {
        // Before start() there is no engine, and this is reported as not_connected.
        return std::make_error_code(std::errc::not_connected);
    }
    listenError_ = engine_->changePort(port, policyFor(port));
    return listenError_;
}

std::uint16_t MessengerServer::port() const {
    return engine_ ? engine_->port() : 0;
}

void MessengerServer::closeAllConnections() {
    // closeAllAndWait returns false when connections remain after the 10 s bound. Shutdown then
    // goes on after one log line.
    if (engine_ && !engine_->closeAllAndWait(std::chrono::seconds(10))) {
        log_("Connections still open after 10 s at shutdown");
    }
}

void MessengerServer::stop() {
    if (engine_) {
        engine_->stop();
    }
}

std::error_code MessengerServer::listenBrowser(std::uint16_t port, const net::Framing& framing,
                                               BrowserLink& link, std::uint16_t& bound) {
    if (!engine_) {
        return std::make_error_code(std::errc::not_connected);
    }
    // The link is published with release before the listener opens. browserFor loads it with
    // acquire on other threads, so any connection on that port sees a fully set pointer.
    browser_.store(&link, std::memory_order_release);
    net::ListenPolicy p;
    p.framing = &framing;
    p.channel = kBrowserChannel;
    p.pooled = true;  // found by user ID as any desktop client is
    // Browser connections go through login as messenger connections do.
    p.logsIn = true;
    return engine_->listenAlso(port, std::move(p), bound);
}

void MessengerServer::dispatchText(net::CSThread& thread, const std::shared_ptr<net::Connection>& c,
                                   std::uint8_t command, std::string wireText) {
    WorkItem item;
    item.connection = c;
    // The header is built from wireText before the text is moved into the body. Swapping these
    // lines would build it from a moved-from string.
    protocol::TextMessage m = protocol::textMessage(command, wireText, wireServerNameRef());
    item.header = m.header;
    item.body = std::move(wireText);
    item.ready = true;
    dispatcher_.dispatch(thread, item);
}

BrowserLink* MessengerServer::browserFor(const net::Connection& c) const {
    // Only connections on the browser channel map to the link. Every other channel gets null and
    // takes the packed-BASE path.
    return c.channel() == kBrowserChannel ? browser_.load(std::memory_order_acquire) : nullptr;
}

net::ListenPolicy MessengerServer::policyFor(std::uint16_t port) const {
    net::ListenPolicy p;
    // Web-gateway connections get the web framing and a peer allow-list, with no greeting and no
    // login.
    if (isWebGatewayPort(port)) {
        p.framing = &webFraming_;
        p.channel = kWebGatewayChannel;
        p.pooled = false;
        p.logsIn = false;
        // Each configured entry is parsed. An entry that is not an address is logged and skipped
        // rather than failing the listen.
        for (const std::string& a : config_.net.webGatewayAllow) {
            std::error_code ec;
            asio::ip::address address = asio::ip::make_address(a, ec);
            if (!ec) {
                p.allowPeers.push_back(address);
            } else {
                log_("WebGatewayAllow: not an address: " + a);
            }
        }
        // If no entry parsed, the IPv4 loopback is the only allowed peer.
        if (p.allowPeers.empty()) {
            p.allowPeers.push_back(asio::ip::make_address("127.0.0.1"));
        }
        return p;
    }
    p.framing = &messengerFraming_;
    p.channel = kMessengerChannel;
    p.pooled = true;
    p.greeting = std::string(kGreeting);
    p.acceptedLine = "Socket Accepted";
    p.greetingLine = std::string(kGreeting) + " 서버버젼을 전송";
    p.onPacketRead = [this](std::string_view packet) { logReceived(packet); };
    // Called with true before each read and false after it. The read's log lines are held and then
    // released together, and the dispatcher is told the read was handled once it ends.
    p.aroundRead = [this](bool starting) {
        if (holdLog_) {
            holdLog_(starting);
        }
        if (!starting) {
            Dispatcher::readHandled();
        }
    };
    p.handleOnLoop = [this](const std::shared_ptr<net::Connection>& c, std::string_view packet) {
        return dispatcher_.handleOnLoop(c, packet);
    };
    return p;
}

void MessengerServer::logReceived(std::string_view packet) const {
    // Byte 0 goes to the metrics and byte 1 names the kind in the log line. The messenger framing
    // completes a packet only at kBaseSize bytes or more.
    ServerMetrics::instance().packetIn(static_cast<std::uint8_t>(packet[0]));
    log_("BASE 구조체를 받는다.");
    if (packet.size() > protocol::kBaseSize) {
        log_(packetLines::received(static_cast<std::uint8_t>(packet[1])));
    }
}

bool MessengerServer::SendBufferStructure(const std::shared_ptr<net::Connection>& c,
                                          std::uint8_t command, std::string_view wireText,
                                          net::UndeliveredPtr ifUndelivered) {
    // The log line is written even when the connection is null or free and nothing is sent.
    log_(packetLines::sendingText(command));
    // A browser connection gets the wire text itself with no generation check. Other connections
    // fall through to queueToConnection, which repeats the free check.
    if (c && c->state() != net::ConnState::Free) {
        if (BrowserLink* browser = browserFor(*c)) {
            return browser->deliver(c, net::kAnyGeneration, command, wireText,
                                    std::move(ifUndelivered));
        }
    }
    const std::string* name = &wireServerNameRef();
    protocol::TextMessage m = protocol::textMessage(command, wireText, *name);
    return queueToConnection(c, m.header, &m.body, std::move(ifUndelivered));
}

bool MessengerServer::SendBufferStructure(const std::shared_ptr<net::Connection>& c,
                                          std::uint8_t command, std::string_view textHead,
                                          std::span<const net::SharedBytes> pieces) {
    // The count field must cover the whole text, so the head and piece sizes are summed first.
    // Example: a 10-byte head and pieces of 100 and 50 bytes give 160.
    std::size_t size = textHead.size();
    for (const net::SharedBytes& p : pieces) {
        size += p->size();
    }
    std::optional<std::string> head = protocol::textPacketHead(command, size, wireServerNameRef());
    // Browser connections also take the flat path, because deliver takes one contiguous text.
    if (!head || (c && browserFor(*c) != nullptr)) {
        // Too long for the count field: packed as any text is.
        std::string text(textHead);
        for (const net::SharedBytes& p : pieces) {
            text.append(*p);
        }
        // The flat call writes the sending log line itself, so this path never reaches the one
        // below.
        return SendBufferStructure(c, command, text);
    }
    log_(packetLines::sendingText(command));
    // Checked only after the head is built: a null or free connection returns false.
    if (!c || c->state() == net::ConnState::Free) {
        return false;
    }
    head->append(textHead);
    // Only the header and text head are copied here; the pieces go into the queue as shared bytes.
    bool queued = c->queuePieces(*head, pieces) == net::QueueResult::Queued;
    if (queued) {
        ServerMetrics::instance().packetOut(command);
    }
    return queued;
}

bool MessengerServer::relayText(const net::Peer& peer, std::uint8_t command,
                                std::string_view wireText, std::string_view receivedPacket,
                                const net::UndeliveredBytes* ifUndelivered) {
    log_(packetLines::sendingText(command));
    // A missing peer or a free connection returns false before any packet is built.
    if (!peer || peer.connection->state() == net::ConnState::Free) {
        return false;
    }
    const std::string* name = &wireServerNameRef();
    if (BrowserLink* browser = browserFor(*peer.connection)) {
        net::UndeliveredPtr note;
        // Without an undelivered callback, nothing is packed for the browser case.
        if (ifUndelivered != nullptr) {
            // Should the page never get it, the note gets the packet a desktop client would
            // have got.
            protocol::TextMessage m = protocol::textMessage(command, wireText, *name);
            note = std::make_shared<PacketUndelivered>(protocol::pack(m.header, &m.body, *name),
                                                       ifUndelivered);
        }
        // The generation found with the peer is passed so that a connection that went to another
        // user meanwhile gets nothing.
        return browser->deliver(peer.connection, peer.generation, command, wireText,
                                std::move(note));
    }
    net::QueueResult result;
    // When wireText is the whole text of receivedPacket, forwardableBody gives a view of the
    // received body. Then only a fresh header is built, and the body is copied once, into the
    // queue.
    if (std::optional<std::string_view> body =
            protocol::forwardableBody(wireText, receivedPacket)) {
        BASE header = protocol::justCommandHeader(command, *name);
        header.kind = protocol::kKindText;
        header.setLength(body->size());
        char head[protocol::kBaseSize];
        header.toBytes(head);
        result = peer.connection->queueCopy(std::string_view(head, sizeof head), *body,
                                            ifUndelivered, peer.generation);
    } else {
        // Otherwise the packet is packed into this thread's buffer and copied into the peer's
        // queue.
        PackBuffer packed;
        protocol::TextMessage m = protocol::textMessage(command, wireText, *name);
        protocol::packInto(packed.bytes(), m.header, &m.body, *name);
        result = peer.connection->queueCopy(packed.bytes(), {}, ifUndelivered, peer.generation);
    }
    bool queued = result == net::QueueResult::Queued;
    if (queued) {
        ServerMetrics::instance().packetOut(command);
    }
    return queued;
}

void MessengerServer::Send_JustCommandMessage(const std::shared_ptr<net::Connection>& c,
                                              std::uint8_t command) {
    log_(packetLines::sendingCommand(command));
    const std::string* name = &wireServerNameRef();
    // The result is dropped, so a null or free connection just gets nothing.
    queueToConnection(c, protocol::justCommandHeader(command, *name), nullptr);
}

bool MessengerServer::queueToConnection(const std::shared_ptr<net::Connection>& c,
                                        const BASE& header, const Record* record,
                                        net::UndeliveredPtr ifUndelivered) {
    if (!c || c->state() == net::ConnState::Free) {
        return false;
    }
    if (BrowserLink* browser = browserFor(*c)) {
        std::string_view text;
        // Only text-kind records give the browser a text. Any other record reaches it as the
        // command alone.
        if (record != nullptr && protocol::isTextKind(record->kind())) {
            text = record->text();
        }
        return browser->deliver(c, net::kAnyGeneration, header.command, text,
                                std::move(ifUndelivered));
    }
    PackBuffer packed;
    const std::string* name = &wireServerNameRef();
    protocol::packInto(packed.bytes(), header, record, *name);
    bool queued = c->queue(packed.bytes(), std::move(ifUndelivered)) == net::QueueResult::Queued;
    if (queued) {
        ServerMetrics::instance().packetOut(header.command);
    }
    return queued;
}

bool MessengerServer::broadcast(const BASE& header, const Record* record,
                                const net::Connection* except) {
    if (!engine_) {
        return false;
    }
    const std::string* name = &wireServerNameRef();
    // The packet is built once as immutable shared bytes, and every messenger connection's queue
    // refers to them.
    auto packed = std::make_shared<const std::string>(protocol::pack(header, record, *name));
    // Queued outside the connection-list lock: logins, closes and the sweep need it meanwhile.
    bool any = false;
    std::uint64_t queued = 0;
    net::WantedWrites wanted;
    for (net::Connection* c : engine_->sockets().snapshot()) {
        // `any` becomes true at the first logged-in connection other than `except`, even if that
        // connection's queue refuses the packet.
        if (c->loggedIn() && c != except) {
            any = true;
            if (BrowserLink* browser = browserFor(*c)) {
                std::string_view text;
                if (record != nullptr && protocol::isTextKind(record->kind())) {
                    text = record->text();
                }
                // deliver takes a shared_ptr, so one is obtained from the raw snapshot pointer.
                std::shared_ptr<net::Connection> shared = c->shared_from_this();
                queued +=
                    browser->deliver(shared, net::kAnyGeneration, header.command, text, {}) ? 1 : 0;
                continue;
            }
            // Write requests gather in `wanted` and go to the engine in one wantWrites call after
            // the loop.
            queued +=
                c->queueShared(packed, {}, net::kAnyGeneration, &wanted) == net::QueueResult::Queued
                    ? 1
                    : 0;
        }
    }
    engine_->wantWrites(wanted);
    // The metric rises by the number actually queued, which can be below the number logged in.
    ServerMetrics::instance().packetOut(header.command, queued);
    // Reports whether anyone was addressed, not whether anything was queued.
    return any;
}

bool MessengerServer::broadcastJustCommand(std::uint8_t command) {
    const std::string* name = &wireServerNameRef();
    return broadcast(protocol::justCommandHeader(command, *name), nullptr);
}

void MessengerServer::inject(std::uint8_t command, std::optional<std::string> wireText) {
    // Without an engine, the item is dropped.
    if (!engine_) {
        return;
    }
    const std::string* name = &wireServerNameRef();
    WorkItem item;
    if (wireText) {
        // With text, the header is built from it before the text moves into the body. Without
        // text, a just-command header is used.
        protocol::TextMessage m = protocol::textMessage(command, *wireText, *name);
        item.header = m.header;
        item.body = std::move(*wireText);
    } else {
        item.header = protocol::justCommandHeader(command, *name);
    }
    item.ready = true;
    // The chosen thread is captured by reference, so it must outlive the posted task. The item is
    // moved into the lambda.
    net::CSThread& thread = engine_->pool().thread(engine_->pool().pick());
    thread.postTask(
        [this, &thread, item = std::move(item)] { dispatcher_.dispatch(thread, item); });
}

void MessengerServer::onWorkThread(const std::shared_ptr<net::Connection>& c,
                                   std::function<void()> task) {
    if (engine_) {
        // A connection without a work thread (a negative index), or no connection at all, gets a
        // thread from pick().
        int thread = c ? c->workThread() : -1;
        engine_->pool()
            .thread(thread >= 0 ? thread : engine_->pool().pick())
            .postTask(std::move(task));
    }
}

std::shared_ptr<net::Connection> MessengerServer::findUser(std::string_view userId,
                                                           std::string_view clientAddress) const {
    return engine_ ? engine_->sockets().find(userId, clientAddress) : nullptr;
}

net::Peer MessengerServer::findPeer(std::string_view userId) const {
    return engine_ ? engine_->sockets().findPeer(userId) : net::Peer{};
}

void MessengerServer::setLoggedIn(const std::shared_ptr<net::Connection>& c, std::string userId,
                                  std::string clientAddress) {
    // Requires start() to have built the engine; the same holds for closeConnection.
    engine_->sockets().setLoggedIn(c, std::move(userId), std::move(clientAddress));
}

void MessengerServer::closeConnection(const std::shared_ptr<net::Connection>& c) {
    engine_->close(c);
}

void MessengerServer::setServerName(std::string_view utf8Name) {
    // The name is converted to the wire code page and then cut to 40 wire bytes, so the limit
    // counts encoded bytes, not characters.
    std::string wire = CodePage::toWire(utf8Name);
    wire = std::string(CodePage::cutWire(wire, 40));
    std::lock_guard lock(namesMutex_);
    // A name equal to the current one adds nothing. New names are appended and never removed, and
    // a deque keeps earlier elements in place, so references from wireServerNameRef stay valid.
    if (names_.empty() || names_.back() != wire) {
        names_.push_back(std::move(wire));
        // Published with release only after the string is complete; readers load it with acquire.
        wireName_.store(&names_.back(), std::memory_order_release);
    }
}

}  // namespace orvane::server
